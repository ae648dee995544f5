/*
 * Gives each particle block its memory, either mapped instance buffers or one zeroed host
 * allocation, and lends the blocks to emitters. The pool's constructor settles the kind of memory
 * once; from then on Acquire and Release move a block's address out of and into the free set.
 * Clearing happens on Acquire, so a released block keeps its old contents until it is taken again.
 */
#include "Game/Rendering/ParticleData.h"

#include <cstring>
#include <stdexcept>

namespace
{
template <typename T> void Zero(T* values, size_t count)
{
    std::memset(static_cast<void*>(values), 0, sizeof(T) * count);
}
} // namespace

ParticleData::ParticleData() : velocity(kSlots, glm::vec2(0.0f)) {}

void ParticleData::CreateBuffers(hv::Device& device)
{
    positionBuffer.Create(device);
    sizeBuffer.Create(device);
    colourBuffer.Create(device);
    lifetimeBuffer.Create(device);
    textureIndexBuffer.Create(device);
    m_hasBuffers = true;
    // The buffers must exist before their addresses are read, and the zeroing below writes through
    // those addresses.
    PointAtBuffers();
    // The staging memory comes uninitialised; the ring's emptiness test reads lifetimes.
    Zero(position, kSlots);
    Zero(size, kSlots);
    Zero(colour, kSlots);
    Zero(lifetime, kSlots);
    Zero(textureIndex, kSlots);
}

void ParticleData::PointAtBuffers()
{
    position = positionBuffer.Values();
    size = sizeBuffer.Values();
    colour = colourBuffer.Values();
    lifetime = lifetimeBuffer.Values();
    textureIndex = textureIndexBuffer.Values();
}

void ParticleData::CreateHostArrays()
{
    const size_t bytes = kPositionBytes + kSizeBytes + kColourBytes + kLifetimeBytes + kTextureIndexBytes;
    m_host = std::make_unique<std::byte[]>(bytes); // value-initialised: zeroed
    // The arrays follow in order of falling element size, so no padding is needed: position at
    // byte 0, colour at 160000, size at 320000, lifetime at 400000, texture index at 440000,
    // 480000 in all.
    std::byte* at = m_host.get();
    position = reinterpret_cast<glm::vec4*>(at);
    at += kPositionBytes;
    colour = reinterpret_cast<glm::vec4*>(at);
    at += kColourBytes;
    size = reinterpret_cast<glm::vec2*>(at);
    at += kSizeBytes;
    lifetime = reinterpret_cast<float*>(at);
    at += kLifetimeBytes;
    textureIndex = reinterpret_cast<int32_t*>(at);
}

void ParticleData::ClearParticles()
{
    // Position, colour, texture index and velocity keep the last holder's values.
    Zero(lifetime, kSlots);
    Zero(size, kSlots);
}

ParticleDataPool::ParticleDataPool(hv::Device* device)
{
    for (size_t i = kBlocks; i-- > 0;)
    {
        m_free.insert(&m_blocks[i]);
        if (device)
            m_blocks[i].CreateBuffers(*device);
        else
            m_blocks[i].CreateHostArrays();
    }
}

ParticleData& ParticleDataPool::Acquire()
{
    if (m_free.empty())
        throw std::runtime_error("Particle emitter refused: all " + std::to_string(kBlocks) +
                                 " particle blocks are held by live emitters");
    ParticleData* block = *m_free.begin();
    m_free.erase(m_free.begin());
    block->ClearParticles();
    return *block;
}

void ParticleDataPool::Release(ParticleData& block)
{
    m_free.insert(&block);
}
