// The program's phases in-process, on Xvfb: the window placement kept between
// runs, then one whole life of the game: start-up, frames, the frame that
// quits, the render of that frame and shut-down. The life runs last: it ends
// with the engine shut down, and an engine is built once per process.

#include "Engine/Core/EngineProbes.h"
#include "Engine/Core/ProgramProbe.h"
#include "Engine/Renderer/Support/GpuTest.h"
#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/Assets/TextureWrapper.h"
#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/Core/FrameTime.h"
#include "Engine/Source/Core/GameApplication.h"
#include "Engine/Source/Renderer/Window.h"
#include "Engine/Source/Serialization/NBTReader.h"
#include "Game/Levels/LevelData.h"
#include "Game/Levels/LevelRegistry.h"
#include "Game/Levels/PresetRegistry.h"
#include "Game/Levels/TileTypes.h"
#include "Game/Scenes/IntroScene.h"
#include "Support/TestSupport.h"

#include <SDL2/SDL.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>

using namespace EngineProbes;
using testing::ElementsAre;

namespace
{
// The game's folder for this process: a copy of the asset tree, made the
// working directory before anything asks the asset registry.
const std::filesystem::path& GameFolder()
{
    static TestSupport::TempDir root("korvane-program-life");
    static const bool prepared = [&]
    {
        ProgramProbe::CopyAssetTree(TestSupport::SourceDir(), root.Path());
        std::filesystem::current_path(root.Path());
        setenv("XDG_DATA_HOME", (root / "UserData").c_str(), 1);
        return true;
    }();
    (void)prepared;
    return root.Path();
}

std::filesystem::path MetadataFile()
{
    return GameFolder() / "SaveData" / "WindowMetadata.nbt";
}

std::unique_ptr<hv::Window> MakeWindowedWindow(hv::WindowSize size)
{
    return std::make_unique<hv::Window>(size, "Placement", 0, 0, 0, 0,
                                        hv::WindowPosition{SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED});
}

hv::WindowPosition PositionOf(const hv::Window& window)
{
    hv::WindowPosition position;
    SDL_GetWindowPosition(window.GetSDLWindow(), &position.x, &position.y);
    return position;
}

class ProgramPlacementTest : public GpuTest::Test
{
  protected:
    void SetUp() override { std::filesystem::remove(MetadataFile()); }
    void TearDown() override { std::filesystem::remove(MetadataFile()); }
};

TEST_F(ProgramPlacementTest, WhatOneRunSavesTheNextRunRestores)
{
    // First run: nothing saved yet, so the window stays as it was made.
    auto first = MakeWindowedWindow({800, 450});
    RestoreWindowPlacement(*first);
    EXPECT_EQ(first->GetWindowedSize(), (hv::WindowSize{800, 450}));
    EXPECT_FALSE(std::filesystem::exists(MetadataFile()));
    SDL_SetWindowPosition(first->GetSDLWindow(), 120, 70);
    SaveWindowPlacement(*first);
    ASSERT_TRUE(std::filesystem::exists(MetadataFile()));
    first.reset();

    auto second = MakeWindowedWindow({640, 360});
    RestoreWindowPlacement(*second);
    EXPECT_EQ(second->GetWindowedSize(), (hv::WindowSize{800, 450}));
    EXPECT_EQ(PositionOf(*second), (hv::WindowPosition{120, 70}));
}

TEST_F(ProgramPlacementTest, AFileThatIsNoDocumentLeavesTheWindowAsMade)
{
    std::ofstream(MetadataFile(), std::ios::binary) << "not a placement";
    auto window = MakeWindowedWindow({640, 360});
    RestoreWindowPlacement(*window);
    EXPECT_EQ(window->GetWindowedSize(), (hv::WindowSize{640, 360}));
}

TEST_F(ProgramPlacementTest, AMissingSaveFolderIsMadeAndAFailedSaveIsReported)
{
    const std::filesystem::path folder = MetadataFile().parent_path();
    const std::filesystem::path kept = GameFolder() / "SaveData.kept";
    std::filesystem::rename(folder, kept);
    auto window = MakeWindowedWindow({640, 360});

    testing::internal::CaptureStderr();
    SaveWindowPlacement(*window);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(std::filesystem::exists(MetadataFile())) << "a fresh copy of the game without the folder";
    std::filesystem::remove_all(folder);

    // A file where the folder belongs: nothing can be saved, and that is said.
    std::ofstream(folder) << "in the way";
    testing::internal::CaptureStderr();
    SaveWindowPlacement(*window);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("Could not save the window placement to \"" + MetadataFile().string() + "\": "),
              std::string::npos)
        << errors;
    std::filesystem::remove(folder);

    // The folder is there but the file's place is taken by a folder: the save
    // itself fails, and the message gives the system's reason.
    std::filesystem::create_directories(MetadataFile());
    testing::internal::CaptureStderr();
    SaveWindowPlacement(*window);
    const std::string saveErrors = testing::internal::GetCapturedStderr();
    EXPECT_NE(saveErrors.find("Could not save the window placement to \"" + MetadataFile().string() +
                              "\": " + std::strerror(EISDIR) + "\n"),
              std::string::npos)
        << saveErrors;
    std::filesystem::remove_all(folder);
    std::filesystem::rename(kept, folder);
}

