#pragma once
// A light body for loose things in the arena (death-burst pieces, the oddball):
// it flies, falls, bounces off the level's solid tiles and fades, stepped once a
// frame against the tile map, apart from the rigid-body physics. A plain
// component: a copy moves it and it owns nothing. Freshly added it is all zero;
// the creator fills what it needs.

#include <glm/vec2.hpp>

struct CParticlePhysics
{
    // While set, the body is left untouched: no ageing, no fade, no motion.
    bool paused = false;
    // World units per second squared, added to the velocity every step (negative y is down).
    glm::vec2 acceleration{0.0f, 0.0f};
    // World units per second; others push it directly (the down attack's shock).
    glm::vec2 velocity{0.0f, 0.0f};
    // Seconds stepped so far.
    float age = 0.0f;
    // The age at which the fade is complete; the body is never destroyed by its stepping.
    float lifetime = 0.0f;
    // How much of the opacity is gone at `lifetime` (1: fully transparent, 0: stays opaque).
    float fade = 0.0f;
    // Factor by which the velocity into a solid tile is reversed on contact.
    float bounce = 0.0f;
    // On a floor or ceiling contact, the threshold and factor for the horizontal speed.
    float friction = 0.0f;
    // The rotation follows the horizontal speed.
    bool spin = false;
    // Tests the whole box (world scale, centred on the position) instead of the centre point.
    bool boxCollision = false;
};
