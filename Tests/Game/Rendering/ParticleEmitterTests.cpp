// The emitter's ring, spawning and pool, on a pool without a device.
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/Renderer/Descriptors.h"
#include "Game/Rendering/CParticleEmitter.h"
#include "Game/Rendering/CTextureRender.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <vector>

namespace
{
// Drives emitters frame by frame through Update and checks the ring of 1000 slots each one keeps
// in a block borrowed from a shared pool. Spawning writes the slot at head and steps head
// downwards, wrapping from 0 to 999, so the live slots run from head + 1 up to tail, newest to
// oldest. The fixture publishes its pool through ParticleDataPool::instance before a test adds an
// emitter, and the emitters' callbacks copy the slots they are given into the fixture. The later
// tests cover the pool by itself and the vertex inputs of the particle shader.
class ParticleEmitterTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        pool = std::make_unique<ParticleDataPool>(nullptr);
        ParticleDataPool::instance = pool.get();
    }
    void TearDown() override
    {
        // The emitters go first, while the pool they return their blocks to is still alive and
        // published.
        space.reset();
        ParticleDataPool::instance = nullptr;
    }

    // An emitter as a component, with callbacks that record what they were given.
    CParticleEmitter& MakeEmitter(float lifetime, int rate)
    {
        const X::Entity entity = space->CreateEntity();
        return CParticleEmitter::Add(
            *space, entity, lifetime, rate,
            [this](const int* slots, int count, ParticleData&, ParticleArchetype&, CParticleEmitter::Info&)
            { spawned.assign(slots, slots + count); },
            [this](const int* slots, int count, ParticleData&, ParticleArchetype&, CParticleEmitter::Info&, float)
            { updated.assign(slots, slots + count); });
    }

    static std::vector<CParticleEmitter::Range> Ranges(const CParticleEmitter& emitter)
    {
        // Two entries are enough: the live slots are contiguous on the ring, so they can be cut
        // only once, where slot 999 meets slot 0.
        CParticleEmitter::Range ranges[2];
        const int count = emitter.LiveRanges(ranges);
        return std::vector<CParticleEmitter::Range>(ranges, ranges + count);
    }

    std::unique_ptr<ParticleDataPool> pool;
    // Declared after the pool, so it is also destroyed before it.
    std::unique_ptr<X::Space> space = std::make_unique<X::Space>();
    std::vector<int> spawned;
    std::vector<int> updated;
};

TEST_F(ParticleEmitterTest, FirstSpawnWritesSlotZeroAndIsDrawnAsOneInstance)
{
    CParticleEmitter& emitter = MakeEmitter(2.0f, 60);
    // 60 per second over 1/60 s owes exactly one particle.
    emitter.Update(1.0f / 60.0f, {});
    EXPECT_EQ(spawned, std::vector<int>{0});
    EXPECT_EQ(emitter.head, 999);
    // The new particle still has its full lifetime: the update that spawns it does not age it.
    EXPECT_EQ(emitter.data->lifetime[0], 2.0f);
    EXPECT_EQ(emitter.data->size[0], glm::vec2(20.0f, 20.0f));
    EXPECT_EQ(Ranges(emitter), (std::vector<CParticleEmitter::Range>{{0, 1}}));
}

TEST_F(ParticleEmitterTest, OwedSpawnsCarryTheirFraction)
{
    CParticleEmitter& emitter = MakeEmitter(5.0f, 100);
    // 1.67 owed per frame: one particle, then two (3.33 owed in all).
    const std::vector<size_t> expected = {1, 2};
    for (size_t frame = 0; frame < expected.size(); ++frame)
    {
        // Cleared so that a frame without spawns could not pass on the previous frame's slots.
        spawned.clear();
        emitter.Update(1.0f / 60.0f, {});
        EXPECT_EQ(spawned.size(), expected[frame]) << "frame " << frame;
    }
}

