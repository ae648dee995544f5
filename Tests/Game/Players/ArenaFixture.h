#pragma once
// A small arena on the shared rendering stack: a 40 x 23 level with a floor
// (row 2) and a wall (column 30), its tiles in the test's space, a physics
// world, and a player manager that makes its fighters as the arena does,
// from recoloured robot sheets. The effects draw on the stack's context.
//
// Frame() runs one frame in the engine's order: the manager, the physics
// step, the particle bodies and every animation step, then the end-of-frame
// destruction. The frame step is 1/32 s, exact in binary. Every named queue
// the players and weapons use is emptied around each test, and the animation
// library is made anew: its clips call back into the test's controllers.

#include "Engine/Source/Core/AnimationLibrary.h"
#include "Engine/Source/Core/CAnimation.h"
#include "Engine/Source/Core/Countdown.h"
#include "Engine/Source/Core/FrameTime.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/Physics/CPhysics.h"
#include "Engine/Source/Physics/PhysicsWorld.h"
#include "Game/Levels/LevelTestSupport.h"
#include "Game/Levels/Tilemap.h"
#include "Game/Players/CHealth.h"
#include "Game/Players/CPlayer.h"
#include "Game/Players/ParticlePhysicsSystem.h"
#include "Game/Players/PlayerContent.h"
#include "Game/Players/PlayerInfo.h"
#include "Game/Players/PlayerManager.h"
#include "Game/Players/RecolouredTexture.h"
#include "Game/Rendering/Support/SceneCapture.h"

#include <memory>
#include <vector>

namespace ArenaTest
{
inline constexpr float kDt = 1.0f / 32.0f;
inline constexpr float kFloorTop = 39.0f; // row 2's top edge, roughly

inline LevelFile::Level ArenaLevel()
{
    LevelFile::Level level = LevelTests::MakeLevel({});
    for (int x = 0; x < 40; ++x)
        level.layers[0].cells[x][2] = LevelTests::ColliderId();
    for (int y = 3; y < 12; ++y)
        level.layers[0].cells[30][y] = LevelTests::ColliderId();
    return level;
}

class Fixture : public SceneCapture::SceneTest
{
  protected:
    static float FrameStep() { return kDt; }

    static void ClearQueues()
    {
        for (const char* name : {"PlayerStateMachine_PreUpdate", "PlayerStateMachine_PostUpdate",
                                 "PlayerManager_PostUpdate", "PlayerDamaged_Update", "SwordManager_PreUpdate",
                                 "SwordManager_PostUpdate", "ShurikenManager_PostUpdate"})
            Delegate::GetCountdownQueue(name).Clear();
    }

    void SetUp() override
    {
        Tiles::RegisterTileTypes();
        FrameTime::SetSource(&FrameStep);
        ClearQueues();
        AnimationLibrary::Create();
        space = std::make_unique<X::Space>();
        map = std::make_unique<Tiles::Tilemap>(ArenaLevel());
        map->AddToSpace(*space);
        manager = std::make_unique<PlayerManager>(*space);
        manager->particleEffects.context = context;
    }

    void TearDown() override
    {
        manager.reset();
        map.reset();
        space.reset();
        textures.clear();
        ClearQueues();
        AnimationLibrary::Destroy();
        FrameTime::SetSource(nullptr);
    }

    // A fighter of that number standing on the floor at x, recoloured with
    // the palette row (entry 0 and 3 alike), its device present.
    X::Entity AddPlayer(int32_t number, float x, int32_t palette = 0, float y = 72.0f)
    {
        PlayerInfo info;
        info.id = number;
        info.colourSlots = {palette, palette, palette, palette};
        const std::array<int32_t, 4> slots = info.colourSlots;
        textures.push_back(MakeRecolouredTexture(PlayerContent::kRonin.indexed, PlayerContent::kRonin.colored, slots));
        info.fullHealthTexture = textures.back().texture;
        textures.push_back(
            MakeRecolouredTexture(PlayerContent::kRonin.damagedIndexed, PlayerContent::kRonin.damagedColored, slots));
        info.damagedTexture = textures.back().texture;
        info.present = true;
        manager->CreatePlayer(info, {x, y});
        return manager->GetPlayerEntity(number);
    }

    // Every animation steps once, as the animation pass does.
    void StepAnimations()
    {
        X::Internal::Query<CAnimation>::ForEach(*space, [](X::Entity, CAnimation& clip) { clip.StepFrames(kDt); });
    }

    void Frame(bool physics = true)
    {
        manager->Update(kDt);
        if (physics)
            world.Step(*space, kDt);
        ParticlePhysicsSystem::Update(kDt, *map);
        StepAnimations();
        space->DestroyPendingEntities();
    }
    void Frames(int n, bool physics = true)
    {
        for (int i = 0; i < n; ++i)
            Frame(physics);
    }

    template <typename T> int Count()
    {
        int n = 0;
        X::Internal::Query<T>::ForEach(*space, [&](X::Entity, T&) { ++n; });
        return n;
    }

    CPlayer& Player(X::Entity p) { return space->GetComponent<CPlayer>(p); }
    CHealth& Health(X::Entity p) { return space->GetComponent<CHealth>(p); }
    CPhysics& Body(X::Entity p) { return space->GetComponent<CPhysics>(p); }
    glm::vec2 Position(X::Entity e) { return space->GetComponent<CTransform>(e).GetPosition(); }

    std::vector<RecolouredTexture> textures;
    std::unique_ptr<X::Space> space;
    std::unique_ptr<Tiles::Tilemap> map;
    PhysicsWorld world{kDt, 0.1f};
    std::unique_ptr<PlayerManager> manager;
};
} // namespace ArenaTest
