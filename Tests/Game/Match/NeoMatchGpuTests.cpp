// The Neo deathmatch through the real frame: one game per test program,
// started as the program starts it, on lavapipe with validation on. Every
// test starts a Neo match of its own; the arena tests push an arena with the
// players as the match would, the roulette tests push the roulette as the
// way back from a tally does.
//
// Frames run at the arena tests' set step (ArenaTestGame.h). Modifiers with
// timers are also stepped directly at a fixed dt where the players' own
// motion would only blur what is measured.

#include "ArenaTestGame.h"

#include "Engine/Core/ProgramProbe.h"
#include "Engine/Input/VirtualController.h"
#include "Engine/Renderer/Support/GpuTest.h"
#include "Engine/Source/AudioInterface/AudioEmitter.h"
#include "Engine/Source/AudioInterface/KSound.h"
#include "Engine/Source/Core/CAnimation.h"
#include "Engine/Source/Core/Countdown.h"
#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/Core/GameApplication.h"
#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Engine/Source/Input/WindowsInputManager.h"
#include "Engine/Source/Physics/AABBCollider.h"
#include "Engine/Source/Physics/CColliderCollection.h"
#include "Engine/Source/Physics/CGravity.h"
#include "Engine/Source/Physics/CPhysics.h"
#include "Engine/Source/Physics/CircleCollider.h"
#include "Game/Levels/Tilemap.h"
#include "Game/Match/ArenaScene.h"
#include "Game/Match/CreateGameMode.h"
#include "Game/Match/CrushersModifier.h"
#include "Game/Match/DeathmatchNeoGameMode.h"
#include "Game/Match/FallingDebrisModifier.h"
#include "Game/Match/FloodModifier.h"
#include "Game/Match/GameModeHolder.h"
#include "Game/Match/LastResortModifier.h"
#include "Game/Match/ModifierScene.h"
#include "Game/Match/PauseScene.h"
#include "Game/Match/PlayerRuleModifiers.h"
#include "Game/Match/ScoreTallyScene.h"
#include "Game/Players/CHealth.h"
#include "Game/Players/CPlayer.h"
#include "Game/Players/CSword.h"
#include "Game/Players/PlayerContent.h"
#include "Game/Players/PlayerEvents.h"
#include "Game/Players/PlayerInfo.h"
#include "Game/Players/PlayerStateEvents.h"
#include "Game/Players/RecolouredTexture.h"
#include "Game/Rendering/CCamera.h"
#include "Game/Rendering/CTextBox.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/Rendering/GameRenderingContext.h"
#include "Game/Rendering/PostFX/ChromaticAberration.h"
#include "Game/Rendering/Support/GoldenImage.h"
#include "Game/Rendering/Support/SceneCapture.h"
#include "Support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{
// The game is the arena tests' own: one per program, started as the program
// starts it (see ArenaTestGame.h).
using ArenaTest::Actions;
using ArenaTest::Grabber;
using ArenaTest::kStep;
using ArenaTest::SharedGame;

uint32_t FixedSeed()
{
    return 4100u;
}

// A Neo match with its players joined, on the shared game.
class NeoTest : public ArenaTest::SteppedGameTest
{
  protected:
    void StartMatch(int players)
    {
        engine = &SharedGame();
        // Other programs' windows on the same display take the focus at any
        // time; a focus loss would pause the round under the test.
        engine->eventHooks.push_back(
            [](SDL_Event* event)
            {
                return event->type == SDL_WINDOWEVENT && (event->window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                                                          event->window.event == SDL_WINDOWEVENT_MINIMIZED);
            });
        focusHook = true;
        Frame();
        Frame();
        ASSERT_NE(CreateGameMode(GameModes::kNeoDeathmatch), nullptr);
        Frame();
        mode = dynamic_cast<DeathmatchNeoGameMode*>(engine->gameModeHolder->GetCurrentMode());
        ASSERT_NE(mode, nullptr);
        // The mode opened its player select; as the match would, the arena
        // takes the bottom of the stack (the empty scene aside).
        SceneManager::ReplaceScenes(&engine->sceneManager, SceneId::Of<NoScene>());
        Frame();
        mode->poolSeed = &FixedSeed;
        for (int i = 0; i < players; ++i)
            AddPlayer(i, i * 2);
        mode->targetScore = static_cast<uint32_t>(5 * (players - 1));
    }

    void TearDown() override
    {
        if (engine == nullptr)
            return;
        SceneManager::ReplaceScenes(&engine->sceneManager, SceneId::Of<NoScene>());
        Frame();
        engine->gameModeHolder->DestroyCurrentMode();
        Frame();
        textures.clear();
        if (focusHook)
            engine->eventHooks.pop_back();
        focusHook = false;
    }

    void AddPlayer(int32_t id, int32_t palette)
    {
        PlayerInfo info;
        info.id = id;
        info.colourSlots = {palette, palette, palette, palette};
        textures.push_back(MakeRecolouredTexture(PlayerContent::kRonin.indexed, PlayerContent::kRonin.colored,
                                                 info.colourSlots));
        info.fullHealthTexture = textures.back().texture;
        textures.push_back(MakeRecolouredTexture(PlayerContent::kRonin.damagedIndexed,
                                                 PlayerContent::kRonin.damagedColored, info.colourSlots));
        info.damagedTexture = textures.back().texture;
        info.present = true;
        mode->players.push_back(info);
        PlayerScore& record = mode->scores[id];
        record.id = id;
        record.joinOrder = id;
    }

