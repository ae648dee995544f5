#pragma once
// The helpers every screen builds its user interface with, in the UI space:
// 640 by 360 units, origin at the bottom left, y up. A sprite's scale is its
// size in these units (the quad mesh is one unit wide) and its position its
// centre; a child's position and scale count in its parent's frame.
//
// Operations with a `normalised` flag take sizes as fractions of the screen and
// positions in signed screen coordinates (-1 to 1 on both axes, 0 the centre).

#include "Engine/Source/ECS/Entity.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace X
{
class Space;
}

namespace UI
{
inline constexpr float kScreenWidth = 640.0f;
inline constexpr float kScreenHeight = 360.0f;

// The two menu sounds, by kind and by the event id the audio layer posts.
enum SoundKind : int
{
    kSoundFocusMoved = 0,
    kSoundAccepted = 1,
};
inline constexpr uint32_t kFocusMovedEvent = 2502251926u;
inline constexpr uint32_t kAcceptedEvent = 1615720664u;

glm::vec2 NormalisedToScreen(glm::vec2 v);
glm::vec2 SignedToScreen(glm::vec2 v);

// The entity's local position = the reference's local position + offset.
void PlaceRelativeTo(X::Space& space, X::Entity entity, X::Entity reference, glm::vec2 offset);
// The entity's world position = the reference's world position + offset,
// written back through the entity's parent frame.
void PlaceRelativeToWorld(X::Space& space, X::Entity entity, X::Entity reference, glm::vec2 offset);
void SetColliderEnabled(X::Space& space, X::Entity entity, bool enabled);

// Kinds other than the two above post nothing.
void PlaySound(int kind);

// Seconds the menu background has pulsed for; every MenuBackgroundColour call
// advances it by the frame's time step.
inline float menuBackgroundTime = 0.0f;
} // namespace UI

// The pulsing tint of the menu backgrounds. Advances the background time, so a
// scene calls it once a frame.
glm::vec4 MenuBackgroundColour();
