/*
 * Tests the decisions made while choosing and opening a GPU, using made-up records instead of real
 * hardware. They follow the order of device setup: finding queue families, checking extensions,
 * picking a device, building the queue records and sizing the descriptor pool. The first and third
 * run from tables of named cases, where an empty optional stands for nothing found.
 */
#include "Engine/Source/Renderer/PhysicalDevice.h"
#include "Engine/Source/Renderer/Renderer.h"

#include <cstring>
#include <gtest/gtest.h>
#include <set>

namespace
{
using hv::PhysicalDevice;
using Type = vk::PhysicalDeviceType;
constexpr vk::QueueFlags G = vk::QueueFlagBits::eGraphics;
constexpr vk::QueueFlags C = vk::QueueFlagBits::eCompute;

// One search: the flags of the families in index order, which of them can present, and the
// expected outcome.
struct FamilyCase
{
    const char* name;
    std::vector<vk::QueueFlags> families;
    std::set<uint32_t> presenting;
    std::optional<uint32_t> graphics;
    std::optional<uint32_t> present;
    uint32_t queriedUpTo; // present support is asked for families 0 .. queriedUpTo - 1
};

class QueueFamilySearch : public testing::TestWithParam<FamilyCase>
{
};

TEST_P(QueueFamilySearch, FindsGraphicsAndPresentFamilies)
{
    const FamilyCase& c = GetParam();
    std::vector<vk::QueueFamilyProperties> families;
    for (vk::QueueFlags flags : c.families)
        families.push_back(vk::QueueFamilyProperties(flags, 1));
    // Holds the last family asked about plus one, and stays 0 if the callback is never called.
    // This makes visible where the search stopped.
    uint32_t asked = 0;
    hv::QueueFamilyIndices indices = PhysicalDevice::FindQueueFamilies(families,
                                                                       [&](uint32_t family)
                                                                       {
                                                                           asked = family + 1;
                                                                           return c.presenting.count(family) > 0;
                                                                       });
    EXPECT_EQ(indices.graphicsFamily, c.graphics);
    EXPECT_EQ(indices.presentFamily, c.present);
    // Tests whether the optionals hold a value, not the value itself, so family 0 counts as found.
    EXPECT_EQ(indices.IsComplete(), c.graphics && c.present);
    EXPECT_EQ(asked, c.queriedUpTo) << "the walk stops at the first family where both are known";
}

// In LaterPresentFamilyOverwrites, families 0 and 1 can present but not draw, so the present
// family becomes 0, then 1. Family 2 does both, giving 2 and 2 after three queries.
// StopsAtFirstCompletePair is settled at family 0 and never asks about the others.
INSTANTIATE_TEST_SUITE_P(Records, QueueFamilySearch,
                         testing::Values(FamilyCase{"OneFamilyDoesBoth", {G | C}, {0}, 0u, 0u, 1},
                                         FamilyCase{"SeparateFamilies", {G, C, C}, {2}, 0u, 2u, 3},
                                         // A later family overwrites an earlier one until both are known.
                                         FamilyCase{"LaterPresentFamilyOverwrites", {C, C, G}, {0, 1, 2}, 2u, 2u, 3},
                                         FamilyCase{"StopsAtFirstCompletePair", {G, G, G}, {0, 1, 2}, 0u, 0u, 1},
                                         FamilyCase{"NoPresentSupport", {G, C}, {}, 0u, std::nullopt, 2},
                                         FamilyCase{"NoGraphics", {C, C}, {1}, std::nullopt, 1u, 2},
                                         FamilyCase{"NoFamilies", {}, {}, std::nullopt, std::nullopt, 0}),
                         [](const testing::TestParamInfo<FamilyCase>& info) { return info.param.name; });

// Copies at most one character less than the array holds, so the zero-initialised last element
// still terminates a long name.
vk::ExtensionProperties Extension(const char* name)
{
    vk::ExtensionProperties properties;
    std::strncpy(properties.extensionName.data(), name, VK_MAX_EXTENSION_NAME_SIZE - 1);
    return properties;
}

TEST(DeviceExtensions, SwapchainIsRequired)
{
    std::vector<vk::ExtensionProperties> with = {Extension("VK_KHR_maintenance1"), Extension("VK_KHR_swapchain")};
    // The second name merely begins with the required one, so a prefix comparison would wrongly
    // accept this list.
    std::vector<vk::ExtensionProperties> without = {Extension("VK_KHR_maintenance1"),
                                                    Extension("VK_KHR_swapchain_mutable_format")};
    EXPECT_TRUE(PhysicalDevice::CheckExtensionSupport(with));
    EXPECT_FALSE(PhysicalDevice::CheckExtensionSupport(without));
    EXPECT_FALSE(PhysicalDevice::CheckExtensionSupport(std::vector<vk::ExtensionProperties>{}));
}

// The two vectors run in parallel: entry i of each describes device i, and the expected result is
// such an index.
struct ChoiceCase
{
    const char* name;
    std::vector<Type> types;
    std::vector<bool> suitable;
    std::optional<size_t> chosen;
};

class DeviceChoice : public testing::TestWithParam<ChoiceCase>
{
};

// Suitability is decided first and type second; between equal types the earlier device wins.
TEST_P(DeviceChoice, PrefersDiscreteThenIntegratedVirtualAndCpu)
{
    const ChoiceCase& c = GetParam();
    EXPECT_EQ(PhysicalDevice::ChooseIndex(c.types, c.suitable), c.chosen);
}

// The preferred device is often listed second, so simply taking the first suitable one would fail.
// UnsuitableDiscreteIsSkipped drops device 0 despite its better type and expects 1.
INSTANTIATE_TEST_SUITE_P(
    Records, DeviceChoice,
    testing::Values(ChoiceCase{"OnlyCpu", {Type::eCpu}, {true}, 0u},
                    ChoiceCase{"OnlyIntegrated", {Type::eIntegratedGpu}, {true}, 0u},
                    ChoiceCase{
                        "DiscreteBeatsEarlierIntegrated", {Type::eIntegratedGpu, Type::eDiscreteGpu}, {true, true}, 1u},
                    ChoiceCase{"FirstOfTwoDiscrete", {Type::eDiscreteGpu, Type::eDiscreteGpu}, {true, true}, 0u},
                    ChoiceCase{"UnsuitableDiscreteIsSkipped", {Type::eDiscreteGpu, Type::eCpu}, {false, true}, 1u},
                    ChoiceCase{"VirtualBeatsCpu", {Type::eCpu, Type::eVirtualGpu}, {true, true}, 1u},
                    ChoiceCase{"IntegratedBeatsVirtual", {Type::eVirtualGpu, Type::eIntegratedGpu}, {true, true}, 1u},
                    ChoiceCase{"OtherComesLast", {Type::eOther, Type::eCpu}, {true, true}, 1u},
                    ChoiceCase{"NoneSuitable", {Type::eDiscreteGpu, Type::eCpu}, {false, false}, std::nullopt},
                    ChoiceCase{"NoDevices", {}, {}, std::nullopt}),
    [](const testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });
} // namespace