    bool focusHook = false;
    DeathmatchNeoGameMode* mode = nullptr;
    std::vector<RecolouredTexture> textures;
};

class NeoArenaTest : public NeoTest
{
  protected:
    void SetUp() override { PushArena(2); }

    void PushArena(int players)
    {
        StartMatch(players);
        if (HasFatalFailure())
            return;
        std::srand(4100);
        SceneManager::PushScene(&engine->sceneManager, SceneId::Of<ArenaScene>());
        Frame();
        arena = Top<ArenaScene>();
        ASSERT_NE(arena, nullptr);
    }
    void NextArena()
    {
        SceneManager::ReplaceScenes(&engine->sceneManager, SceneId::Of<ArenaScene>());
        Frame();
        arena = Top<ArenaScene>();
        ASSERT_NE(arena, nullptr);
    }
    void RunToGo()
    {
        for (int i = 0; i < 200 && !arena->IsRoundRunning(); ++i)
            Frame();
        ASSERT_TRUE(arena->IsRoundRunning());
    }

    X::Entity Player(int32_t id) const { return arena->GetPlayerManager().GetPlayerEntity(id); }
    CPlayer& PlayerRecord(int32_t id) const { return arena->world.GetComponent<CPlayer>(Player(id)); }
    glm::vec2 PositionOf(int32_t id) const { return TransformHandle::Make(arena->world, Player(id)).GetWorldPosition(); }
    glm::vec2 LevelSize() const
    {
        return glm::vec2(arena->GetTileMap()->GetGridSize()) * Tiles::Tilemap::GetTileSize();
    }
    // Steps a modifier at a fixed dt for `seconds` of running round time.
    void Step(IModifier& modifier, float seconds, float dt = kStep)
    {
        const int steps = static_cast<int>(seconds / dt + 0.5f);
        for (int i = 0; i < steps; ++i)
            modifier.Update(dt);
    }
    // The player's "Hitbox" as a touch on it reports it.
    Physics::CollisionInfo TouchOnHitbox(int32_t id) const
    {
        Collider* hitbox = arena->world.GetComponent<CColliderCollection>(Player(id)).Find("Hitbox");
        return Physics::CollisionInfo(&arena->world, Player(id), hitbox, ContactInfo{});
    }
    template <typename T> T& Applied(int index)
    {
        EXPECT_TRUE(mode->ApplyModifier(index));
        return *static_cast<T*>(mode->GetModifier(index));
    }

    ArenaScene* arena = nullptr;
};

TEST_F(NeoArenaTest, ACheatCodeAppliesAtOnceInTheRunningArenaAndShowsItsNameThere)
{
    RunToGo();
    ASSERT_NE(mode->GetCheatHelp(), nullptr);
    for (const char* key : {"ACTION_Key_M", "ACTION_Key_O", "ACTION_Key_D"})
        mode->OnCheatInput(Actions({key}));
    EXPECT_THAT(mode->GetCheatHelp()->text, testing::StartsWith("00 - OVERCLOCK\n01 - BOOMERANG"));
    for (const char* key : {"ACTION_Key_0", "ACTION_Key_0"})
        mode->OnCheatInput(Actions({key}));
    EXPECT_EQ(mode->GetCheatHelp()->text, "");
    EXPECT_TRUE(mode->IsModifierApplied(0));
    EXPECT_FLOAT_EQ(arena->GetPlayerManager().moveSpeedFactor, 1.5f);
    EXPECT_FLOAT_EQ(PlayerRecord(0).speedFactor, 1.5f);
    EXPECT_TRUE(PlayerRecord(1).afterimages);
    ASSERT_NE(mode->GetCheatText(), nullptr);
    EXPECT_EQ(mode->GetCheatText()->text, "OVERCLOCK");
    bool inArenaUi = false;
    X::Internal::Query<CName>::ForEach(arena->ui, [&](X::Entity, CName& name)
                                       { inArenaUi |= name.name == DeathmatchNeoGameMode::kCheatTextName; });
    EXPECT_TRUE(inArenaUi);

    for (const char* key : {"ACTION_Key_M", "ACTION_Key_O", "ACTION_Key_D", "ACTION_Key_0", "ACTION_Key_0"})
        mode->OnCheatInput(Actions({key}));
    EXPECT_EQ(mode->GetCheatText()->text, DeathmatchNeoGameMode::kAlreadyApplied);
    Frames(295);
    EXPECT_EQ(mode->GetCheatText()->text, DeathmatchNeoGameMode::kAlreadyApplied);
    Frames(10);
    EXPECT_EQ(mode->GetCheatText()->text, "") << "cleared after 5 s";
}

TEST_F(NeoArenaTest, OverclockAndBoomerangReachTheNextRoundsPlayersAndSwords)
{
    RunToGo();
    Applied<SpeedUpModifier>(0);
    Applied<BoomerangModifier>(1);
    NextArena();
    EXPECT_FLOAT_EQ(arena->GetPlayerManager().moveSpeedFactor, 1.5f);
    EXPECT_TRUE(arena->GetPlayerManager().GetSwordManager().boomerang);
    for (const int32_t id : {0, 1})
    {
        EXPECT_FLOAT_EQ(PlayerRecord(id).speedFactor, 1.5f) << id;
        EXPECT_TRUE(PlayerRecord(id).afterimages) << id;
    }
}

