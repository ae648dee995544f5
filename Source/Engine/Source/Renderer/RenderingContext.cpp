#include "Engine/Source/Renderer/RenderingContext.h"

#include "Engine/Source/Renderer/Renderer.h"

namespace hv
{
IRenderingContext::IRenderingContext(Renderer* renderer) : m_renderer(renderer)
{
    for (int frame = 0; frame < FramesInFlight; ++frame)
    {
        frameStartSemaphores[frame].Create(renderer->GetDevice());
        frameEndSemaphores[frame].Create(renderer->GetDevice());
    }
}

// The frame-end semaphores, then the frame-start ones (reverse member order).
IRenderingContext::~IRenderingContext() = default;
} // namespace hv