TEST_F(ParticleEmitterTest, OwedSpawnsAreCappedAtCapacityAndStopWhenFull)
{
    CParticleEmitter& emitter = MakeEmitter(100.0f, 5000);
    // One second at 5000 per second owes five times what the ring holds. The lifetime of 100 s
    // keeps any slot from running out during the test.
    emitter.Update(1.0f, {});
    EXPECT_EQ(spawned.size(), 1000u);
    EXPECT_TRUE(emitter.IsFull());
    // The 4000 spawns beyond the capacity are dropped, not carried into later frames.
    EXPECT_EQ(emitter.spawnAccumulator, 0.0f);
    // The last spawn wrote slot 1 and brought head back to 0: every slot, from 1 round to 0.
    EXPECT_EQ(Ranges(emitter), (std::vector<CParticleEmitter::Range>{{1, 999}, {0, 1}}));

    // A full ring keeps what it owes.
    spawned.clear();
    // 0.01 s at 5000 per second owes 50, which stay in the accumulator because no slot is free.
    emitter.Update(0.01f, {});
    EXPECT_TRUE(spawned.empty());
    EXPECT_EQ(updated.size(), 1000u);
    EXPECT_FLOAT_EQ(emitter.spawnAccumulator, 50.0f);
}

TEST_F(ParticleEmitterTest, ASplitLiveRangeIsDrawnAsTwoRanges)
{
    // A rate of 0 leaves head where the test puts it, so the ring's state can be written by hand.
    CParticleEmitter& emitter = MakeEmitter(1.0f, 0);
    // 250 live slots from 900 up to 149, wrapping past the end.
    emitter.head = 899;
    emitter.tail = 149;
    for (int slot = 900; slot < 1000; ++slot)
        emitter.data->lifetime[slot] = 1.0f;
    for (int slot = 0; slot < 150; ++slot)
        emitter.data->lifetime[slot] = 1.0f;
    EXPECT_EQ(Ranges(emitter), (std::vector<CParticleEmitter::Range>{{900, 100}, {0, 150}}));
    emitter.Update(0.5f, {});
    // The callback overwrites its record, so a count of 250 means that both ranges, 100 and 150
    // slots, arrived in a single call. The order is that of the ring, from head + 1 to tail.
    EXPECT_EQ(updated.size(), 250u);
    EXPECT_EQ(updated.front(), 900);
    EXPECT_EQ(updated.back(), 149);
}

TEST_F(ParticleEmitterTest, AParticleThatRanOutIsNotUpdatedAndNotDrawn)
{
    CParticleEmitter& emitter = MakeEmitter(1.0f, 0);
    // Slots 5 (older, long-lived), 4 (runs out now) and 3 (young).
    emitter.head = 2;
    emitter.tail = 5;
    for (int slot : {3, 4, 5})
    {
        // With a step of 0.5 s, slot 4 falls from 0.1 below zero while its neighbours keep 4.5 s.
        emitter.data->lifetime[slot] = slot == 4 ? 0.1f : 5.0f;
        emitter.data->size[slot] = {8.0f, 8.0f};
    }
    emitter.Update(0.5f, {});
    EXPECT_EQ(updated, (std::vector<int>{3, 5}));
    // The size of zero is what hides the dead particle, since its slot is still part of the range
    // drawn below. Slot 5 at the tail is older and alive, so the range cannot yet shrink past slot
    // 4.
    EXPECT_EQ(emitter.data->size[4], glm::vec2(0.0f));
    EXPECT_EQ(emitter.data->size[3], glm::vec2(8.0f));
    // Still inside the range until it is trimmed past it.
    EXPECT_EQ(Ranges(emitter), (std::vector<CParticleEmitter::Range>{{3, 3}}));
}