TEST_F(NeoArenaTest, UnderBoomerangAThrownSwordFliesTwiceAsFastAndComesBack)
{
    Applied<BoomerangModifier>(1);
    RunToGo();
    X::Space& world = arena->world;
    const float facing = static_cast<float>(PlayerRecord(0).facing);
    arena->GetPlayerManager().GetSwordManager().SpawnSword(X::EntityRef{&world, Player(0)});
    X::Entity sword;
    X::Internal::Query<CSword>::ForEach(world, [&](X::Entity entity, CSword&) { sword = entity; });
    ASSERT_FALSE(sword.IsNull());
    EXPECT_FLOAT_EQ(world.GetComponent<CPhysics>(sword).velocity.x, 1300.0f * facing);
    // Thrown in the open sky, where no wall stops it.
    world.GetComponent<CTransform>(sword).SetPosition({0.5f * LevelSize().x, LevelSize().y + 300.0f});
    Frames(60);
    ASSERT_TRUE(world.IsValid(sword));
    EXPECT_LT(world.GetComponent<CPhysics>(sword).velocity.x * facing, 0.0f) << "on its way back";
}

TEST_F(NeoArenaTest, MomentumShowsMissilesOnlyUnlessOverclockKeepsAfterimagesOn)
{
    RunToGo();
    MomentumModifier& momentum = Applied<MomentumModifier>(9);
    EXPECT_TRUE(arena->GetPlayerManager().momentumEnabled);
    EXPECT_TRUE(PlayerRecord(0).momentum);
    arena->world.GetComponent<CPhysics>(Player(0)).velocity = {700.0f, 0.0f};
    arena->world.GetComponent<CPhysics>(Player(1)).velocity = {100.0f, 0.0f};
    momentum.Update(kStep);
    EXPECT_TRUE(PlayerRecord(0).afterimages);
    EXPECT_FALSE(PlayerRecord(1).afterimages);

    Applied<SpeedUpModifier>(0);
    Frames(10);
    EXPECT_TRUE(PlayerRecord(0).afterimages);
    EXPECT_TRUE(PlayerRecord(1).afterimages) << "Overclock's afterimages stay on a slow player";
}

TEST_F(NeoArenaTest, GravityShiftFlipsEveryoneEveryFiveSecondsOfRunningUnpausedRoundTime)
{
    Applied<GravityShiftModifier>(6);
    RunToGo(); // READY? does not count
    // Running time in the frames' own steps: a loaded machine adds to each.
    float running = 0.0f;
    for (int i = 0; i < 240; ++i)
    {
        Frame();
        running += engine->GetDeltaTime();
    }
    ASSERT_TRUE(arena->RequestPause(0));
    Frame(); // the mode's update of this frame still ran under the round
    running += engine->GetDeltaTime();
    ASSERT_NE(Top<PauseScene>(), nullptr);
    Frames(120); // paused: does not count
    SceneManager::PopScene(&engine->sceneManager);
    Frame(); // the pause was on top for this frame's update
    ASSERT_EQ(Top<PauseScene>(), nullptr);
    EXPECT_FALSE(PlayerRecord(0).gravityFlipped);
    for (int i = 0; i < 200 && !PlayerRecord(0).gravityFlipped; ++i)
    {
        Frame();
        running += engine->GetDeltaTime();
    }
    EXPECT_TRUE(PlayerRecord(1).gravityFlipped) << "every player at once";
    EXPECT_NEAR(running, 5.0f, 2.0f * kStep) << "5 s of running round time";
}

TEST_F(NeoArenaTest, GravityJumpFlipsTheJumperOnly)
{
    Applied<GravityJumpModifier>(7);
    RunToGo();
    JumpedEvent.Invoke(X::EntityRef{&arena->world, Player(1)});
    EXPECT_TRUE(PlayerRecord(1).gravityFlipped);
    EXPECT_FALSE(PlayerRecord(0).gravityFlipped);
}

TEST_F(NeoArenaTest, SwapExchangesTheTwoPlayersPlaces)
{
    SwapModifier& swap = Applied<SwapModifier>(8);
    RunToGo();
    Frames(20);
    const glm::vec2 first = PositionOf(0);
    const glm::vec2 second = PositionOf(1);
    swap.timer = 0.0f;
    swap.Update(kStep);
    EXPECT_NEAR(PositionOf(0).x, second.x, 0.01f);
    EXPECT_NEAR(PositionOf(0).y, second.y, 0.01f);
    EXPECT_NEAR(PositionOf(1).x, first.x, 0.01f);
    EXPECT_FLOAT_EQ(swap.timer, 5.0f);
}

