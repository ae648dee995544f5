// The context's pure parts: the frame's chain of submissions, the screen
// projection and the check of the global set's projection binding.
#include "Game/Rendering/GameRenderingContext.h"

#include <glm/vec4.hpp>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// The handles are only stored and compared here, never passed to a device, so any distinct values
// will do. The base keeps even n = 0 apart from a null handle.
vk::Semaphore Fake(uintptr_t n)
{
    return vk::Semaphore(reinterpret_cast<VkSemaphore>(0x1000 + n));
}

vk::CommandBuffer FakeCommands(uintptr_t n)
{
    return vk::CommandBuffer(reinterpret_cast<VkCommandBuffer>(0x9000 + n));
}

// The submissions are read through raw pointers after ChainSubmissions returns, so the fixture
// that holds the handles has to outlive the chain made from it.
struct ChainFixture
{
    // Per frame: start, finish, and the three passes' own semaphores.
    std::array<vk::Semaphore, 2> start{Fake(1), Fake(2)};
    std::array<vk::Semaphore, 2> finish{Fake(3), Fake(4)};
    // Indexed by pass, then frame: pass 1 in frame 0 owns Fake(20).
    std::array<std::array<vk::Semaphore, 2>, 3> own{{{Fake(10), Fake(11)}, {Fake(20), Fake(21)}, {Fake(30), Fake(31)}}};
    std::array<vk::CommandBuffer, 3> commands{FakeCommands(1), FakeCommands(2), FakeCommands(3)};
    vk::PipelineStageFlags stage = vk::PipelineStageFlagBits::eColorAttachmentOutput;

    // The result points into s, so s must be a lasting array such as a member; a temporary would
    // leave both pointers dangling.
    GameRenderingContext::SemaphorePair Pair(const std::array<vk::Semaphore, 2>& s) const { return {&s[0], &s[1]}; }

    // The default -1 matches no index, so every pass gets commands. count may be at most 3, the
    // size of own and commands.
    std::vector<GameRenderingContext::PassSubmission> Passes(size_t count, int withoutCommands = -1) const
    {
        std::vector<GameRenderingContext::PassSubmission> passes;
        for (size_t i = 0; i < count; ++i)
            passes.push_back({Pair(own[i]), int(i) == withoutCommands ? nullptr : &commands[i]});
        return passes;
    }
};

TEST(GameRenderingContextChain, EachPassWaitsForTheOneBeforeAndTheLastSignalsTheFrameEnd)
{
    const ChainFixture f;
    struct Case
    {
        int frame;
        int withoutCommands;
    };
    // Both frames with all passes recorded, then an empty middle pass in frame 0 and an empty last
    // pass in frame 1.
    for (const Case c : {Case{0, -1}, Case{1, -1}, Case{0, 1}, Case{1, 2}})
    {
        SCOPED_TRACE("frame " + std::to_string(c.frame) + ", pass without commands " +
                     std::to_string(c.withoutCommands));
        const auto passes = f.Passes(3, c.withoutCommands);
        const std::vector<vk::SubmitInfo> chain =
            GameRenderingContext::ChainSubmissions(c.frame, f.Pair(f.start), f.Pair(f.finish), f.stage, passes);
        ASSERT_EQ(chain.size(), 3u);
        // For frame 1 the waits are Fake(2), Fake(11), Fake(21) and the signals Fake(11),
        // Fake(21), Fake(4). The last pass signals the frame's finish in place of its own
        // Fake(31).
        const vk::Semaphore expectedWait[] = {f.start[c.frame], f.own[0][c.frame], f.own[1][c.frame]};
        const vk::Semaphore expectedSignal[] = {f.own[0][c.frame], f.own[1][c.frame], f.finish[c.frame]};
        for (size_t i = 0; i < 3; ++i)
        {
            // Asserted, not just expected, because the next line reads through the pointer.
            ASSERT_EQ(chain[i].waitSemaphoreCount, 1u);
            EXPECT_EQ(chain[i].pWaitSemaphores[0], expectedWait[i]) << "pass " << i;
            EXPECT_EQ(chain[i].pWaitDstStageMask[0], f.stage);
            ASSERT_EQ(chain[i].signalSemaphoreCount, 1u);
            EXPECT_EQ(chain[i].pSignalSemaphores[0], expectedSignal[i]) << "pass " << i;
            if (int(i) == c.withoutCommands)
                EXPECT_EQ(chain[i].commandBufferCount, 0u) << "a pass that recorded nothing still waits and signals";
            else
            {
                ASSERT_EQ(chain[i].commandBufferCount, 1u);
                EXPECT_EQ(chain[i].pCommandBuffers[0], f.commands[i]);
            }
        }
    }
}