TEST_F(ParticleEmitterTest, APausedEmitterNeitherAgesNorSpawns)
{
    CParticleEmitter& emitter = MakeEmitter(1.0f, 60);
    emitter.Update(1.0f / 60.0f, {});
    emitter.paused = true;
    spawned.clear();
    // Unpaused, this step would owe 30 particles and take half of the first one's lifetime.
    emitter.Update(0.5f, {});
    EXPECT_TRUE(spawned.empty());
    EXPECT_EQ(emitter.data->lifetime[0], 1.0f);
}

TEST_F(ParticleEmitterTest, AnEmitterWithoutCallbacksRuns)
{
    const X::Entity entity = space->CreateEntity();
    CParticleEmitter& emitter = CParticleEmitter::Add(*space, entity, 1.0f, 120, {}, {});
    emitter.Update(1.0f / 60.0f, {});
    EXPECT_NO_THROW(emitter.Update(1.0f / 60.0f, {}));
    // Two updates at 120 per second spawn two particles each, into slots 0, 999, 998 and 997,
    // which leaves head at 996.
    EXPECT_EQ(emitter.head, 996);
}

TEST_F(ParticleEmitterTest, BlocksComeLowestAddressFirstAndReturnWhenTheEmitterGoes)
{
    const X::Entity first = space->CreateEntity();
    CParticleEmitter::Add(*space, first, 1.0f, 10, {}, {});
    // Looked up through the space each time instead of through a kept reference, because adding
    // components can move the emitter.
    EXPECT_EQ(space->GetComponent<CParticleEmitter>(first).data, &pool->Block(0));
    const X::Entity second = space->CreateEntity();
    CParticleEmitter::Add(*space, second, 1.0f, 10, {}, {});
    // Adding another component moves the emitter; the block moves with it.
    space->AddComponent<CTextureRender>(first);
    EXPECT_EQ(space->GetComponent<CParticleEmitter>(first).data, &pool->Block(0));
    EXPECT_EQ(space->GetComponent<CParticleEmitter>(second).data, &pool->Block(1));
    EXPECT_EQ(pool->FreeCount(), 48u);

    space->DestroyEntity(first);
    // The count is checked only after this call, which carries out the destruction requested
    // above.
    space->DestroyPendingEntities();
    EXPECT_EQ(pool->FreeCount(), 49u);
    const X::Entity third = space->CreateEntity();
    CParticleEmitter::Add(*space, third, 1.0f, 10, {}, {});
    // Block 0 is taken again although blocks 2 to 49 are free as well: the lowest free block wins,
    // not the next unused one.
    EXPECT_EQ(space->GetComponent<CParticleEmitter>(third).data, &pool->Block(0));
}

TEST_F(ParticleEmitterTest, ATakenBlockStartsWithoutThePreviousHoldersParticles)
{
    {
        // The inner scope ends this reference before the space that owns the emitter is replaced.
        CParticleEmitter& emitter = MakeEmitter(100.0f, 5000);
        emitter.Update(1.0f, {});
        ASSERT_TRUE(emitter.IsFull());
    }
    space = std::make_unique<X::Space>(); // the emitter goes, its block returns
    ASSERT_EQ(pool->FreeCount(), 50u);
    CParticleEmitter& next = MakeEmitter(1.0f, 60);
    // The same block as before, so the checks below really run on memory that held 1000 live
    // particles.
    EXPECT_EQ(next.data, &pool->Block(0));
    EXPECT_FALSE(next.IsFull());
    next.Update(1.0f / 60.0f, {});
    EXPECT_EQ(spawned, std::vector<int>{0});
}

