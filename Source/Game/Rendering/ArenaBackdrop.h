#pragma once
// The backdrop an arena plays in front of, and the process-wide event that
// announces it. The match code raises ArenaBackdropSelected when the arena
// picks its backdrop; the light compositing pass listens and takes the depth
// map's texture slot, so lights of every later scene are shaded with the last
// backdrop selected.

#include "Engine/Source/Core/Event.h"

namespace X
{
class Space;
}

#include <functional>
#include <string>

struct ArenaBackdrop
{
    std::string name;
    std::string backgroundName; // asset name of the background texture
    std::string depthMapName;   // asset name of the depth-map texture
    // Adds what the backdrop brings besides its picture (lights) to the
    // arena's world space.
    std::function<void(X::Space& world)> setUp;

    // Puts the background behind the whole 640 x 360 arena (layer -0.5),
    // then runs setUp. An unresolved background shows the missing texture.
    void Apply(X::Space& world) const;
};

// Built before main, no owner; listeners get their context and the backdrop.
extern Delegate::Event<const ArenaBackdrop&> ArenaBackdropSelected;
