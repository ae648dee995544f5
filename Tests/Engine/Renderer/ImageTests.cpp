/*
 * Checks two pure lookups of the renderer without creating a device: the access masks and pipeline
 * stages that go with an image layout change, and the number of mip levels for a texture size. The
 * layout table is pinned pair by pair with raw numbers, and pairs outside it must yield nothing
 * from the lookup and an exception from the recording call.
 */
#include "Engine/Source/Renderer/Image.h"
#include "Engine/Source/Renderer/Texture.h"

#include <gtest/gtest.h>

namespace
{
using L = vk::ImageLayout;
using A = vk::AccessFlagBits;
using S = vk::PipelineStageFlagBits;

// One row of the table: a layout pair and the masks and stages it must give.
struct TransitionCase
{
    L from;
    L to;
    hv::LayoutTransition masks;
};

class LayoutTransitionTable : public testing::TestWithParam<TransitionCase>
{
};

TEST_P(LayoutTransitionTable, GivesTheAccessMasksAndStagesOfThePair)
{
    const TransitionCase& c = GetParam();
    std::optional<hv::LayoutTransition> found = hv::Image::FindTransition(c.from, c.to);
    // Stops before an empty result is dereferenced below, and names the pair that is missing.
    ASSERT_TRUE(found) << vk::to_string(c.from) << " -> " << vk::to_string(c.to);
    EXPECT_EQ(found->srcAccess, c.masks.srcAccess);
    EXPECT_EQ(found->dstAccess, c.masks.dstAccess);
    EXPECT_EQ(found->srcStage, c.masks.srcStage);
    EXPECT_EQ(found->dstStage, c.masks.dstStage);
}

// The raw values of the table, so that a swapped flag shows.
constexpr auto Acc = [](uint32_t bits) { return vk::AccessFlags(bits); };
constexpr auto Stg = [](uint32_t bits) { return vk::PipelineStageFlags(bits); };

// Layouts, access bits and stages are Vulkan's own enum values. The first row goes from undefined
// (0) to colour attachment (2): nothing to wait for at top of pipe (0x1), then colour read and
// write (0x80 | 0x100 = 0x180) at colour output (0x400).
INSTANTIATE_TEST_SUITE_P(Table, LayoutTransitionTable,
                         testing::Values(TransitionCase{L(0), L(2), {Acc(0), Acc(0x180), Stg(0x1), Stg(0x400)}},
                                         TransitionCase{L(0), L(3), {Acc(0), Acc(0x600), Stg(0x1), Stg(0x100)}},
                                         TransitionCase{L(0), L(6), {Acc(0), Acc(0x800), Stg(0x1), Stg(0x1000)}},
                                         TransitionCase{L(0), L(7), {Acc(0), Acc(0x1000), Stg(0x1), Stg(0x1000)}},
                                         TransitionCase{L(3), L(6), {Acc(0x200), Acc(0x800), Stg(0x100), Stg(0x1000)}},
                                         TransitionCase{L(3), L(7), {Acc(0x600), Acc(0x1000), Stg(0x100), Stg(0x1000)}},
                                         TransitionCase{L(6), L(3), {Acc(0), Acc(0x600), Stg(0x1), Stg(0x100)}},
                                         TransitionCase{L(6), L(7), {Acc(0), Acc(0x1000), Stg(0x1), Stg(0x1000)}},
                                         TransitionCase{L(7), L(6), {Acc(0), Acc(0x800), Stg(0x1000), Stg(0x1000)}},
                                         TransitionCase{L(7), L(3), {Acc(0), Acc(0x600), Stg(0x1), Stg(0x100)}},
                                         TransitionCase{L(7), L(5), {Acc(0), Acc(0x60), Stg(0x1), Stg(0x80)}}));

// A listed pair does not imply its reverse: 7 to 5 is in the table, yet shader-read to
// transfer-destination is refused.
TEST(LayoutTransitionTable, PairsOutsideTheTableAreRejected)
{
    EXPECT_FALSE(hv::Image::FindTransition(L::eShaderReadOnlyOptimal, L::eTransferDstOptimal));
    EXPECT_FALSE(hv::Image::FindTransition(L::eColorAttachmentOptimal, L::eShaderReadOnlyOptimal));
    EXPECT_FALSE(hv::Image::FindTransition(L::eTransferDstOptimal, L::eUndefined));
    hv::Image image;
    EXPECT_THROW(image.RecordTransition(nullptr, L::eShaderReadOnlyOptimal, L::eTransferDstOptimal,
                                        vk::ImageAspectFlagBits::eColor, 1),
                 std::invalid_argument);
}

TEST(TextureMipLevels, FloorLogTwoOfTheLargerSidePlusOne)
{
    // The largest power of two within 300 is 256, or 2^8, so 8 + 1 = 9 levels; 255 only reaches
    // 2^7 and gives 8. The 1 x 1024 case shows that the height counts when it is the larger side.
    EXPECT_EQ(hv::Texture::MipLevelsFor(300, 200), 9u);
    EXPECT_EQ(hv::Texture::MipLevelsFor(256, 256), 9u);
    EXPECT_EQ(hv::Texture::MipLevelsFor(255, 1), 8u);
    EXPECT_EQ(hv::Texture::MipLevelsFor(1, 1), 1u);
    EXPECT_EQ(hv::Texture::MipLevelsFor(1, 1024), 11u);
}
} // namespace
