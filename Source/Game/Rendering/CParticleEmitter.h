#pragma once
// A particle emitter: a ring of particle slots in one ParticleData block,
// aged every frame, refilled at a fixed rate from a template, and handed to
// two game callbacks that move, colour and texture the particles.
//
// The ring. New particles are written at `head`, which then moves down by one
// (from 0 to capacity - 1). The live range runs upward from head + 1 to `tail`
// inclusive, wrapping past the end (then it is two parts: head + 1 to the end,
// 0 to tail). It is empty when head equals tail and slot head is not live, and
// full when head equals tail and slot head is live. Ageing walks the range,
// passes every slot that is still live to onUpdate and moves tail to the last
// of them; a slot whose lifetime ran out while an older one lives stays inside
// the range but gets size 0, so it is not drawn.
//
// The emitter holds its block from construction to destruction; moving it
// hands the block over. A callback left empty is not called.

#include "Game/Rendering/ParticleData.h"

#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <vector>

namespace vk
{
class CommandBuffer;
}
namespace X
{
class Space;
struct Entity;
} // namespace X

struct ParticleArchetype
{
    ParticleArchetype(float particleLifetime, float rate) : lifetime(particleLifetime), spawnRate(rate) {}

    glm::vec4 position{0.0f};
    glm::vec2 size{20.0f, 20.0f};
    glm::vec4 colour{1.0f};
    float lifetime;
    glm::vec2 velocity{0.0f};
    std::vector<int32_t> textures;
    float spawnRate;
    int32_t capacity = 1000;
    float scale = 1.0f;
};

struct CParticleEmitter
{
    struct Info
    {
        glm::vec2 position{0.0f};
        float layer = 0.0f;
        float rotation = 0.0f;
    };

    using SpawnCallback = std::function<void(const int* slots, int count, ParticleData&, ParticleArchetype&, Info&)>;
    using UpdateCallback =
        std::function<void(const int* slots, int count, ParticleData&, ParticleArchetype&, Info&, float dt)>;

    // Takes a block from the program's pool. The pool is asked before the
    // component exists, so Add refuses cleanly when all blocks are held.
    CParticleEmitter(ParticleData& block, float lifetime, int spawnRate, SpawnCallback spawn, UpdateCallback update);
    CParticleEmitter(CParticleEmitter&& other) noexcept;
    CParticleEmitter& operator=(CParticleEmitter&&) = delete;
    CParticleEmitter(const CParticleEmitter&) = delete;
    ~CParticleEmitter();

    // Adds an emitter to the entity with a block from ParticleDataPool::instance.
    // Throws std::runtime_error (and adds nothing) when there is no pool or
    // every block is held.
    static CParticleEmitter& Add(X::Space& space, X::Entity entity, float lifetime, int spawnRate, SpawnCallback spawn,
                                 UpdateCallback update);

    void Update(float dt, Info info);
    // One indexed draw per part of the live range, the upper part first.
    void Draw(vk::CommandBuffer commandBuffer, uint32_t indexCount) const;
    bool IsFull() const;

    // A part of the live range: first slot and slot count.
    struct Range
    {
        int32_t first = 0;
        int32_t count = 0;
        friend bool operator==(const Range&, const Range&) = default;
    };
    // The parts Draw draws (one of count 0 at the range's first slot when empty).
    int LiveRanges(Range (&ranges)[2]) const;

    bool paused = false;
    ParticleData* data = nullptr;
    ParticleArchetype archetype;
    SpawnCallback onSpawn;
    UpdateCallback onUpdate;
    int32_t head = 0;
    int32_t tail = 0;
    std::vector<int32_t> aliveIndices;
    std::vector<int32_t> spawnedIndices;
    float spawnAccumulator = 0.0f;

  private:
    bool IsEmpty() const;
    int32_t FirstOfRange() const { return head + 1 == archetype.capacity ? 0 : head + 1; }
};
