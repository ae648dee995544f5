/*
 * Runs a particle emitter over a pooled block of per-particle arrays used as a ring. A new
 * particle is written at head, which then steps down, so the slots in use run upwards from the one
 * after head, newest first, to tail. Update ages that range, hands the survivors to onUpdate, then
 * spawns what the rate has earned and passes the new slots to onSpawn. Draw issues the same range
 * as instances. Add takes the block from the pool and the destructor gives it back.
 */
#include "Game/Rendering/CParticleEmitter.h"

#include "Engine/Source/ECS/Space.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vulkan/vulkan.hpp>

// Both index vectors are sized from archetype.capacity, so archetype must stay declared before
// them in the class.
CParticleEmitter::CParticleEmitter(ParticleData& block, float lifetime, int spawnRate, SpawnCallback spawn,
                                   UpdateCallback update)
    : data(&block), archetype(lifetime, static_cast<float>(spawnRate)), onSpawn(std::move(spawn)),
      onUpdate(std::move(update)), aliveIndices(static_cast<size_t>(archetype.capacity), 0),
      spawnedIndices(static_cast<size_t>(archetype.capacity), 0)
{
}

// Nulling other.data leaves the block with one owner, so the moved-from emitter's destructor
// releases nothing.
CParticleEmitter::CParticleEmitter(CParticleEmitter&& other) noexcept
    : paused(other.paused), data(std::exchange(other.data, nullptr)), archetype(std::move(other.archetype)),
      onSpawn(std::move(other.onSpawn)), onUpdate(std::move(other.onUpdate)), head(other.head), tail(other.tail),
      aliveIndices(std::move(other.aliveIndices)), spawnedIndices(std::move(other.spawnedIndices)),
      spawnAccumulator(other.spawnAccumulator)
{
}

CParticleEmitter::~CParticleEmitter()
{
    if (data && ParticleDataPool::instance)
        ParticleDataPool::instance->Release(*data);
}

CParticleEmitter& CParticleEmitter::Add(X::Space& space, X::Entity entity, float lifetime, int spawnRate,
                                        SpawnCallback spawn, UpdateCallback update)
{
    if (!ParticleDataPool::instance)
        throw std::runtime_error("Particle emitter refused: the particle pool does not exist yet "
                                 "(the game rendering context makes it)");
    ParticleData& block = ParticleDataPool::instance->Acquire();
    try
    {
        return space.AddComponent<CParticleEmitter>(entity, block, lifetime, spawnRate, std::move(spawn),
                                                    std::move(update));
    }
    catch (...)
    {
        // An emitter whose constructor throws never has its destructor run, so the block has to go
        // back here.
        ParticleDataPool::instance->Release(block);
        throw;
    }
}

bool CParticleEmitter::IsEmpty() const
{
    // head equals tail both with no particle and with every slot taken; the lifetime there tells
    // the two apart.
    return head == tail && !(data->lifetime[head] > 0.0f);
}

bool CParticleEmitter::IsFull() const
{
    return head == tail && data->lifetime[head] > 0.0f;
}

int CParticleEmitter::LiveRanges(Range (&ranges)[2]) const
{
    const int32_t first = FirstOfRange();
    if (IsEmpty())
    {
        ranges[0] = {first, 0};
        return 1;
    }
    if (IsFull())
    {
        // Every slot: from the one after head to the end, then up to head.
        if (first == 0)
        {
            ranges[0] = {0, archetype.capacity};
            return 1;
        }
        ranges[0] = {first, archetype.capacity - first};
        ranges[1] = {0, first};
        return 2;
    }
    if (first <= tail)
    {
        ranges[0] = {first, tail - first + 1};
        return 1;
    }
    // The range wraps: with capacity 8, head 5 and tail 2 it covers slots 6 to 7 and 0 to 2, given
    // as {6, 2} and {0, 3}.
    ranges[0] = {first, archetype.capacity - first};
    ranges[1] = {0, tail + 1};
    return 2;
}

void CParticleEmitter::Update(float dt, Info info)
{
    if (paused || !data)
        return;

    // Ageing, over the live range in order from its first slot.
    int aliveCount = 0;
    Range ranges[2];
    const int parts = LiveRanges(ranges);
    float* lifetime = data->lifetime;
    for (int part = 0; part < parts; ++part)
    {
        const int32_t end = ranges[part].first + ranges[part].count;
        for (int32_t slot = ranges[part].first; slot < end; ++slot)
        {
            if (!(lifetime[slot] > 0.0f))
                continue; // expired earlier, still inside the range
            lifetime[slot] -= dt;
            if (lifetime[slot] > 0.0f)
            {
                aliveIndices[static_cast<size_t>(aliveCount++)] = slot;
                // The last survivor in range order sets tail, which drops expired slots off the
                // old end; with no survivor tail stays put.
                tail = slot;
            }
            else
            {
                data->size[slot] = glm::vec2(0.0f); // a slot that just ran out draws nothing
            }
        }
    }
    if (aliveCount > 0 && onUpdate)
        onUpdate(aliveIndices.data(), aliveCount, *data, archetype, info, dt);

    // The fraction carries over: from 0, a rate of 100 and a dt of 0.016 earn 1.6, so one particle
    // spawns and 0.6 waits.
    spawnAccumulator += dt * archetype.spawnRate;
    // Limits the backlog to one block's worth, whether it comes from a long step or from spawns
    // held back by a full ring.
    if (static_cast<int64_t>(spawnAccumulator) >= archetype.capacity)
        spawnAccumulator = static_cast<float>(archetype.capacity);

    int spawnedCount = 0;
    while (spawnAccumulator >= 1.0f)
    {
        if (IsFull())
            break;
        const int32_t slot = head;
        data->position[slot] = archetype.position;
        data->size[slot] = archetype.size;
        data->colour[slot] = archetype.colour;
        data->lifetime[slot] = archetype.lifetime;
        data->velocity[static_cast<size_t>(slot)] = archetype.velocity;
        spawnAccumulator -= 1.0f;
        spawnedIndices[static_cast<size_t>(spawnedCount++)] = slot;
        head = head == 0 ? archetype.capacity - 1 : head - 1;
    }
    if (spawnedCount > 0 && onSpawn)
        onSpawn(spawnedIndices.data(), spawnedCount, *data, archetype, info);
}

void CParticleEmitter::Draw(vk::CommandBuffer commandBuffer, uint32_t indexCount) const
{
    Range ranges[2];
    const int parts = LiveRanges(ranges);
    // The slot number doubles as the instance index, through firstInstance, so a wrapped range
    // takes two draws.
    for (int part = 0; part < parts; ++part)
        commandBuffer.drawIndexed(indexCount, static_cast<uint32_t>(ranges[part].count), 0, 0,
                                  static_cast<uint32_t>(ranges[part].first));
}
