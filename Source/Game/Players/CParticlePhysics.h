#pragma once
// A light body for loose pieces of the arena (smoke, mech bits, the oddball):
// it moves, falls, fades and bounces off the level's solid tiles, stepped once
// a frame by ParticlePhysicsSystem. It has no collider of its own and owns
// nothing, so the store moves it by plain copy; a freshly added one is all
// zero and its creator fills in what it needs. The system never destroys a
// body: its owner does.

#include <glm/vec2.hpp>
#include <type_traits>

struct CParticlePhysics
{
    // While set the system leaves the body as it is (no ageing, fade or motion).
    bool paused = false;
    glm::vec2 acceleration{0.0f, 0.0f}; // world units / s^2, the body's gravity
    glm::vec2 velocity{0.0f, 0.0f};     // world units / s
    float age = 0.0f;                   // seconds stepped so far
    float lifetime = 0.0f;              // the age at which the fade is complete
    float fade = 0.0f;                  // opacity lost by `lifetime`: 1 fades out, 0 stays opaque
    float bounce = 0.0f;                // share of the speed into a solid tile that comes back
    float friction = 0.0f;              // floor and ceiling contacts: threshold and factor of the horizontal speed
    bool spin = false;                  // the rotation follows the horizontal speed
    bool boxCollision = false;          // probe the whole box (world scale) instead of the centre point
};

static_assert(std::is_trivially_copyable_v<CParticlePhysics>);