namespace
{
TEST(DeviceQueues, OneRecordPerDistinctFamilyAscending)
{
    // Vulkan does not allow two queue records for the same family in one device, so equal graphics
    // and present families must collapse into one record.
    std::vector<vk::DeviceQueueCreateInfo> same = hv::Renderer::QueueCreateInfos({2u, 2u});
    ASSERT_EQ(same.size(), 1u);
    EXPECT_EQ(same[0].queueFamilyIndex, 2u);
    EXPECT_EQ(same[0].queueCount, 1u);
    // Reads the priority through the record's pointer after the call has returned, so the value
    // must outlive the function that built the record.
    EXPECT_EQ(same[0].pQueuePriorities[0], 1.0f);

    // The order follows the family number, not the role: graphics 3 and present 1 come back as 1,
    // then 3.
    std::vector<vk::DeviceQueueCreateInfo> split = hv::Renderer::QueueCreateInfos({3u, 1u});
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[0].queueFamilyIndex, 1u);
    EXPECT_EQ(split[1].queueFamilyIndex, 3u);

    // A missing present family raises an exception instead of producing a partial list.
    EXPECT_THROW(hv::Renderer::QueueCreateInfos({0u, std::nullopt}), std::bad_optional_access);
}
} // namespace

namespace
{
// Both limits grow with the image count: 3 x 100000 = 300000 sets, and 3 x 65536 = 196608
// descriptors of each type.
TEST(DescriptorPoolSize, ThreeImagesAllowThreeHundredThousandSetsAndEveryType)
{
    EXPECT_EQ(hv::Renderer::MaxDescriptorSets(3), 300000u);
    std::vector<vk::DescriptorPoolSize> sizes = hv::Renderer::DescriptorPoolSizes(3);
    ASSERT_EQ(sizes.size(), 11u);
    for (uint32_t type = 0; type < 11; ++type)
    {
        // Entry i must describe the descriptor type with enum value i, from 0 to 10.
        EXPECT_EQ(sizes[type].type, vk::DescriptorType(type));
        EXPECT_EQ(sizes[type].descriptorCount, 196608u);
    }
}
} // namespace
