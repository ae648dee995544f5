#pragma once
// The per-particle arrays of one emitter, and the pool of 50 blocks the
// emitters take them from.
//
// A block holds five arrays of 10000 elements that the particle shaders read
// as instance attributes (position, size, colour, texture index) or that the
// emitter ages (lifetime), each in the persistently mapped staging memory of
// an hv::InstancedBuffer, plus a CPU-only velocity array for the callbacks. A
// particle is a slot index into all six. A pool made without a device keeps
// the five arrays in host memory instead, for the simulation alone.
//
// Every array starts zeroed, and a block's lifetimes (and sizes) are zeroed
// again whenever an emitter takes it, so an emitter never starts with the
// particles of the block's previous holder. The pool refuses a 51st emitter
// with std::runtime_error.

#include "Engine/Source/Renderer/Pipeline.h"

#include <array>
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <set>
#include <vector>

namespace hv
{
class Device;
}

struct ParticleData
{
    static constexpr size_t kSlots = 10000;

    ParticleData();
    ParticleData(const ParticleData&) = delete;
    ParticleData& operator=(const ParticleData&) = delete;

    // The five instance buffers on the device, zeroed, and the arrays pointed at them.
    void CreateBuffers(hv::Device& device);
    // The arrays in zeroed host memory (no device).
    void CreateHostArrays();
    // Lifetimes and sizes back to zero: no slot is live, none would draw.
    void ClearParticles();

    // Bytes copied to the device per array per frame.
    static constexpr vk::DeviceSize kPositionBytes = sizeof(glm::vec4) * kSlots;
    static constexpr vk::DeviceSize kSizeBytes = sizeof(glm::vec2) * kSlots;
    static constexpr vk::DeviceSize kColourBytes = sizeof(glm::vec4) * kSlots;
    static constexpr vk::DeviceSize kLifetimeBytes = sizeof(float) * kSlots;
    static constexpr vk::DeviceSize kTextureIndexBytes = sizeof(int32_t) * kSlots;

    hv::InstancedBuffer<int32_t> textureIndexBuffer;
    hv::InstancedBuffer<float> lifetimeBuffer;
    hv::InstancedBuffer<glm::vec4> colourBuffer;
    hv::InstancedBuffer<glm::vec2> sizeBuffer;
    hv::InstancedBuffer<glm::vec4> positionBuffer;

    // The arrays the simulation and the callbacks work on.
    int32_t* textureIndex = nullptr;
    float* lifetime = nullptr;
    glm::vec4* colour = nullptr;
    glm::vec2* size = nullptr;
    glm::vec4* position = nullptr;
    std::vector<glm::vec2> velocity;

    bool HasBuffers() const { return m_hasBuffers; }

  private:
    void PointAtBuffers();

    bool m_hasBuffers = false;
    std::unique_ptr<std::byte[]> m_host;
};

class ParticleDataPool
{
  public:
    static constexpr size_t kBlocks = 50;

    // With a device the blocks get their GPU buffers; without, host arrays.
    explicit ParticleDataPool(hv::Device* device);
    ParticleDataPool(const ParticleDataPool&) = delete;
    ParticleDataPool& operator=(const ParticleDataPool&) = delete;

    // The lowest-addressed free block, cleared. Throws std::runtime_error when all are held.
    ParticleData& Acquire();
    // Back into the free set (nothing when it is there already).
    void Release(ParticleData& block);

    size_t FreeCount() const { return m_free.size(); }
    ParticleData& Block(size_t i) { return m_blocks[i]; }

    // The program's pool, set by the rendering context (and by tests).
    static inline ParticleDataPool* instance = nullptr;

  private:
    std::array<ParticleData, kBlocks> m_blocks;
    std::set<ParticleData*> m_free;
};
