// The largest rectangle of alpha-0 texels a sprite pass may leave out of a quad.
#include "Engine/Source/Renderer/TransparentInterior.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Rows of '.' (alpha 0) and '#' (opaque) or '+' (alpha 1 of 255).
std::vector<uint8_t> Pixels(const std::vector<std::string>& rows)
{
    std::vector<uint8_t> rgba;
    for (const std::string& row : rows)
        for (char c : row)
        {
            rgba.insert(rgba.end(), {90, 80, 70});
            rgba.push_back(c == '.' ? 0 : c == '+' ? 1 : 255);
        }
    return rgba;
}

struct RectCase
{
    const char* name;
    std::vector<std::string> rows;
    hv::TexelRect expected;
};

class LargestTransparentRectTest : public testing::TestWithParam<RectCase>
{
};

TEST_P(LargestTransparentRectTest, FindsTheLargestRectangleOfAlphaZero)
{
    const RectCase& c = GetParam();
    const std::vector<uint8_t> rgba = Pixels(c.rows);
    const hv::TexelRect found =
        hv::LargestTransparentRect(rgba.data(), int32_t(c.rows[0].size()), int32_t(c.rows.size()));
    EXPECT_EQ(found, c.expected) << "found [" << found.x0 << ", " << found.x1 << ") x [" << found.y0 << ", "
                                 << found.y1 << ")";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LargestTransparentRectTest,
    testing::Values(RectCase{"Opaque", {"####", "####"}, {}},
                    // Alpha 1 of 255 is not transparent: a pass would draw it.
                    RectCase{"NearlyTransparent", {"++++", "++++"}, {}},
                    RectCase{"AllTransparent", {"...", "...", "..."}, {0, 0, 3, 3}},
                    RectCase{"Frame", {"######", "#....#", "#....#", "######"}, {1, 1, 5, 3}},
                    // A notch in the frame's middle: the wider half wins over the taller.
                    RectCase{"Notched", {"#######", "#...#.#", "#.....#", "#.....#", "#######"}, {1, 2, 6, 4}},
                    // An opaque texel inside: the rectangle goes round it, to the larger side.
                    RectCase{"Island", {"........", "..#.....", "........"}, {3, 0, 8, 3}},
                    RectCase{"OneColumn", {"#.#", "#.#", "#.#"}, {1, 0, 2, 3}}),
    [](const testing::TestParamInfo<RectCase>& info) { return std::string(info.param.name); });

TEST(TransparentInteriorTest, AViewForgetsItsInteriorAndAnEmptyRecordClearsIt)
{
    const vk::ImageView view(reinterpret_cast<VkImageView>(uintptr_t(0x51)));
    hv::TransparentInterior found;
    hv::RecordTransparentInterior(view, {{1, 2, 30, 40}, 32, 48});
    ASSERT_TRUE(hv::FindTransparentInterior(view, found));
    EXPECT_EQ(found.rect, (hv::TexelRect{1, 2, 30, 40}));
    EXPECT_EQ(found.width, 32);

    // Pixels uploaded again with no interior: the old one must not stay.
    hv::RecordTransparentInterior(view, {{}, 32, 48});
    EXPECT_FALSE(hv::FindTransparentInterior(view, found));

    hv::RecordTransparentInterior(view, {{0, 0, 4, 4}, 8, 8});
    hv::ForgetTransparentInterior(view);
    EXPECT_FALSE(hv::FindTransparentInterior(view, found));
}
} // namespace
