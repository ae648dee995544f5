/*
 * Checks how the Vulkan loader library is opened and released, before any Vulkan instance exists.
 */
#include "Engine/Source/Renderer/Instance.h"
#include "Engine/Source/Renderer/Renderer.h"

#include <gtest/gtest.h>

namespace
{
TEST(VulkanLoader, AMissingLoaderFailsWithAClearMessage)
{
    try
    {
        hv::Instance instance("libvulkan-that-is-not-there.so.1");
        // Reached only if the constructor does not throw.
        FAIL() << "the loader was found";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "Failed to load vulkan library!");
    }
}

TEST(VulkanLoader, TheRendererLoadsTheSystemLoaderAndReleasesOnlyThat)
{
    hv::Renderer renderer;
    EXPECT_TRUE(renderer.GetInstance().IsLoaderLoaded());
    EXPECT_FALSE(renderer.GetInstance().IsValid());
    EXPECT_FALSE(renderer.IsInitialised());
    EXPECT_EQ(renderer.GetSwapchainImageCount(), 0u);
    // Destroy must also work in this half-ready state, with a loader but no instance.
    renderer.GetInstance().Destroy();
    EXPECT_FALSE(renderer.GetInstance().IsLoaderLoaded());
}
} // namespace
