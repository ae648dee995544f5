#pragma once
// A test arena for the players: the world space with a small tile map (a
// floor of collider tiles along row 2, its top at y = 24), a camera, the
// physics world at the game's 1/30 s step, and a PlayerManager over them,
// drawn on the program's shared rendering stack (CPlayer loads a texture and
// every CUniformsForward takes an object-pass slot).
//
// Every test starts from the same ground: the frame step (FrameTime) is the
// fixture's dt, the named queues of the players are empty, the animation
// library is fresh, and no listener is left on the players' events. Frame()
// runs one frame in the engine's order (the manager's update, the physics
// step, the end-of-frame destruction).
//
// Body sheets: Look() recolours a robot's four sheets with a palette, as the
// player-select panel does, and Info() hands them to a PlayerInfo.

#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/Physics/PhysicsWorld.h"
#include "Game/Levels/Tilemap.h"
#include "Game/Players/PlayerInfo.h"
#include "Game/Players/PlayerManager.h"
#include "Game/Rendering/Support/SceneCapture.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace PlayersTest
{
inline constexpr float kDt = 1.0f / 30.0f;
inline constexpr float kFloorTop = 24.0f;
inline constexpr glm::vec2 kStandingAt{320.0f, kFloorTop + 32.0f};

// The queues the player code runs or cancels in.
void ClearPlayerQueues();
// The live entries of all of them.
size_t PlayerQueueEntries();
// Listeners on the players' program-wide events.
size_t PlayerEventListeners();

class ArenaFixture : public SceneCapture::SceneTest
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // A PlayerInfo of that number and palette wearing the robot variant's
    // recoloured sheets.
    PlayerInfo Info(int32_t id, std::array<int32_t, 4> palette = {0, 0, 0, 0}, bool present = true,
                    int32_t variant = 0);
    X::Entity Spawn(int32_t id, glm::vec2 position = kStandingAt, bool present = true,
                    std::array<int32_t, 4> palette = {0, 0, 0, 0});

    void Frame(float dt = kDt);
    void Frames(int n, float dt = kDt);

    template <typename T> T& Get(X::Entity entity) { return space.GetComponent<T>(entity); }
    X::Entity Child(X::Entity player, uint64_t index) { return Get<CHierarchy>(player).GetChild(index); }
    bool IsQueued(X::Entity entity) const
    {
        const std::vector<X::Entity>& pending = space.GetPendingDestruction();
        return std::find(pending.begin(), pending.end(), entity) != pending.end();
    }

    X::Space space;
    std::unique_ptr<Tiles::Tilemap> map;
    X::Entity camera;
    PhysicsWorld world{kDt, 0.1f};
    std::unique_ptr<PlayerManager> manager;
};
} // namespace PlayersTest
