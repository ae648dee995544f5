/*
 * Holds a group of command buffers that share one pool and lifetime: allocating again, move
 * assignment and destruction all free the current group first.
 */
#include "Engine/Source/Renderer/CommandBufferVector.h"

#include "Engine/Source/Renderer/CommandPool.h"

namespace hv
{
CommandBufferVector& CommandBufferVector::operator=(CommandBufferVector&& other) noexcept
{
    if (this != &other)
    {
        // Must run before the base assignment, while the owner is still the pool these buffers
        // came from.
        Free();
        IOwned::operator=(std::move(other));
        m_buffers = std::move(other.m_buffers);
        other.m_buffers.clear();
    }
    return *this;
}

CommandBufferVector::~CommandBufferVector()
{
    Free();
}

void CommandBufferVector::Free() noexcept
{
    if (m_valid && m_owner && !m_buffers.empty())
        m_owner->GetOwner()->freeCommandBuffers(m_owner->Get(), m_buffers);
    m_buffers.clear();
    m_valid = false;
}

void CommandBufferVector::Allocate(const vk::CommandBufferAllocateInfo& info, CommandPool& pool)
{
    Free();
    Link(&pool);
    m_buffers.assign(info.commandBufferCount, nullptr);
    vk::CommandBufferAllocateInfo record = info;
    // The caller's pool field is overridden, so the buffers come from the same pool Free returns
    // them to.
    record.commandPool = pool.Get();
    if (record.commandBufferCount > 0)
        m_buffers = pool.GetOwner()->allocateCommandBuffers(record);
}
} // namespace hv
