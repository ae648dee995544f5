#pragma once
// GPU time of each pass of the game's chain, for measuring the frame; off in
// the shipped frame, where the chain submits exactly what the passes record.
//
// When on, every pass's submission becomes [begin, the pass's commands, end]:
// two small command buffers recorded once per pass that reset the pass's two
// queries and write a timestamp before and after it. The renderer waits for
// each frame's submission before the next frame, so the previous frame's
// results are always ready when Read is called; they are read without waiting.

#include "Engine/Source/Renderer/Owned.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>
#include <vulkan/vulkan.hpp>

namespace hv
{
class Device;
}

namespace Rendering
{
class PassTimer
{
  public:
    PassTimer() = default;
    PassTimer(const PassTimer&) = delete;
    PassTimer& operator=(const PassTimer&) = delete;
    ~PassTimer();

    // A query pair and a begin and end command buffer for each of passCount passes.
    void Create(hv::Device& device, size_t passCount);
    void Destroy() noexcept;
    bool IsCreated() const { return m_pool != vk::QueryPool{}; }

    // The command buffers the pass's submission runs: begin, the pass's own
    // (when it recorded one), end. Points into this object.
    std::span<const vk::CommandBuffer> Wrap(size_t pass, const vk::CommandBuffer* commands);

    // Milliseconds of each pass in the last frame submitted through Wrap;
    // false (and `milliseconds` untouched) when no frame has been timed yet.
    bool Read(std::vector<double>& milliseconds);

  private:
    hv::Device* m_device = nullptr;
    vk::QueryPool m_pool;
    std::vector<vk::CommandBuffer> m_stamps; // begin and end of each pass
    std::vector<std::array<vk::CommandBuffer, 3>> m_wrapped;
    std::vector<uint64_t> m_results;
    double m_periodNanoseconds = 1.0;
    bool m_submitted = false;
};
} // namespace Rendering
