// The pop-up's text on the real device while the pop-up pops in: the window
// starts at half size, and the text drawn on it must start at half size too,
// centred where the shrunken window puts it.

#include "Engine/Source/ECS/CTransform.h"
#include "Game/UI/UIHelpers.h"
#include "Game/UI/UIModal.h"
#include "UIWidgetFixture.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
// The box around every pixel that differs from the clear colour, in UI
// units (y up).
struct Extent
{
    glm::vec2 min{1e9f};
    glm::vec2 max{-1e9f};
    glm::vec2 Size() const { return max - min; }
    glm::vec2 Centre() const { return (min + max) * 0.5f; }
};

Extent InkExtent(const Golden::Pixels& frame)
{
    const uint8_t* clear = frame.At(0, 0);
    Extent extent;
    for (uint32_t y = 0; y < frame.height; ++y)
        for (uint32_t x = 0; x < frame.width; ++x)
        {
            const uint8_t* p = frame.At(x, y);
            int difference = 0;
            for (int c = 0; c < 3; ++c)
                difference = std::max(difference, std::abs(int(p[c]) - int(clear[c])));
            if (difference <= 16)
                continue;
            const glm::vec2 at{float(x), float(frame.height - 1 - y)};
            extent.min = glm::min(extent.min, at);
            extent.max = glm::max(extent.max, at + 1.0f);
        }
    return extent;
}

using UIModalPopInTest = UIWidgetTest;

TEST_F(UIModalPopInTest, TheTitleStartsAtHalfSizeWithTheWindowAndEndsFull)
{
    const X::Entity context = SceneContext();
    const auto modal = UIModal::Create(*space, context, X::NullEntity, 1, 0.1f);
    modal->SetPosition({320.0f, 180.0f});
    modal->SetTitle("WARNING");
    modal->SetMessage("");
    ASSERT_TRUE(modal->SetButtons({}));
    modal->SetVisible(true);
    // Only the title is drawn, so the ink is the title's.
    UI::SetVisible(*space, modal->GetWindow(), false);

    modal->timer = modal->length; // as Open leaves it
    modal->Update(0.0f);
    ASSERT_EQ(Get<CTransform>(modal->GetRoot()).GetScale(), glm::vec2(0.5f));
    const Extent half = InkExtent(Capture(1));
    modal->Update(modal->length);
    ASSERT_EQ(Get<CTransform>(modal->GetRoot()).GetScale(), glm::vec2(1.0f));
    const Extent full = InkExtent(Capture(1));

    ASSERT_GT(full.Size().x, 60.0f) << "the title is drawn";
    EXPECT_NEAR(half.Size().x / full.Size().x, 0.5f, 0.06f) << "as wide as the half-size window allows";
    EXPECT_NEAR(half.Size().y / full.Size().y, 0.5f, 0.12f) << "and as tall";
    // The title sits 70 units above the window's centre at full size, 35 at half.
    EXPECT_NEAR(full.Centre().x, 320.0f, 2.0f);
    EXPECT_NEAR(half.Centre().x, 320.0f, 2.0f);
    EXPECT_NEAR(full.Centre().y, 250.0f, 3.0f);
    EXPECT_NEAR(half.Centre().y, 215.0f, 3.0f);
}
} // namespace
