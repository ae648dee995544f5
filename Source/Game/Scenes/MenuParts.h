#pragma once
// The parts every front-end screen builds the same way: the context root that
// owns all of its focus, the full-screen background, and the virtual cursor
// that starts at (100, 100) with both mouse and stick switched on.

#include "Engine/Source/ECS/Entity.h"

#include <memory>
#include <string_view>

namespace X
{
class Space;
}
class UIVirtualCursor;

namespace FrontEnd
{
inline constexpr float kBackgroundLayer = -0.1f;

// A root node with the scene's CUIContext, named "Context Root".
void BuildContextRoot(X::Space& space, X::Entity entity);
// The package's texture "Background" over the whole screen, behind the rest.
void BuildBackground(X::Space& space, X::Entity entity, std::string_view package);
std::shared_ptr<UIVirtualCursor> MakeCursor(X::Space& space, float depth);
} // namespace FrontEnd
