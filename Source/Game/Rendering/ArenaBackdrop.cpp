#include "Game/Rendering/ArenaBackdrop.h"

Delegate::Event<const ArenaBackdrop&> ArenaBackdropSelected;