TEST_F(NeoArenaTest, CrushersCloseInAtFiveUnitsASecondAndPushTouchedSwordsAlong)
{
    CrushersModifier& crushers = Applied<CrushersModifier>(2);
    const glm::vec2 size = LevelSize();
    X::Space& world = arena->world;
    ASSERT_TRUE(world.IsValid(crushers.left));
    EXPECT_FLOAT_EQ(world.GetComponent<CTransform>(crushers.left).GetPosition().x, -0.5f * size.x);
    Step(crushers, 1.0f);
    EXPECT_FLOAT_EQ(world.GetComponent<CTransform>(crushers.left).GetPosition().x, -0.5f * size.x)
        << "READY? does not count";
    RunToGo();
    const float leftStart = world.GetComponent<CTransform>(crushers.left).GetPosition().x;
    const float rightStart = world.GetComponent<CTransform>(crushers.right).GetPosition().x;
    Step(crushers, 4.0f);
    EXPECT_NEAR(world.GetComponent<CTransform>(crushers.left).GetPosition().x, leftStart + 20.0f, 0.01f);
    EXPECT_NEAR(world.GetComponent<CTransform>(crushers.right).GetPosition().x, rightStart - 20.0f, 0.01f);

    const X::Entity sword = world.CreateEntity();
    world.AddComponent<CTransform>(sword);
    world.AddComponent<CPhysics>(sword, glm::vec2(300.0f, 40.0f));
    AABBCollider blade(TransformHandle::Make(world, sword), 8, Collider::kHittable | Collider::kHitter);
    crushers.OnCrusherHit(crushers.left, Physics::CollisionInfo(&world, sword, &blade, ContactInfo{}));
    EXPECT_EQ(world.GetComponent<CPhysics>(sword).velocity, glm::vec2(5.0f, 0.0f));
    crushers.OnCrusherHit(crushers.right, Physics::CollisionInfo(&world, sword, &blade, ContactInfo{}));
    EXPECT_EQ(world.GetComponent<CPhysics>(sword).velocity, glm::vec2(-5.0f, 0.0f));
}

TEST_F(NeoArenaTest, TheFloodsTopStartsAtEightAndStandsAtFiftyEightAfterTenSeconds)
{
    FloodModifier& flood = Applied<FloodModifier>(3);
    RunToGo();
    const CTransform& water = arena->world.GetComponent<CTransform>(flood.flood);
    EXPECT_NEAR(water.GetPosition().y + 0.5f * water.GetScale().y, 8.0f, 0.001f);
    Step(flood, 10.0f);
    EXPECT_NEAR(water.GetPosition().y + 0.5f * water.GetScale().y, 58.0f, 0.01f);
    flood.OnFloodHit(TouchOnHitbox(1));
    EXPECT_LE(arena->world.GetComponent<CHealth>(Player(1)).health, 0) << "the heavy hit";
}

TEST_F(NeoArenaTest, DebrisFallsOncePerCameraASecondAndHitsForThreeOnce)
{
    FallingDebrisModifier& debris = Applied<FallingDebrisModifier>(4);
    RunToGo();
    int cameras = 0;
    X::Internal::Query<CCamera>::ForEach(arena->world, [&](X::Entity, CCamera&) { ++cameras; });
    Step(debris, 0.98f);
    EXPECT_TRUE(debris.debris.empty());
    Step(debris, 0.04f);
    ASSERT_EQ(debris.debris.size(), static_cast<size_t>(cameras));
    Step(debris, 1.05f);
    ASSERT_EQ(debris.debris.size(), static_cast<size_t>(2 * cameras));
    const X::Entity first = debris.debris.front();
    EXPECT_FLOAT_EQ(arena->world.GetComponent<CTransform>(first).GetPosition().y, LevelSize().y + 32.0f);
    Frames(30);
    EXPECT_NEAR(arena->world.GetComponent<CTransform>(first).GetPosition().y, LevelSize().y + 32.0f - 60.0f, 4.5f)
        << "it falls at 120 units a second, through the level";

    // The physics step may report one touch twice: the hit counts once.
    const Physics::CollisionInfo touch = TouchOnHitbox(0);
    debris.OnDebrisHit(first, touch);
    debris.OnDebrisHit(first, touch);
    EXPECT_EQ(arena->world.GetComponent<CHealth>(Player(0)).health, 3);
    EXPECT_EQ(std::count(debris.debris.begin(), debris.debris.end(), first), 0);
    Frame();
    EXPECT_FALSE(arena->world.IsValid(first)) << "spent";

    // A level under one unit wide drops nothing.
    const size_t before = debris.debris.size();
    arena->SetTileMap(nullptr);
    debris.DropDebris(arena);
    EXPECT_EQ(debris.debris.size(), before);
}

TEST_F(NeoArenaTest, CannibalizeShieldsTheKillerAgainstOneHit)
{
    TearDown();
    PushArena(3);
    Applied<CannibalizeModifier>(10);
    RunToGo();
    X::Space& world = arena->world;
    CHealth::Damage(world, Player(0), Player(1));
    ASSERT_TRUE(PlayerRecord(1).isDead);
    EXPECT_TRUE(world.GetComponent<CHealth>(Player(0)).shield);
    const X::Entity overlay = world.GetComponent<CHierarchy>(Player(0)).GetChild(1);
    EXPECT_FLOAT_EQ(world.GetComponent<CUniformsForward>(overlay).colour.a, 1.0f);
    Frames(3);
    CHealth::ApplyDamage(world, Player(2), Player(0));
    EXPECT_EQ(world.GetComponent<CHealth>(Player(0)).health, 6) << "the shield took the hit";
    EXPECT_FALSE(world.GetComponent<CHealth>(Player(0)).shield);
    EXPECT_FLOAT_EQ(world.GetComponent<CUniformsForward>(overlay).colour.a, 0.0f);
}

