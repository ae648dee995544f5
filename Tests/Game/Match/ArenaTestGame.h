#pragma once
// The game the arena's test programs drive: one per program, started as the
// program starts it (a copy of the asset tree, the official levels, the
// game's rendering context), on lavapipe with validation on, and shut down as
// the program does once every test has run. Every test starts a match of its
// own (the fixture's mode index) with two fighters, who have their score
// records as the player select leaves them, and pushes the arena as the match
// would; the mode hands it a level and the players.
//
// Every fixture that drives the engine frame by frame (these and the round
// screens' own) steps it through SteppedGameTest, by exactly the frame time.

#include "Engine/Core/ProgramProbe.h"
#include "Engine/Core/SharedProgramGame.h"
#include "Engine/Input/VirtualController.h"
#include "Engine/Source/Input/WindowsInputManager.h"
#include "Engine/Renderer/Support/GpuTest.h"
#include "Engine/Source/Core/CAnimation.h"
#include "Engine/Source/Core/Countdown.h"
#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/Core/GameApplication.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Query.h"
#include "Game/Levels/Tilemap.h"
#include "Game/Match/ArenaScene.h"
#include "Game/Match/CreateGameMode.h"
#include "Game/Match/GameModeHolder.h"
#include "Game/Match/KorvaneGameMode.h"
#include "Game/Match/PauseScene.h"
#include "Game/Players/PlayerContent.h"
#include "Game/Players/PlayerInfo.h"
#include "Game/Players/RecolouredTexture.h"
#include "Game/Players/RoninPlayer.h"
#include "Game/Rendering/CParticleEmitter.h"
#include "Game/Rendering/CTextBox.h"
#include "Game/Rendering/GameRenderingContext.h"
#include "Game/Rendering/Lighting/ShadowPipeline.h"
#include "Game/Rendering/Support/GoldenImage.h"
#include "Game/Rendering/Support/SceneCapture.h"
#include "Engine/Source/Physics/CPhysics.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>
#include <set>
#include <utility>

namespace ArenaTest
{
inline constexpr float kStep = 1.0f / 60.0f;

inline SceneCapture::FrameGrabber*& Grabber()
{
    static SceneCapture::FrameGrabber* grabber = nullptr;
    return grabber;
}

inline Game& SharedGameRecord()
{
    static Game game{};
    return game;
}

inline Engine& SharedGame()
{
    static TestSupport::TempDir root("korvane-arena");
    Game& game = SharedGameRecord();
    if (game.engine == nullptr)
    {
        ProgramProbe::CopyAssetTree(TestSupport::SourceDir(), root.Path());
        std::filesystem::current_path(root.Path());
        setenv("XDG_DATA_HOME", (root / "UserData").c_str(), 1);
        ProgramProbe::KeepPadsWithoutFocus();
        Game::Startup(game);
        Grabber() = game.engine->AddRenderingContext(new SceneCapture::FrameGrabber(*game.engine));
    }
    return *game.engine;
}

// The game shuts down as the program does once every test has run: its fonts
// and textures go before the libraries under them.
class SharedGameShutdown : public testing::Environment
{
  public:
    void TearDown() override
    {
        Game& game = SharedGameRecord();
        if (game.engine != nullptr)
            Game::Shutdown(game);
    }
};
inline const testing::Environment* const kShutdown = testing::AddGlobalTestEnvironment(new SharedGameShutdown);

inline Input::MappedInput Actions(std::initializer_list<const char*> names)
{
    Input::MappedInput input;
    for (const char* name : names)
        input.actions.insert(Input::MappedName(name));
    return input;
}

// A fixture over a game's engine that runs it one frame at a time, each
// frame's step exactly the time asked for.
class SteppedGameTest : public GpuTest::Test
{
  protected:
    void Frame(float dt = kStep, bool draw = false)
    {
        // Exactly dt: a clock set back by dt also counts the time between
        // setting it and reading it, which on a loaded machine adds a step
        // now and then and moves the fighters in a capture.
        engine->fixedDeltaTime = dt;
        const bool updated = engine->Update();
        engine->fixedDeltaTime = 0.0f;
        ASSERT_TRUE(updated);
        if (draw)
            engine->DrawFrame();
    }
    void Frames(int n, bool draw = false)
    {
        for (int i = 0; i < n; ++i)
            Frame(kStep, draw);
    }

    template <typename T> T* Top() const
    {
        IScene* top = engine->sceneManager.GetTopScene();
        return top != nullptr && top->GetSceneId() == SceneId::Of<T>() ? static_cast<T*>(top) : nullptr;
    }
    template <typename T> int CountOnStack() const
    {
        int n = 0;
        for (const IScene* scene : engine->sceneManager.GetStack())
            n += scene->GetSceneId() == SceneId::Of<T>() ? 1 : 0;
        return n;
    }

    Engine* engine = nullptr;
};

class ArenaSceneTest : public SteppedGameTest
{
  protected:
    virtual int ModeIndex() const { return 0; }

    void SetUp() override
    {
        engine = &SharedGame();
        // Whatever the display queued (the first window's focus changes)
        // reaches no match.
        Frame();
        Frame();
        KorvaneGameMode* created = CreateGameMode(ModeIndex());
        ASSERT_NE(created, nullptr);
        Frame(); // the holder applies the mode
        mode = dynamic_cast<KorvaneGameMode*>(engine->gameModeHolder->GetCurrentMode());
        ASSERT_EQ(mode, created);
        // The mode opened its player select; as the match would, the arena
        // takes the bottom of the stack (the empty scene aside).
        SceneManager::ReplaceScenes(&engine->sceneManager, SceneId::Of<NoScene>());
        Frame();
        AddPlayer(0, 0);
        AddPlayer(1, 2);
        // The level is drawn with the C generator, as the rain is.
        std::srand(4100);
        SceneManager::PushScene(&engine->sceneManager, SceneId::Of<ArenaScene>());
        Frame();
        arena = Top<ArenaScene>();
        ASSERT_NE(arena, nullptr);
    }

    void TearDown() override
    {
        SceneManager::ReplaceScenes(&engine->sceneManager, SceneId::Of<NoScene>());
        Frame();
        engine->gameModeHolder->DestroyCurrentMode();
        textures.clear();
    }

    void AddPlayer(int32_t id, int32_t palette)
    {
        mode->players.push_back(MakeRoninPlayer(id, palette, textures));
        PlayerScore& record = mode->scores[id];
        record.id = id;
        record.joinOrder = static_cast<int32_t>(mode->players.size()) - 1;
    }

    // Frames until the round runs (the enter slide and "READY?").
    void RunToGo()
    {
        for (int i = 0; i < 200 && !arena->IsRoundRunning(); ++i)
            Frame();
        ASSERT_TRUE(arena->IsRoundRunning());
    }

    Lighting::ShadowPipeline& Shadows() const
    {
        return *engine->GetRenderingContext<GameRenderingContext>()->GetPipeline<Lighting::ShadowPipeline>();
    }

    bool HasUiEntity(const char* name) const
    {
        bool found = false;
        X::Internal::Query<CName>::ForEach(arena->ui, [&](X::Entity, CName& n) { found |= n.name == name; });
        return found;
    }

    KorvaneGameMode* mode = nullptr;
    ArenaScene* arena = nullptr;
    std::vector<RecolouredTexture> textures;
};
} // namespace ArenaTest
