/*
 * Checks the small UI helpers by value: coordinate conversion, font names, the menu's pulsing
 * colour, relative placement and posted sounds. The conversions run through a table, while the
 * placement test builds three entities under a scaled frame, so that local and world results
 * differ. The menu colour reads a global clock, which its test sets by hand and puts back to zero.
 * The sound test reads back the events posted during its session.
 */
#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Game/UI/UIFonts.h"
#include "Game/UI/UIHelpers.h"
#include "SoundKitSession.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
struct ScreenCase
{
    glm::vec2 in;
    glm::vec2 signedOut;
    glm::vec2 normalisedOut;
};

TEST(UIScreenSpace, SignedAndNormalisedCoordinates)
{
    // SignedToScreen maps -1..1 onto the 640 by 360 screen, while NormalisedToScreen just
    // multiplies by its size. So (0.5, -0.25) gives (1.5 / 2 * 640, 0.75 / 2 * 360) = (480, 135)
    // signed and (320, -90) normalised.
    const ScreenCase cases[] = {
        {{0.0f, 0.0f}, {320.0f, 180.0f}, {0.0f, 0.0f}},
        {{-1.0f, -1.0f}, {0.0f, 0.0f}, {-640.0f, -360.0f}},
        {{1.0f, 1.0f}, {640.0f, 360.0f}, {640.0f, 360.0f}},
        {{0.5f, -0.25f}, {480.0f, 135.0f}, {320.0f, -90.0f}},
    };
    for (const ScreenCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "(" << c.in.x << ", " << c.in.y << ")");
        EXPECT_EQ(UI::SignedToScreen(c.in), c.signedOut);
        EXPECT_EQ(UI::NormalisedToScreen(c.in), c.normalisedOut);
    }
}

TEST(UIScreenSpace, FontTagsNameTheirAssets)
{
    EXPECT_EQ(FontOperationalAmplifier().GetAssetName(), "Fonts:Vector:OperationalAmplifier");
    EXPECT_EQ(FontSourceCodePro().GetAssetName(), "Fonts:Vector:SourceCodePro");
}

TEST(MenuBackgroundColour, StartsAtTheMixOfBothEndsAndAdvancesWithTheFrame)
{
    // No engine: the frame's time step reads 0, so the time stays where it is set.
    UI::menuBackgroundTime = 0.0f;
    const glm::vec4 first = MenuBackgroundColour();
    // The sine is 0 here, so the colour is midway between its ends: red 0.57 lies 0.35 below the
    // peak's 0.92.
    EXPECT_NEAR(first.r, 0.57f, 1e-6f);
    EXPECT_NEAR(first.g, 0.595f, 1e-6f);
    EXPECT_NEAR(first.b, 0.93f, 1e-6f);
    EXPECT_NEAR(first.a, 0.25f, 1e-6f);

    // A quarter period of the colour's sine: the far end of the pulse.
    UI::menuBackgroundTime = 3.14159265f / 2.0f / 0.7f;
    const glm::vec4 peak = MenuBackgroundColour();
    EXPECT_NEAR(peak.r, 0.92f, 1e-5f);
    EXPECT_NEAR(peak.g, 0.44f, 1e-5f);
    EXPECT_NEAR(peak.b, 0.98f, 1e-5f);
    UI::menuBackgroundTime = 0.0f;
}

TEST(UIPlaceRelativeTo, TakesTheReferencesLocalOrWorldPosition)
{
    X::Space space;
    auto make = [&](glm::vec2 position, glm::vec2 scale, X::Entity parent)
    {
        X::Entity entity = space.CreateEntity();
        if (parent.IsNull())
            space.AddComponent<CHierarchy>(entity, space, entity);
        else
            space.AddComponent<CHierarchy>(entity, space, entity, parent);
        space.AddComponent<CTransform>(entity, position, scale);
        return entity;
    };
    const X::Entity frame = make({100.0f, 50.0f}, {2.0f, 2.0f}, X::NullEntity);
    const X::Entity reference = make({200.0f, 100.0f}, {1.0f, 1.0f}, frame);
    const X::Entity mover = make({0.0f, 0.0f}, {1.0f, 1.0f}, frame);

    // Works in the shared frame's local units, so the frame's scale plays no part: (200, 100) +
    // (5, -5).
    UI::PlaceRelativeTo(space, mover, reference, {5.0f, -5.0f});
    EXPECT_EQ(space.GetComponent<CTransform>(mover).GetPosition(), glm::vec2(205.0f, 95.0f));

    // In the world the reference sits at (500, 250); the mover's frame halves
    // the offset back into local units.
    UI::PlaceRelativeToWorld(space, mover, reference, {10.0f, 20.0f});
    EXPECT_EQ(TransformHandle::MakeInWorld(space, mover).GetWorldPosition(), glm::vec2(510.0f, 270.0f));
    // World (510, 270) goes back through the frame at (100, 50) with scale 2: ((510 - 100) / 2,
    // (270 - 50) / 2).
    EXPECT_EQ(space.GetComponent<CTransform>(mover).GetPosition(), glm::vec2(205.0f, 110.0f));
}

TEST(UISound, EachKindPostsItsEventAndOtherKindsNothing)
{
    SoundKitSession kit;
    UI::PlaySound(UI::kSoundFocusMoved);
    UI::PlaySound(UI::kSoundAccepted);
    UI::PlaySound(2);
    UI::PlaySound(-1);
    // Two entries in call order: the kinds 2 and -1 leave nothing behind.
    EXPECT_EQ(SoundKitSession::TakePostedEvents(), (std::vector<uint64_t>{2502251926u, 1615720664u}));
}
} // namespace