TEST_F(NeoArenaTest, AStreakOfThreeWearsACrownAndIsWorthTwoPoints)
{
    TearDown();
    StartMatch(3);
    mode->scores[1].streak = 3;
    SceneManager::PushScene(&engine->sceneManager, SceneId::Of<ArenaScene>());
    Frame();
    arena = Top<ArenaScene>();
    ASSERT_NE(arena, nullptr);
    const X::Entity crown = arena->world.GetComponent<CHierarchy>(Player(1)).GetChild(2);
    EXPECT_FLOAT_EQ(arena->world.GetComponent<CUniformsForward>(crown).colour.a, 1.0f);
    const X::Entity other = arena->world.GetComponent<CHierarchy>(Player(0)).GetChild(2);
    EXPECT_FLOAT_EQ(arena->world.GetComponent<CUniformsForward>(other).colour.a, 0.0f);
    RunToGo();
    CHealth::Damage(arena->world, Player(2), Player(1));
    EXPECT_EQ(mode->scores[2].score, 2u);
    CHealth::Damage(arena->world, Player(0), Player(0));
    EXPECT_EQ(mode->pot, 0) << "the last one standing took the pot";
    EXPECT_EQ(mode->scores[2].score, 3u);
}

// The bomb's phases at a fixed dt, and a kill by its explosion.
TEST_F(NeoArenaTest, ABombLiesTwoSecondsHurtsForATenthAndGoesWhenItsClipEnds)
{
    TearDown();
    PushArena(3);
    LastResortModifier& lastResort = Applied<LastResortModifier>(5);
    RunToGo();
    X::Space& world = arena->world;
    CHealth::Damage(world, Player(1), Player(1));
    EXPECT_TRUE(lastResort.bombs.empty()) << "made after the frame";
    EXPECT_EQ(lastResort.GetPendingBombs().size(), 1u);
    Frame();
    ASSERT_EQ(lastResort.bombs.size(), 1u);
    const X::Entity bomb = lastResort.bombs.front().bomb;
    const X::Entity explosion = world.GetComponent<CHierarchy>(bomb).GetChild(0);
    ASSERT_TRUE(world.HasComponent<CBomb>(explosion));
    EXPECT_EQ(world.GetComponent<CBomb>(explosion).ownerId, 1);
    const CircleCollider& blast = world.GetComponent<CircleCollider>(explosion);

    // Counted in the frames' own steps (a loaded machine adds to each), from
    // the frame whose start built the bomb and whose update began its fuse.
    float fuse = engine->GetDeltaTime();
    for (int i = 0; i < 200 && !blast.IsEnabled(); ++i)
    {
        Frame();
        fuse += engine->GetDeltaTime();
    }
    EXPECT_NEAR(fuse, 2.0f, 1.5f * kStep) << "2 s of fuse";
    EXPECT_FLOAT_EQ(world.GetComponent<CUniformsForward>(bomb).colour.a, 0.0f);
    EXPECT_FLOAT_EQ(world.GetComponent<CUniformsForward>(explosion).colour.a, 1.0f);

    // Player 2 is caught by the blast (reported as the physics step would; the
    // real collider is kept from meeting anyone so that the count is exact):
    // the kill is the owner's, and drops the next bomb after the frame.
    world.GetComponent<CircleCollider>(explosion).mask = 0;
    world.GetComponent<CHealth>(Player(2)).invulnerable = false;
    const size_t lying = lastResort.bombs.size();
    lastResort.OnExplosionHit(world, explosion, TouchOnHitbox(2));
    EXPECT_TRUE(PlayerRecord(2).isDead);
    int hurting = 0;
    float blastTime = 0.0f;
    while (blast.IsEnabled() && hurting < 20)
    {
        Frame(kStep, true);
        blastTime += engine->GetDeltaTime();
        ++hurting;
    }
    EXPECT_NEAR(blastTime, 0.1f, 1.5f * kStep) << "0.1 s of blast";
    EXPECT_EQ(mode->scores[1].score, 1u) << "credited to the bomb's owner";
    EXPECT_EQ(lastResort.bombs.size(), lying + 1) << "the explosion's kill dropped a bomb of its own";

    const auto lies = [&] {
        return std::any_of(lastResort.bombs.begin(), lastResort.bombs.end(),
                           [&](const LastResortModifier::BombRecord& r) { return r.bomb == bomb; });
    };
    int fading = hurting;
    while (lies() && fading < 120)
    {
        Frame(kStep, true);
        ++fading;
    }
    // 12 frames, each held until its whole milliseconds pass 41: four steps at 1/60 s.
    EXPECT_NEAR(fading, 48, 2);
    Frame();
    EXPECT_FALSE(world.IsValid(explosion));
    EXPECT_FALSE(world.IsValid(bomb));
    const size_t left = lastResort.bombs.size();
    lastResort.OnExplosionFinished(world, bomb);
    EXPECT_EQ(lastResort.bombs.size(), left) << "a record already gone is not erased twice";
}

