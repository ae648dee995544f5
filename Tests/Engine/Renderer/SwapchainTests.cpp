/*
 * Checks the rules by which Swapchain picks its surface format, extent and image count. The
 * choosing functions are static and take plain Vulkan structs, so the tests feed them made-up
 * surface data and need no window, device or driver. Formats are checked by a table of cases, and
 * the other two through capabilities built by one helper.
 */
#include "Engine/Source/Renderer/Swapchain.h"
#include "Engine/Source/Renderer/Window.h"

#include <gtest/gtest.h>

namespace
{
using hv::Swapchain;
using F = vk::Format;
using Space = vk::ColorSpaceKHR;

struct FormatCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores.
    const char* name;
    std::vector<vk::SurfaceFormatKHR> reported;
    vk::SurfaceFormatKHR chosen;
};

class SurfaceFormatChoice : public testing::TestWithParam<FormatCase>
{
};

TEST_P(SurfaceFormatChoice, PicksAnEightBitUnormSrgbFormat)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(Swapchain::ChooseSurfaceFormat(c.reported), c.chosen);
}

// A case lists what the surface reports, in order, and then the expected choice. When no entry
// fits, the first one is returned as it stands, as with the lone Srgb format. In the colour space
// case the first entry has a fitting format but a linear space, so the second is taken.
INSTANTIATE_TEST_SUITE_P(
    Surfaces, SurfaceFormatChoice,
    testing::Values(
        FormatCase{"SingleUndefinedMeansAnything",
                   {{F::eUndefined, Space::eSrgbNonlinear}},
                   {F::eR8G8B8A8Unorm, Space::eSrgbNonlinear}},
        FormatCase{"OnlySrgbFormatFallsBackToFirst",
                   {{F::eB8G8R8A8Srgb, Space::eSrgbNonlinear}},
                   {F::eB8G8R8A8Srgb, Space::eSrgbNonlinear}},
        FormatCase{"FirstMatchingEntryWins",
                   {{F::eB8G8R8A8Srgb, Space::eSrgbNonlinear},
                    {F::eB8G8R8A8Unorm, Space::eSrgbNonlinear},
                    {F::eR8G8B8A8Unorm, Space::eSrgbNonlinear}},
                   {F::eB8G8R8A8Unorm, Space::eSrgbNonlinear}},
        FormatCase{"ColourSpaceMustBeSrgbNonlinear",
                   {{F::eR8G8B8A8Unorm, Space::eExtendedSrgbLinearEXT}, {F::eR8G8B8Unorm, Space::eSrgbNonlinear}},
                   {F::eR8G8B8Unorm, Space::eSrgbNonlinear}},
        FormatCase{"ThreeChannelBgrCounts",
                   {{F::eA2B10G10R10UnormPack32, Space::eSrgbNonlinear}, {F::eB8G8R8Unorm, Space::eSrgbNonlinear}},
                   {F::eB8G8R8Unorm, Space::eSrgbNonlinear}},
        // Undefined among several entries is not the "anything" marker.
        FormatCase{"UndefinedAmongOthersIsTakenLiterally",
                   {{F::eUndefined, Space::eSrgbNonlinear}, {F::eR16G16B16A16Sfloat, Space::eSrgbNonlinear}},
                   {F::eUndefined, Space::eSrgbNonlinear}}),
    [](const testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

// The table's tests run as Surfaces/SurfaceFormatChoice, so this plain test can use the same name
// without mixing two fixtures in one suite.
TEST(SurfaceFormatChoice, NoFormatIsRejected)
{
    EXPECT_THROW(Swapchain::ChooseSurfaceFormat({}), std::invalid_argument);
}

// The default limits are wide enough not to affect a test that is not about clamping.
vk::SurfaceCapabilitiesKHR Capabilities(uint32_t minImages, uint32_t maxImages, vk::Extent2D current,
                                        vk::Extent2D minExtent = {1, 1}, vk::Extent2D maxExtent = {4096, 4096})
{
    vk::SurfaceCapabilitiesKHR caps;
    caps.minImageCount = minImages;
    caps.maxImageCount = maxImages;
    caps.currentExtent = current;
    caps.minImageExtent = minExtent;
    caps.maxImageExtent = maxExtent;
    return caps;
}

TEST(SwapchainExtent, UsesTheSurfaceExtentWhenItIsFixed)
{
    EXPECT_EQ(Swapchain::ChooseExtent(Capabilities(2, 0, {800, 600}), hv::WindowSize{1280, 720}),
              vk::Extent2D(800, 600));
}

TEST(SwapchainExtent, ClampsTheWindowSizeWhenTheSurfaceLeavesItOpen)
{
    // Vulkan's special value for a surface whose size is decided by the swapchain; any other
    // extent is binding.
    const vk::Extent2D open(0xFFFFFFFFu, 0xFFFFFFFFu);
    EXPECT_EQ(Swapchain::ChooseExtent(Capabilities(2, 0, open), hv::WindowSize{1280, 720}), vk::Extent2D(1280, 720));
    // Each side is clamped on its own: 1280 comes down to the maximum of 1024, and 50 goes up to
    // the minimum of 100.
    EXPECT_EQ(Swapchain::ChooseExtent(Capabilities(2, 0, open, {100, 100}, {1024, 512}), hv::WindowSize{1280, 50}),
              vk::Extent2D(1024, 100));
}

TEST(SwapchainImageCount, OneMoreThanTheMinimumCappedByTheMaximum)
{
    EXPECT_EQ(Swapchain::ChooseImageCount(Capabilities(2, 0, {1, 1})), 3u) << "0 means no maximum";
    EXPECT_EQ(Swapchain::ChooseImageCount(Capabilities(2, 8, {1, 1})), 3u);
    // 3 + 1 would be 4, which the maximum of 3 cuts back.
    EXPECT_EQ(Swapchain::ChooseImageCount(Capabilities(3, 3, {1, 1})), 3u);
    // 1 + 1 is exactly the maximum of 2, so nothing is cut.
    EXPECT_EQ(Swapchain::ChooseImageCount(Capabilities(1, 2, {1, 1})), 2u);
}
} // namespace
