#pragma once
// What the game records into the frame.
//
// A rendering context's Record returns its submit records; the renderer links
// them into one queue submission: its own lead-in record signals the first
// context's frame-start semaphore, each context waits on that semaphore in
// its first record and signals its frame-end semaphore in its last, and the
// next context (or the closing record that signals render-finished) waits on
// it. The command buffers named by the records must be fully recorded when
// Record returns, and the pointers inside the records must stay valid until
// the frame is submitted.

#include "Engine/Source/Renderer/DeviceHandle.h"
#include "Engine/Source/Renderer/Owned.h"

#include <array>
#include <vector>
#include <vulkan/vulkan.hpp>

namespace hv
{
class Descriptors;
class Renderer;
template <typename Pipeline, int Set> class UniformSet;

inline constexpr int FramesInFlight = 2;

class IRenderingContext : public IOwned<Device>
{
  public:
    explicit IRenderingContext(Renderer* renderer);
    IRenderingContext(IRenderingContext&&) noexcept = default;
    ~IRenderingContext() override;

    virtual void Initialise() {}
    virtual void Resize() = 0;
    virtual void Update(float dt) { (void)dt; }
    virtual void UpdateGlobalUniforms(UniformSet<Descriptors, 0>& globalSet) { (void)globalSet; }
    virtual std::vector<vk::SubmitInfo> Record() = 0;
    // What the renderer calls: Record's records into a list the renderer
    // keeps from frame to frame (handed over empty). A context that writes
    // into it directly keeps the frame free of allocations once it has grown.
    virtual void RecordInto(std::vector<vk::SubmitInfo>& records)
    {
        const std::vector<vk::SubmitInfo> recorded = Record();
        records.assign(recorded.begin(), recorded.end());
    }

    Renderer* GetRenderer() const noexcept { return m_renderer; }

    std::array<Semaphore, FramesInFlight> frameStartSemaphores;
    std::array<Semaphore, FramesInFlight> frameEndSemaphores;
    vk::PipelineStageFlags waitStage = vk::PipelineStageFlagBits::eColorAttachmentOutput;

  protected:
    Renderer* m_renderer = nullptr;
};
} // namespace hv