// The same blast through the physics step: the kill is reported while the
// explosion's collider raises its event, and the next bomb is built only
// after the frame, from what the kill noted.
TEST_F(NeoArenaTest, AKillByABlastInsideThePhysicsStepDropsTheNextBombAfterTheFrame)
{
    TearDown();
    PushArena(3);
    LastResortModifier& lastResort = Applied<LastResortModifier>(5);
    RunToGo();
    X::Space& world = arena->world;
    // The other two are kept out of harm while the fuse burns, wherever the
    // spawns put them.
    world.GetComponent<CHealth>(Player(0)).invulnerable = true;
    world.GetComponent<CHealth>(Player(2)).invulnerable = true;
    CHealth::Damage(world, Player(1), Player(1));
    Frame();
    ASSERT_EQ(lastResort.bombs.size(), 1u);
    const X::Entity bomb = lastResort.bombs.front().bomb;
    const X::Entity explosion = world.GetComponent<CHierarchy>(bomb).GetChild(0);
    const CircleCollider& blast = world.GetComponent<CircleCollider>(explosion);
    for (int i = 0; i < 200 && !blast.IsEnabled(); ++i)
        Frame();
    ASSERT_TRUE(blast.IsEnabled());
    std::vector<int32_t> killed;
    const Delegate::EventHandle kills = PlayerKilledEvent.Subscribe(
        &killed, +[](std::vector<int32_t>* ids, X::EntityRef, X::EntityRef victim, int32_t)
        { ids->push_back(victim.GetComponent<CPlayer>().playerId); }, 5);
    for (int i = 0; i < 6 && killed.empty(); ++i)
    {
        // Held in the middle of the blast until the step reports the touch.
        world.GetComponent<CTransform>(Player(2)).SetPosition(TransformHandle::Make(world, bomb).GetWorldPosition());
        world.GetComponent<CPhysics>(Player(2)).velocity = glm::vec2(0.0f);
        world.GetComponent<CHealth>(Player(2)).invulnerable = false;
        Frame();
    }
    PlayerKilledEvent.Unsubscribe(kills);
    ASSERT_THAT(killed, testing::ElementsAre(2));
    EXPECT_EQ(mode->scores[1].score, 1u) << "credited to the bomb's owner";
    EXPECT_EQ(lastResort.bombs.size(), 2u);
    EXPECT_TRUE(lastResort.GetPendingBombs().empty());
}

// The roulette as the way back from a tally shows it.
class RouletteTest : public NeoTest
{
  protected:
    void SetUp() override { StartMatch(3); }

    ModifierScene* Show(std::vector<int> applied, std::vector<int> pool)
    {
        for (const int index : applied)
            EXPECT_TRUE(mode->ApplyModifier(index));
        mode->modifierPool = std::move(pool);
        mode->lastSceneType = SceneId::Of<ScoreTallyScene>();
        mode->stepIndex = 3;
        SceneManager::ReplaceScenes(&engine->sceneManager, SceneId::Of<ModifierScene>());
        Frame();
        return Top<ModifierScene>();
    }
    int RunToLanding(ModifierScene& roulette, float dt = kStep)
    {
        int frames = 0;
        while (!roulette.IsLanded() && frames < 600)
        {
            Frame(dt);
            ++frames;
        }
        return frames;
    }
    std::vector<float> BlockHeights(ModifierScene& roulette) const
    {
        std::vector<float> heights;
        X::Internal::Query<CName, CTransform>::ForEach(roulette.world,
                                                       [&](X::Entity, CName& name, CTransform& transform)
                                                       {
                                                           if (name.name == "ModifierBlock")
                                                               heights.push_back(transform.GetPosition().y);
                                                       });
        std::sort(heights.begin(), heights.end());
        return heights;
    }
    static std::vector<uint64_t> PostedOn(KSound::GameObjectId object)
    {
        std::vector<uint64_t> ids;
        for (const KSound::ActivityRecord& record : KSound::GetActivityLog())
            if (record.kind == KSound::Activity::PostEvent && record.target == object)
                ids.push_back(record.id);
        return ids;
    }
};

TEST_F(RouletteTest, TheFirstRouletteHopsNineteenTimesAndLandsOnTheBase)
{
    KSound::ClearActivityLog();
    std::srand(7);
    ModifierScene* roulette = Show({3}, {1, 2, 4, 5});
    ASSERT_NE(roulette, nullptr);
    EXPECT_FALSE(mode->roulettePending);
    const KSound::GameObjectId emitter =
        roulette->world.GetComponent<AudioEmitter>(roulette->fallingBlock).GetGameObjectId();
    RunToLanding(*roulette);
    ASSERT_TRUE(roulette->IsLanded());
    EXPECT_EQ(roulette->GetHopCount(), 19);
    EXPECT_THAT(BlockHeights(*roulette), testing::ElementsAre(-10.0f, 30.0f));
    const CTextBox& description = roulette->world.GetComponent<CTextBox>(roulette->modifierText);
    EXPECT_EQ(description.text, "THE ARENA SLOWLY FILLS WITH SLUDGE");
    EXPECT_FLOAT_EQ(roulette->world.GetComponent<CTransform>(roulette->modifierText).GetPosition().y, 90.0f);
    EXPECT_EQ(roulette->world.GetComponent<CTextBox>(roulette->TextOf(roulette->fallingBlock)).text, "FLOOD");

    const std::vector<uint64_t> posted = PostedOn(emitter);
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back(), ModifierScene::kLandingEvent);
    EXPECT_GE(std::count(posted.begin(), posted.end(), ModifierScene::kHopEvent), 19);
    X::Internal::Query<CCamera>::ForEach(roulette->world, [](X::Entity, CCamera& camera)
                                         { EXPECT_FLOAT_EQ(camera.shakeStrength, 10.0f); });
    auto* aberration =
        engine->GetRenderingContext<GameRenderingContext>()->GetPipeline<PostFX::ChromaticAberration>();
    EXPECT_FLOAT_EQ(aberration->duration, 0.25f);
    EXPECT_FLOAT_EQ(aberration->strength, 1.5f);
    EXPECT_LE(aberration->remaining, 0.25f);
}

