#pragma once
// The backdrop an arena plays in front of, and the process-wide event that
// announces it. The match code raises ArenaBackdropSelected when the arena
// picks its backdrop; the light compositing pass listens and takes the depth
// map's texture slot, so lights of every later scene are shaded with the last
// backdrop selected.

#include "Engine/Source/Core/Event.h"

#include <functional>
#include <string>

struct ArenaBackdrop
{
    std::string name;
    std::string backgroundName; // asset name of the background texture
    std::string depthMapName;   // asset name of the depth-map texture
    std::function<void()> setUp;
};

// Built before main, no owner; listeners get their context and the backdrop.
extern Delegate::Event<const ArenaBackdrop&> ArenaBackdropSelected;
