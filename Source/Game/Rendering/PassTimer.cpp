/*
 * Brackets each pass's submission with two prerecorded command buffers that write GPU timestamps,
 * then turns the tick differences into milliseconds. Create builds the query pool and the buffers,
 * Wrap hands out the list to submit, and Read fetches the results. Pass p owns indices 2p and 2p +
 * 1 in the pool, in m_stamps and in m_results alike. Wrap needs a finished Create, and Destroy
 * needs the device and its command pool still alive.
 */
#include "Game/Rendering/PassTimer.h"

#include "Engine/Source/Renderer/CommandPool.h"
#include "Engine/Source/Renderer/Device.h"
#include "Engine/Source/Renderer/PhysicalDevice.h"

#include <stdexcept>

namespace Rendering
{
PassTimer::~PassTimer()
{
    Destroy();
}

void PassTimer::Create(hv::Device& device, size_t passCount)
{
    Destroy();
    const vk::PhysicalDeviceProperties& properties = device.GetPhysicalDevice().properties;
    if (!properties.limits.timestampComputeAndGraphics)
        throw std::runtime_error("PassTimer: the device writes no timestamps on its graphics queue");
    // Set before anything is allocated, so Destroy can release what exists if a later call throws.
    m_device = &device;
    m_periodNanoseconds = properties.limits.timestampPeriod;
    const uint32_t queries = static_cast<uint32_t>(2 * passCount);
    m_pool = device.Get().createQueryPool(vk::QueryPoolCreateInfo({}, vk::QueryType::eTimestamp, queries));
    m_stamps = device.Get().allocateCommandBuffers(
        vk::CommandBufferAllocateInfo(device.GetCommandPool().Get(), vk::CommandBufferLevel::ePrimary, queries));
    for (uint32_t query = 0; query < queries; ++query)
    {
        const vk::CommandBuffer cmd = m_stamps[query];
        // No one-time flag, because the same buffer is submitted again every frame. It must not
        // still be pending when it is resubmitted.
        cmd.begin(vk::CommandBufferBeginInfo());
        const bool begin = query % 2 == 0;
        // A query must be reset before it is written again, so the begin buffer resets its pair:
        // for pass 1, query 2 resets queries 2 and 3.
        if (begin)
            cmd.resetQueryPool(m_pool, query, 2);
        cmd.writeTimestamp(begin ? vk::PipelineStageFlagBits::eTopOfPipe : vk::PipelineStageFlagBits::eBottomOfPipe,
                           m_pool, query);
        cmd.end();
    }
    m_wrapped.assign(passCount, {});
    m_results.assign(queries, 0);
    m_submitted = false;
}

void PassTimer::Destroy() noexcept
{
    if (m_device == nullptr)
        return;
    // waitIdle can throw, and an exception leaving a noexcept function would end the program.
    try
    {
        // Buffers and queries may not be freed while the GPU still uses them.
        m_device->Get().waitIdle();
        if (!m_stamps.empty())
            m_device->Get().freeCommandBuffers(m_device->GetCommandPool().Get(), m_stamps);
        m_device->Get().destroyQueryPool(m_pool);
    }
    catch (...)
    {
    }
    m_stamps.clear();
    m_wrapped.clear();
    m_pool = nullptr;
    m_device = nullptr;
    m_submitted = false;
}

std::span<const vk::CommandBuffer> PassTimer::Wrap(size_t pass, const vk::CommandBuffer* commands)
{
    // Each pass has its own array, so spans of different passes stay valid together until Create
    // or Destroy. A pass index out of range throws.
    std::array<vk::CommandBuffer, 3>& wrapped = m_wrapped.at(pass);
    size_t count = 0;
    wrapped[count++] = m_stamps[2 * pass];
    if (commands != nullptr)
        wrapped[count++] = *commands;
    wrapped[count++] = m_stamps[2 * pass + 1];
    m_submitted = true;
    return {wrapped.data(), count};
}

bool PassTimer::Read(std::vector<double>& milliseconds)
{
    if (!m_submitted)
        return false;
    // Without the wait flag an unfinished query gives eNotReady, which is returned rather than
    // thrown, and the whole read then reports false.
    const vk::Result result = m_device->Get().getQueryPoolResults(m_pool, 0, static_cast<uint32_t>(m_results.size()),
                                                                  m_results.size() * sizeof(uint64_t), m_results.data(),
                                                                  sizeof(uint64_t), vk::QueryResultFlagBits::e64);
    if (result != vk::Result::eSuccess)
        return false;
    milliseconds.resize(m_wrapped.size());
    // 50000 ticks at 40 ns each are 2,000,000 ns, which gives 2 ms.
    for (size_t pass = 0; pass < m_wrapped.size(); ++pass)
        milliseconds[pass] = double(m_results[2 * pass + 1] - m_results[2 * pass]) * m_periodNanoseconds / 1.0e6;
    return true;
}
} // namespace Rendering