TEST_F(ParticleEmitterTest, AFiftyFirstEmitterIsRefusedAndNothingIsCorrupted)
{
    std::vector<X::Entity> entities;
    for (int i = 0; i < 50; ++i)
    {
        entities.push_back(space->CreateEntity());
        CParticleEmitter::Add(*space, entities.back(), 1.0f, 10, {}, {});
    }
    const X::Entity refused = space->CreateEntity();
    // Gives the refused entity a component of its own, to show that the failed Add leaves the
    // others in place.
    space->AddComponent<CTextureRender>(refused);
    try
    {
        CParticleEmitter::Add(*space, refused, 1.0f, 10, {}, {});
        FAIL() << "a 51st emitter was made";
    }
    catch (const std::runtime_error& error)
    {
        // Matches only part of the message, so its remaining wording may change.
        EXPECT_NE(std::string(error.what()).find("50 particle blocks"), std::string::npos) << error.what();
    }
    EXPECT_FALSE(space->HasComponent<CParticleEmitter>(refused));
    EXPECT_TRUE(space->HasComponent<CTextureRender>(refused));
    // Block i still belongs to emitter i: the refusal neither moved nor took back a block.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(space->GetComponent<CParticleEmitter>(entities[static_cast<size_t>(i)]).data,
                  &pool->Block(static_cast<size_t>(i)));
    EXPECT_EQ(pool->FreeCount(), 0u);
}

TEST(ParticlePoolTest, ThereIsNoEmitterWithoutAPool)
{
    // Cleared explicitly, since this test does not use the fixture and Add reads the pool from
    // this static pointer.
    ParticleDataPool::instance = nullptr;
    X::Space space;
    const X::Entity entity = space.CreateEntity();
    EXPECT_THROW(CParticleEmitter::Add(space, entity, 1.0f, 10, {}, {}), std::runtime_error);
    EXPECT_FALSE(space.HasComponent<CParticleEmitter>(entity));
}

TEST(ParticlePoolTest, ArraysStartZeroed)
{
    ParticleDataPool pool(nullptr);
    // Samples the corners: the first and last block, and the first and last slot in each.
    for (size_t b : {size_t{0}, ParticleDataPool::kBlocks - 1})
        for (size_t slot : {size_t{0}, ParticleData::kSlots - 1})
        {
            EXPECT_EQ(pool.Block(b).lifetime[slot], 0.0f);
            EXPECT_EQ(pool.Block(b).textureIndex[slot], 0);
            EXPECT_EQ(pool.Block(b).position[slot], glm::vec4(0.0f));
        }
}
// The particle pass binds position, size, colour and texture index at
// instance bindings 1 to 4 with strides 16, 8, 16 and 4: the shipped vertex
// shader's instance inputs must come out of reflection in that order.
TEST(ParticleShaderTest, InstanceInputsTakeBindingsOneToFourInTheirOrder)
{
    const std::filesystem::path dir = TestSupport::SourceDir() / "Assets/Shaders/ForwardInstanced";
    const hv::ReflectedPipeline pipeline = hv::ReflectPipelineShaders(
        {(dir / "ForwardInstanced.vert.spv").string(), (dir / "ForwardInstanced.frag.spv").string()});
    struct Expected
    {
        uint32_t binding;
        vk::Format format;
    };
    // In the order reflection lists them. The first two inputs share binding 0, the per-vertex
    // data; the other four are the instance inputs, one to a binding.
    const std::vector<Expected> expected = {{0, vk::Format::eR32G32B32Sfloat},    {0, vk::Format::eR32G32Sfloat},
                                            {1, vk::Format::eR32G32B32A32Sfloat}, {2, vk::Format::eR32G32Sfloat},
                                            {3, vk::Format::eR32G32B32A32Sfloat}, {4, vk::Format::eR32Sint}};
    // Fatal on a mismatch, because the loop indexes both lists by the expected size.
    ASSERT_EQ(pipeline.vertexAttributes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(pipeline.vertexAttributes[i].binding, expected[i].binding) << "input " << i;
        EXPECT_EQ(pipeline.vertexAttributes[i].format, expected[i].format) << "input " << i;
        // Only the second input follows another in its binding: it starts after three 4-byte
        // floats, at byte 12.
        EXPECT_EQ(pipeline.vertexAttributes[i].offset, i == 1 ? 12u : 0u) << "input " << i;
    }
}
} // namespace
