#pragma once
// The game rendering context of the renderer a pass belongs to; the lighting
// passes and the post effects find their shared images there.

class GameRenderingContext;

namespace hv
{
class IGraphicsPipeline;
}

// Throws std::logic_error naming the pass when the renderer has no GameRenderingContext.
GameRenderingContext& GameContextOf(const hv::IGraphicsPipeline& pass);