TEST_F(RouletteTest, AtThirtyFramesASecondTheSpinTakesLonger)
{
    ModifierScene* roulette = Show({3}, {1, 2, 4, 5});
    ASSERT_NE(roulette, nullptr);
    int frames = 0;
    while (!roulette->IsDropping() && frames < 600)
    {
        Frame(1.0f / 30.0f);
        ++frames;
    }
    EXPECT_EQ(roulette->GetHopCount(), 19);
    EXPECT_GT(static_cast<float>(frames) / 30.0f, 2.3f);
}

TEST_F(RouletteTest, FourModifiersStandThreeHighAndTheNewOneLandsAtOneFifty)
{
    ModifierScene* roulette = Show({0, 3, 4, 8}, {1, 2});
    ASSERT_NE(roulette, nullptr);
    RunToLanding(*roulette);
    ASSERT_TRUE(roulette->IsLanded());
    EXPECT_THAT(BlockHeights(*roulette), testing::ElementsAre(-10.0f, 30.0f, 70.0f, 110.0f, 150.0f));
    EXPECT_FLOAT_EQ(roulette->world.GetComponent<CTransform>(roulette->modifierText).GetPosition().y, 210.0f);
}

TEST_F(RouletteTest, TheLastModifierOfThePoolDropsAtOnceWithoutAHop)
{
    KSound::ClearActivityLog();
    ModifierScene* roulette = Show({6}, {});
    ASSERT_NE(roulette, nullptr);
    const KSound::GameObjectId emitter =
        roulette->world.GetComponent<AudioEmitter>(roulette->fallingBlock).GetGameObjectId();
    Frame();
    EXPECT_TRUE(roulette->IsDropping());
    RunToLanding(*roulette);
    EXPECT_EQ(roulette->GetHopCount(), 0);
    EXPECT_THAT(PostedOn(emitter), testing::ElementsAre(ModifierScene::kLandingEvent));
}

TEST_F(RouletteTest, AcceptBeforeTheLandingDoesNothingAndAfterItLeadsBackToTheArena)
{
    ModifierScene* roulette = Show({1}, {2, 3});
    ASSERT_NE(roulette, nullptr);
    roulette->HandleInput(Actions({"ACTION_Accept"}));
    EXPECT_FALSE(roulette->IsLeaving());
    RunToLanding(*roulette);
    roulette->HandleInput(Actions({"ACTION_Start"}));
    EXPECT_TRUE(roulette->IsLeaving());
    for (int i = 0; i < 30 && CountOnStack<ArenaScene>() == 0; ++i)
        Frame();
    EXPECT_EQ(CountOnStack<ArenaScene>(), 1);
    EXPECT_EQ(CountOnStack<ModifierScene>(), 0);
    EXPECT_EQ(mode->stepIndex, 2);
}

TEST_F(RouletteTest, WithNothingNewTheRouletteStepsBackAndAfterTheArenaItStepsOn)
{
    mode->roulettePending = false;
    mode->lastSceneType = SceneId::Of<ScoreTallyScene>();
    mode->stepIndex = 3;
    SceneManager::ReplaceScenes(&engine->sceneManager, SceneId::Of<ModifierScene>());
    Frame();
    EXPECT_EQ(mode->stepIndex, 2);
    EXPECT_EQ(CountOnStack<ModifierScene>(), 0) << "never shown";
    EXPECT_EQ(CountOnStack<ArenaScene>(), 1);

    mode->stepIndex = 3;
    mode->lastSceneType = SceneId::Of<ArenaScene>();
    ASSERT_TRUE(mode->ApplyModifier(2));
    SceneManager::ReplaceScenes(&engine->sceneManager, SceneId::Of<ModifierScene>());
    Frame();
    EXPECT_EQ(mode->stepIndex, 4) << "on to the tally";
    EXPECT_EQ(CountOnStack<ModifierScene>(), 0);
    EXPECT_TRUE(mode->roulettePending) << "kept for the way back";
}

// A tally that reads a survivor already on match point hands that player to
// the winner screen (the reading itself is tabled headless).
TEST_F(NeoArenaTest, ATallyThatFindsTheWinnerHandsItToTheWinnerScreen)
{
    mode->scores[1].previousScore = mode->targetScore;
    mode->scores[1].score = mode->targetScore;
    SceneManager::PushScene(&engine->sceneManager, SceneId::Of<ScoreTallyScene>());
    Frame();
    auto* tally = dynamic_cast<ScoreTallyScene*>(engine->sceneManager.GetTopScene());
    ASSERT_NE(tally, nullptr);
    EXPECT_EQ(mode->tallyWinnerId, 1);
    EXPECT_EQ(tally->winnerId, 1);
}

