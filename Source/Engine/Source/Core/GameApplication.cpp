/*
 * Drives one engine through start-up, a per-turn update and draw, and shut-down, and carries the
 * window's placement from one run to the next in an NBT file. Startup stores the engine pointer in
 * the Game record and the other phases dereference it, so Startup has to run first. Both placement
 * functions find their file through the same folder asset and return early without it, so a
 * missing folder stops neither start-up nor shut-down.
 */
#include "Engine/Source/Core/GameApplication.h"

#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/Assets/DirectoryAsset.h"
#include "Engine/Source/Assets/NBTAsset.h"
#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/Renderer/Window.h"
#include "Engine/Source/Serialization/NBTReader.h"
#include "Game/ExtraGames/RegisterExtraGameScenes.h"
#include "Game/LevelEditor/RegisterLevelEditorScenes.h"
#include "Game/Levels/LevelData.h"
#include "Game/Levels/LevelRegistry.h"
#include "Game/Levels/TileTypes.h"
#include "Game/Match/CreateGameMode.h"
#include "Game/Match/GameMatchSetup.h"
#include "Game/Rendering/GameRenderingContext.h"
#include "Game/Scenes/IntroScene.h"
#include "Game/Scenes/RegisterFrontEndScenes.h"

#include <SDL2/SDL.h>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace
{
constexpr const char* kUserDirectory = "ExternalTools:UserDirectory";
constexpr const char* kWindowMetadata = "WindowMetadata.nbt";

// Returns a locked pointer, so the folder stays alive while the caller uses it, or null after the
// warning. `purpose` ends the message: "restored" gives "the window placement is not restored".
std::shared_ptr<AssetRegistry::DirectoryAsset> FindUserDirectory(const char* purpose)
{
    std::shared_ptr<AssetRegistry::DirectoryAsset> folder =
        AssetRegistry::GetAsset<AssetRegistry::DirectoryAsset>(kUserDirectory).lock();
    if (!folder)
        std::printf("The folder asset \"%s\" is not registered in \"AssetRegistry.ini\"; the window placement is "
                    "not %s.\n",
                    kUserDirectory, purpose);
    return folder;
}
} // namespace

void RestoreWindowPlacement(hv::Window& window)
{
    const std::shared_ptr<AssetRegistry::DirectoryAsset> folder = FindUserDirectory("restored");
    if (!folder)
        return;
    const std::shared_ptr<AssetRegistry::NBTAsset> file =
        folder->GetFile<AssetRegistry::NBTAsset>(kWindowMetadata).lock();
    if (!file || !file->Exists())
        return;
    // A file that is not an NBT document opens no reader; the window then
    // stays as it was made.
    if (std::unique_ptr<ImNBT::Reader> reader = file->OpenReader())
        window.LoadSettings(*reader);
}

void SaveWindowPlacement(hv::Window& window)
{
    const std::shared_ptr<AssetRegistry::DirectoryAsset> folder = FindUserDirectory("saved");
    if (!folder)
        return;
    // Requested as a plain Asset because only its path and existence are used here; the window
    // writes the content itself.
    const std::shared_ptr<AssetRegistry::Asset> file = folder->GetFile<AssetRegistry::Asset>(kWindowMetadata).lock();
    if (!file)
        return;
    // A copy of the game without its "SaveData" folder still keeps the placement.
    const std::filesystem::path path = file->GetOSPath();
    std::error_code ec;
    // The error_code overload reports failure through ec instead of throwing, and a folder that
    // already exists is not an error.
    std::filesystem::create_directories(path.parent_path(), ec);
    const bool exists = !ec && file->Exists();
    std::string why = ec ? ec.message() : std::string();
    // When the folder could not be made, the || skips the save and `why` keeps the folder's error
    // text; otherwise it starts empty and is handed to SaveSettings.
    if (ec || !window.SaveSettings(path.string(), exists, why))
        std::fprintf(stderr, "Could not save the window placement to \"%s\": %s\n", path.c_str(), why.c_str());
}

void Game::Startup(Game& game)
{
    // Level files name their tile types, so the types come before any level.
    Tiles::RegisterTileTypes();
    game.engine =
        Engine::Create(kWindowWidth, kWindowHeight, kWindowTitle, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED);
    Engine& engine = *game.engine;
    GameMatch::Startup(engine);
    engine.levelRegistry = std::make_shared<LevelRegistry>();
    // Done before the visibility toggle at the end, so the window does not first appear at its
    // default place.
    RestoreWindowPlacement(*engine.window);
    engine.Start();
    engine.levelRegistry->LoadLevels();
    // The renderer owns the context from here and deletes it at shut-down.
    engine.AddRenderingContext(new GameRenderingContext(engine))->Initialise();
    engine.levelData = std::make_shared<LevelEditor::Data>(*engine.levelRegistry);
    engine.levelData->ResetToDefault();
    engine.levelRegistry->BuildGameModeLists(GameModes::kCount);
    RegisterExtraGameScenes(engine.sceneManager);
    RegisterLevelEditorScenes(engine.sceneManager);
    RegisterFrontEndScenes(engine.sceneManager);
    // Queued: frame 1 builds the intro above NoScene, and the intro's replace
    // later takes both off.
    SceneManager::PushScene(&engine.sceneManager, SceneId::Of<IntroScene>());
    engine.window->ToggleVisibility();
}

void Game::Update(Game& game)
{
    // The engine returns true to carry on, so false becomes quit. Each turn overwrites the flag,
    // so a quit set before this call does not last.
    game.quit = !game.engine->Update();
}

void Game::Render(Game& game)
{
    game.engine->DrawFrame();
}

void Game::Shutdown(Game& game)
{
    // Read while the engine is still running. The statistics are saved after the engine's Shutdown
    // through the same pointer, which works because the engine object is not deleted.
    SaveWindowPlacement(*game.engine->window);
    GameMatch::StopMatch(*game.engine);
    game.engine->Shutdown();
    GameMatch::SaveStatistics(*game.engine);
}