TEST_F(ProgramPlacementTest, WithoutTheUserDirectoryNothingIsReadOrWritten)
{
    GameFolder();
    AssetRegistry::GetPackage("ExternalTools"); // loads the registry
    AssetRegistry::RegistryMap& registry = AssetRegistry::GetRegistryMap();
    const auto entry = registry.find("ExternalTools");
    ASSERT_NE(entry, registry.end());
    const std::shared_ptr<AssetRegistry::Package> package = entry->second;
    registry.erase(entry);

    auto window = MakeWindowedWindow({640, 360});
    EXPECT_NO_THROW(RestoreWindowPlacement(*window));
    EXPECT_NO_THROW(SaveWindowPlacement(*window));
    EXPECT_FALSE(std::filesystem::exists(MetadataFile()));
    registry["ExternalTools"] = package;
}

class ProgramLifeTest : public GpuTest::Test
{
};

TEST_F(ProgramLifeTest, StartsRunsQuitsOnCloseAndSavesThePlacement)
{
    GameFolder();
    Game game{};
    Game::Startup(game);
    ASSERT_NE(game.engine, nullptr);
    Engine& engine = *game.engine;
    EXPECT_EQ(Engine::Get(), &engine);
    EXPECT_TRUE(engine.window->IsShown());
    ASSERT_EQ(engine.sceneManager.GetStack().size(), 1u);
    EXPECT_EQ(engine.sceneManager.GetTopScene()->GetSceneId(), SceneId::Of<NoScene>());
    ASSERT_NE(Input::InputManager::Get(), nullptr);

    // The levels: every official one loaded and listed for its modes, and the
    // edited level holds the default arena frame.
    ASSERT_NE(engine.levelRegistry, nullptr);
    EXPECT_GE(engine.levelRegistry->categories.at("Official").size(), 6u);
    ASSERT_EQ(engine.levelRegistry->gameModeLevels.size(), 3u);
    for (const auto& candidates : engine.levelRegistry->gameModeLevels)
        EXPECT_GE(candidates.size(), 2u);
    ASSERT_NE(engine.levelData, nullptr);
    ASSERT_EQ(engine.levelData->layers.size(), 1u);
    EXPECT_EQ(engine.levelData->layers[0].cells.at(0).size(), 23u); // the left wall
    EXPECT_TRUE(Tiles::IsRegistered(PlatformTile().GetTypeId()));

    // A few turns of the main loop on the renderer's own frame; the first
    // builds the intro above the empty scene.
    for (int turn = 0; turn < 3; ++turn)
    {
        Game::Update(game);
        ASSERT_FALSE(game.quit);
        Game::Render(game);
        ASSERT_EQ(engine.sceneManager.GetStack().size(), 2u);
        EXPECT_EQ(engine.sceneManager.GetTopScene()->GetSceneId(), SceneId::Of<IntroScene>());
    }
    EXPECT_EQ(FrameTime::GetDeltaTime(), engine.deltaTime);

    // Texture assets made by the registry upload through the engine's device
    // (once the game's rendering context has built the global set).
    EXPECT_EQ(&TextureWrapper::DefaultDevice(), &engine.GetDevice());

    RecordingInputManager& input = InstallRecordingInputManager();
    RegisterProbeScenes(engine);
    SceneManager::PushScene(&engine.sceneManager, SceneId::Of<ProbeScene<1>>());
    Game::Update(game);
    Game::Render(game);

    // The frame that sees the close runs up to onFrame and nothing after it.
    ScopedQueueProbe postUpdate(Engine::kPostUpdateQueue, "post-update");
    ScopedQueueProbe sceneQueue(SceneManager::kActionQueue, "scene queue");
    engine.onFrame.Subscribe([](void*) { Write("onFrame"); });
    engine.eventHooks.push_back(
        [](SDL_Event* event)
        {
            if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_CLOSE)
                Write("close");
            return false;
        });
    PushWindowEvent(engine, SDL_WINDOWEVENT_CLOSE);
    const int64_t ticksBefore = engine.lastTicks;
    const float stepBefore = engine.deltaTime;
    Log().clear();
    Game::Update(game);
    EXPECT_TRUE(game.quit);
    EXPECT_THAT(Log(), ElementsAre("post-update", "input begin", "close", "onFrame"));
    EXPECT_EQ(engine.lastTicks, ticksBefore);
    EXPECT_EQ(engine.deltaTime, stepBefore);
    (void)input;

    // The main loop still renders the turn that quit.
    Game::Render(game);

    Log().clear();
    Game::Shutdown(game);
    EXPECT_THAT(LogLines({"destroy"}), ElementsAre("destroy scene 1"));
    EXPECT_TRUE(engine.sceneManager.GetStack().empty());
    EXPECT_EQ(Input::InputManager::Get(), nullptr);

    ImNBT::Reader reader;
    ASSERT_TRUE(reader.OpenFile(MetadataFile().string()));
    EXPECT_EQ(hv::Window::FindSavedResolution(reader), engine.window->GetSize());
}
} // namespace