// After a test play the mode stays until another is made: typed in another
// scene, the cheat shows its texts there and applies without an arena.
TEST_F(RouletteTest, ACheatTypedOutsideTheArenaShowsItsTextsThereAndHarmsNothing)
{
    ModifierScene* roulette = Show({1}, {2, 3});
    ASSERT_NE(roulette, nullptr);
    for (const char* key : {"ACTION_Key_M", "ACTION_Key_O", "ACTION_Key_D", "ACTION_Key_0", "ACTION_Key_5"})
        mode->OnCheatInput(Actions({key}));
    EXPECT_TRUE(mode->IsModifierApplied(5));
    ASSERT_NE(mode->GetCheatText(), nullptr);
    EXPECT_EQ(mode->GetCheatText()->text, "LAST RESORT");
    bool inRouletteUi = false;
    X::Internal::Query<CName>::ForEach(roulette->ui, [&](X::Entity, CName& name)
                                       { inRouletteUi |= name.name == DeathmatchNeoGameMode::kCheatTextName; });
    EXPECT_TRUE(inRouletteUi);
    Frames(30);
    EXPECT_EQ(Top<ModifierScene>(), roulette);
}

TEST_F(RouletteTest, AnEmptyAppliedListLeavesAtOnce)
{
    mode->roulettePending = false;
    mode->stepIndex = 3;
    mode->lastSceneType = SceneId::Of<ScoreTallyScene>();
    mode->ApplyModifier(1);
    ModifierScene* roulette = Show({}, {});
    ASSERT_NE(roulette, nullptr);
    int backs = 0;
    const Delegate::EventHandle handle = roulette->onBack.Subscribe(&backs, +[](int* n) { ++*n; }, 5);
    roulette->SpawnModifierBlock({}, {});
    EXPECT_EQ(backs, 1);
    roulette->onBack.Unsubscribe(handle);
}

// A pad plugged in during the frame that builds the roulette: its device event
// is announced before the roulette binds it, so the cheat's "ArenaContext"
// lies beneath the roulette's "UIContext" and the pad's A is Accept.
TEST_F(RouletteTest, APadAttachedAsTheRouletteIsPushedContinuesWithAccept)
{
    ASSERT_TRUE(mode->ApplyModifier(4));
    mode->modifierPool = {};
    mode->lastSceneType = SceneId::Of<ScoreTallyScene>();
    mode->stepIndex = 3;
    // In the frame that builds the roulette the pad's arrival is the one event
    // the input manager sees, and it consumes it: no later event of that poll
    // announces it.
    engine->eventHooks.push_back([](SDL_Event* event) { return event->type != SDL_CONTROLLERDEVICEADDED; });
    VirtualController pad;
    // SDL may report the pad a pump or two later: the roulette is pushed in
    // the frame whose poll finds it.
    SDL_Event peeked;
    for (int i = 0; i < 200; ++i)
    {
        SDL_PumpEvents();
        if (SDL_PeepEvents(&peeked, 1, SDL_PEEKEVENT, SDL_CONTROLLERDEVICEADDED, SDL_CONTROLLERDEVICEADDED) > 0)
            break;
        SDL_Delay(1);
    }
    SceneManager::ReplaceScenes(&engine->sceneManager, SceneId::Of<ModifierScene>());
    Frame();
    engine->eventHooks.pop_back();
    ModifierScene* roulette = Top<ModifierScene>();
    ASSERT_NE(roulette, nullptr);
    RunToLanding(*roulette);
    ASSERT_TRUE(roulette->IsLanded());
    pad.SetButton(SDL_CONTROLLER_BUTTON_A, true);
    // SDL may report the press a pump later.
    for (int i = 0; i < 10 && !roulette->IsLeaving(); ++i)
        Frame();
    EXPECT_TRUE(roulette->IsLeaving()) << "the pad's A is the roulette's Accept, not the arena's Jump";
    pad.SetButton(SDL_CONTROLLER_BUTTON_A, false);
}

TEST_F(RouletteTest, CaptureOfARouletteLandedOnThreeBlocks)
{
    // The hops and the shake's directions come from the C generator.
    std::srand(4100);
    ModifierScene* roulette = Show({1, 6, 3, 4}, {2, 8});
    ASSERT_NE(roulette, nullptr);
    RunToLanding(*roulette);
    ASSERT_TRUE(roulette->IsLanded());
    // The shake and the colour fringe have run out; the prompt has faded in.
    // The shake's last step leaves the camera a fraction of a texel off, by an
    // amount that follows the frames' steps; the capture is of the settled view.
    Frames(30, true);
    X::Internal::Query<CCamera>::ForEach(roulette->world, [](X::Entity, CCamera& camera)
                                         {
                                             ASSERT_LE(camera.shakeRemaining, 0.0f);
                                             camera.shakeOffset = glm::vec2(0.0f);
                                             camera.dirty = true;
                                         });
    Frames(10, true);
    EXPECT_TRUE(Golden::MatchesGolden(Grabber()->LastFrame(), "RouletteLandedOnThree", Golden::Tolerance{8, 400}));
}
} // namespace
