#pragma once
// A sprite drawn as the strips around its texture's transparent interior.
//
// Every fragment a sprite's quad puts on a texel of alpha 0 is discarded and
// writes neither colour nor depth, so leaving the interior's rectangle out of
// the quad leaves the picture as it was, provided the strips put every other
// pixel on the very texel the whole quad did. That holds when the sprite
// lies on the screen's pixel grid: no rotation, corners and texel edges on
// pixel edges, a whole number of pixels per texel. Then every pixel centre
// is at least half a pixel from a texel edge and from a strip's edge, far
// beyond the rounding of either quad's interpolation. A sprite off the grid
// (a camera shake, a moving robot, a scale of 1.5) is drawn whole.
//
// The arena's border, a frame around an empty middle over the whole view, so
// rasterises its frame instead of every pixel of the screen.

#include "Engine/Source/Renderer/TransparentInterior.h"
#include "Game/Rendering/ForwardPipeline.h"

#include <array>
#include <glm/mat4x4.hpp>
#include <vulkan/vulkan.hpp>

namespace Rendering
{
// Writes the strips (at most four, disjoint, covering the sprite less the
// interior) and returns how many; 0 when the sprite must be drawn whole. The
// projection is the screen projection of set 0 and the extent the viewport's.
int SplitAroundInterior(const SpriteInstance& sprite, const hv::TransparentInterior& interior,
                        const glm::mat4& projection, vk::Extent2D extent, std::array<SpriteInstance, 4>& strips);
} // namespace Rendering
