/*
 * Feeds hand-made memory type tables to the allocator's type search, so its choices are checked
 * without a GPU. A search takes the table, a bit mask of permitted types and the request, and
 * gives a type index or nothing.
 */
#include "Engine/Source/Renderer/MemoryAllocator.h"

#include <gtest/gtest.h>

namespace
{
using hv::AllocationCreateInfo;
using hv::MemoryAllocator;
using hv::MemoryUsage;
using P = vk::MemoryPropertyFlagBits;

// The position in the list becomes the type index that the tests expect back; every type is put in
// heap 0.
vk::PhysicalDeviceMemoryProperties Types(std::initializer_list<vk::MemoryPropertyFlags> flags)
{
    vk::PhysicalDeviceMemoryProperties properties;
    for (vk::MemoryPropertyFlags f : flags)
        properties.memoryTypes[properties.memoryTypeCount++] = vk::MemoryType(f, 0);
    return properties;
}

// A discrete-GPU-like layout: device-local only, host-visible only (not
// coherent), host-visible coherent, host-visible coherent cached.
const vk::PhysicalDeviceMemoryProperties kDiscrete =
    Types({P::eDeviceLocal, P::eHostVisible, P::eHostVisible | P::eHostCoherent,
           P::eHostVisible | P::eHostCoherent | P::eHostCached});

TEST(MemoryTypeChoice, GpuOnlyPrefersDeviceLocal)
{
    EXPECT_EQ(MemoryAllocator::FindMemoryType(kDiscrete, 0xF, {0, MemoryUsage::GpuOnly}), 0u);
}

TEST(MemoryTypeChoice, CpuWrittenMemoryIsAlwaysHostCoherent)
{
    // Type 1 is host-visible but not coherent: nothing flushes, so it never serves.
    EXPECT_EQ(MemoryAllocator::FindMemoryType(kDiscrete, 0xF, {0, MemoryUsage::CpuOnly}), 2u);
    // Mask 0x2 leaves just type 1, so the search finds nothing rather than settling for
    // non-coherent memory.
    EXPECT_EQ(MemoryAllocator::FindMemoryType(kDiscrete, 0x2, {0, MemoryUsage::CpuOnly}), std::nullopt);
    // The mapped flag brings the same demand to a GPU-only request: 0x3 leaves types 0 and 1,
    // neither coherent. With all four permitted, it takes type 2 over device-local type 0.
    EXPECT_EQ(MemoryAllocator::FindMemoryType(kDiscrete, 0x3, {hv::AllocationCreateMapped, MemoryUsage::GpuOnly}),
              std::nullopt);
    EXPECT_EQ(MemoryAllocator::FindMemoryType(kDiscrete, 0xF, {hv::AllocationCreateMapped, MemoryUsage::GpuOnly}), 2u);
}

TEST(MemoryTypeChoice, ReadBackPrefersCachedMemory)
{
    // Type 2 would also do and comes earlier, but cached type 3 wins.
    EXPECT_EQ(MemoryAllocator::FindMemoryType(kDiscrete, 0xF, {0, MemoryUsage::GpuToCpu}), 3u);
}

TEST(MemoryTypeChoice, OnlyTypesTheResourceAcceptsAreConsidered)
{
    // Mask 0x4 permits type 2 alone, which is not device-local: for GPU-only memory that property
    // is a preference, not a condition.
    EXPECT_EQ(MemoryAllocator::FindMemoryType(kDiscrete, 0x4, {0, MemoryUsage::GpuOnly}), 2u);
    EXPECT_EQ(MemoryAllocator::FindMemoryType(kDiscrete, 0x0, {0, MemoryUsage::GpuOnly}), std::nullopt);
}

TEST(MemoryTypeChoice, UnifiedMemoryServesEveryUsage)
{
    // What a CPU driver reports: one type that is everything at once.
    const auto unified = Types({P::eDeviceLocal | P::eHostVisible | P::eHostCoherent | P::eHostCached});
    for (MemoryUsage usage : {MemoryUsage::GpuOnly, MemoryUsage::CpuOnly, MemoryUsage::CpuToGpu, MemoryUsage::GpuToCpu})
        EXPECT_EQ(MemoryAllocator::FindMemoryType(unified, 0x1, {0, usage}), 0u);
}
} // namespace