TEST(GameRenderingContextChain, OnePassAndNoPassStillLinkStartToFinish)
{
    const ChainFixture f;
    const auto one = f.Passes(1);
    const auto single = GameRenderingContext::ChainSubmissions(1, f.Pair(f.start), f.Pair(f.finish), f.stage, one);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].pWaitSemaphores[0], f.start[1]);
    EXPECT_EQ(single[0].pSignalSemaphores[0], f.finish[1]);

    // With no passes one empty submission must remain: without it nothing would signal finish, and
    // whatever waits on it would be stuck.
    const auto none = GameRenderingContext::ChainSubmissions(0, f.Pair(f.start), f.Pair(f.finish), f.stage, {});
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].commandBufferCount, 0u);
    EXPECT_EQ(none[0].pWaitSemaphores[0], f.start[0]);
    EXPECT_EQ(none[0].pSignalSemaphores[0], f.finish[0]);
}

TEST(GameRenderingContextProjection, ScreenSpaceCornersAndDepthRange)
{
    // The view is 640 by 360 units. Depth is (2.5 - z) / 7.5, so z = 2.5 gives 0, z = 0 gives 1/3
    // and z = -5 gives 1.
    const glm::mat4 projection = GameRenderingContext::ScreenProjection();
    struct Case
    {
        glm::vec4 point;
        glm::vec3 clip;
    };
    // y grows upwards on screen, downwards in Vulkan's clip space; a larger z is nearer.
    for (const Case c : {Case{{0, 0, 0, 1}, {-1, 1, 1.0f / 3.0f}}, Case{{640, 360, 0, 1}, {1, -1, 1.0f / 3.0f}},
                         Case{{320, 180, 2.5f, 1}, {0, 0, 0}}, Case{{0, 360, -5, 1}, {-1, -1, 1}}})
    {
        const glm::vec4 clip = projection * c.point;
        EXPECT_NEAR(clip.x, c.clip.x, 1e-6f);
        EXPECT_NEAR(clip.y, c.clip.y, 1e-6f);
        EXPECT_NEAR(clip.z, c.clip.z, 1e-6f);
        // With w at 1 the perspective divide changes nothing, so the clip values above are also
        // the normalised ones.
        EXPECT_FLOAT_EQ(clip.w, 1.0f);
    }
    // glm indexes the column first, so [3][2] is the z translation. The values are 2/640, -2/360,
    // -1/7.5 and 2.5/7.5.
    EXPECT_FLOAT_EQ(projection[0][0], 0.003125f);
    EXPECT_FLOAT_EQ(projection[1][1], -0.0055555557f);
    EXPECT_FLOAT_EQ(projection[2][2], -0.13333334f);
    EXPECT_FLOAT_EQ(projection[3][2], 0.33333334f);
}

TEST(GameRenderingContextProjection, TheGlobalBindingZeroMustHoldTheProjection)
{
    // Fills in binding 0 alone, varying just the type and block size that the check has to judge.
    const auto make = [](VkDescriptorType type, uint32_t blockSize)
    {
        hv::Descriptors::SetDescriptors set;
        hv::Descriptors::Binding& binding = set.bindings[0];
        binding.reflection.descriptorType = type;
        binding.reflection.blockSize = blockSize;
        binding.name = "u_global";
        binding.declaredBy = "SomePass";
        return set;
    };
    // A 4 by 4 float matrix takes 64 bytes. A larger block still has room for it, while the 48
    // bytes below do not.
    EXPECT_NO_THROW(GameRenderingContext::CheckProjectionBinding(make(VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 64)));
    EXPECT_NO_THROW(GameRenderingContext::CheckProjectionBinding(make(VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 80)));
    for (const hv::Descriptors::SetDescriptors& bad :
         {make(VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, 0), make(VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 48)})
    {
        // Caught by hand because the message matters too: it must name the declaring pass and the
        // binding. ADD_FAILURE records the missing throw without throwing itself.
        try
        {
            GameRenderingContext::CheckProjectionBinding(bad);
            ADD_FAILURE() << "accepted";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_NE(std::string(error.what()).find("SomePass"), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find("binding 0"), std::string::npos) << error.what();
        }
    }
    // A set with nothing filled in has no declaring pass to name, so only the exception's type is
    // checked.
    EXPECT_THROW(GameRenderingContext::CheckProjectionBinding(hv::Descriptors::SetDescriptors()), std::runtime_error);
}
} // namespace
