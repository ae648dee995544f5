/*
 * Checks the sword's angle and rebound arithmetic and the push on mech bits as plain functions,
 * with no space, physics world or frame behind them. Most cases are table rows whose label is
 * printed on failure, and the loops use EXPECT so that one bad row does not hide those after it.
 * Angles run clockwise from straight up, in degrees for a stuck sword and in radians for a flying
 * one.
 */
#include "Game/Players/ArenaParticleEffects.h"
#include "Game/Players/SwordGeometry.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace
{
// Unit vector counter-clockwise from +x. The table passes 90 - a to get a normal lying a degrees
// clockwise from straight up: a = 25 gives about (0.42, 0.91).
glm::vec2 Degrees(float angle)
{
    const float radians = angle * 0.017453292f;
    return {std::cos(radians), std::sin(radians)};
}

TEST(SwordGeometry, AStuckSwordLeansAwayFromTheVertical)
{
    struct Row
    {
        glm::vec2 normal;
        float angle;
        const char* what;
    };
    // The stuck angle turns the sword's up axis onto the normal; the bands
    // around straight up and straight down lean to 21 degrees off.
    const Row rows[] = {
        {{0.0f, 1.0f}, 21.0f, "floor"},
        {{0.0f, -1.0f}, 139.0f, "ceiling"},
        {{1.0f, 0.0f}, 90.0f, "wall facing right"},
        {{-1.0f, 0.0f}, 270.0f, "wall facing left"},
        {Degrees(90.0f - 25.0f), 25.0f, "slope 25 degrees off the vertical, outside the band"},
        {Degrees(90.0f - 19.5f), 21.0f, "19.5 degrees: within the band"},
        {Degrees(90.0f - 20.5f), 20.5f, "20.5 degrees: past the band's edge, kept"},
        {Degrees(90.0f - 141.0f), 139.0f, "141 degrees: within the band below 180"},
        {Degrees(90.0f - 139.5f), 139.5f, "139.5 degrees: outside it"},
        {Degrees(90.0f + 161.0f), 201.0f, "199 degrees: within the band above 180"},
        {Degrees(90.0f + 155.0f), 205.0f, "205 degrees: outside it"},
        {Degrees(90.0f + 30.0f), 330.0f, "330 degrees"},
        {Degrees(90.0f + 15.0f), 339.0f, "345 degrees: within the band"},
        {{0.0f, 0.0f}, 270.0f, "no normal: the same as a left-facing wall"},
    };
    for (const Row& row : rows)
        EXPECT_NEAR(SwordGeometry::StickAngleDegrees(row.normal), row.angle, 2e-3f) << row.what;
}

// A rotation of zero points up, so flight to the right is +pi/2 and to the left -pi/2.
TEST(SwordGeometry, AFlyingSwordPointsAlongItsVelocity)
{
    float rotation = 0.0f;
    ASSERT_TRUE(SwordGeometry::FlightRotation({650.0f, 0.0f}, rotation));
    EXPECT_NEAR(rotation, 1.5707964f, 1e-5f);
    ASSERT_TRUE(SwordGeometry::FlightRotation({-650.0f, 0.0f}, rotation));
    EXPECT_NEAR(rotation, -1.5707964f, 1e-5f);
    ASSERT_TRUE(SwordGeometry::FlightRotation({0.0f, -300.0f}, rotation));
    // Straight down may come out as +pi or -pi, which are the same rotation, so the sign is left
    // open.
    EXPECT_NEAR(std::fabs(rotation), 3.1415927f, 1e-5f);
    // The 7 is a marker: at a speed of about 0.0007 there is no direction to take, and the
    // caller's old rotation must survive.
    rotation = 7.0f;
    EXPECT_FALSE(SwordGeometry::FlightRotation({0.0005f, 0.0005f}, rotation));
    EXPECT_EQ(rotation, 7.0f);
}

TEST(SwordGeometry, ARicochetReflectsClimbsAndKeepsItsSpeedUnder650)
{
    // A sword flying right at 1300 meets a slash facing left: it turns back,
    // climbing at 0.5 + 0.5 q of its horizontal speed, at 650.
    const glm::vec2 slash = SwordGeometry::RicochetVelocity({-1.0f, 0.0f}, {1300.0f, 0.0f}, 0.5f);
    // With q = 0.5 the climb is 0.75 of 1300, so (-1300, 975), of length 1625, is scaled down to
    // (-520, 390).
    EXPECT_NEAR(glm::length(slash), 650.0f, 1e-3f);
    EXPECT_LT(slash.x, 0.0f);
    EXPECT_NEAR(slash.y / -slash.x, 0.75f, 1e-5f);
    // The normal need not be unit length; a slower sword keeps its speed.
    const glm::vec2 slow = SwordGeometry::RicochetVelocity({3.0f, 0.0f}, {-400.0f, 0.0f}, 0.0f);
    EXPECT_NEAR(glm::length(slow), 400.0f, 1e-3f);
    // With q = 0 the climb is half the horizontal speed, about (357.8, 178.9) at length 400.
    EXPECT_NEAR(slow.y, slow.x * 0.5f, 1e-3f);
    EXPECT_GT(slow.x, 0.0f);
}

TEST(SwordGeometry, ARicochetWithoutADirectionKeepsTheVelocityItHad)
{
    struct Row
    {
        glm::vec2 normal;
        glm::vec2 velocity;
        const char* what;
    };
    const Row rows[] = {
        {{0.0f, 0.0f}, {650.0f, 0.0f}, "a contact without a normal"},
        {{0.0f, 1.0f}, {0.0f, -400.0f}, "reflected straight up: no horizontal part to climb by"},
        {{1.0f, 0.0f}, {0.0f, 0.0f}, "a sword at rest"},
    };
    for (const Row& row : rows)
    {
        // These rows would otherwise divide by a zero length. The second row returns the incoming
        // (0, -400), not its reflection.
        const glm::vec2 velocity = SwordGeometry::RicochetVelocity(row.normal, row.velocity, 0.3f);
        EXPECT_FALSE(std::isnan(velocity.x) || std::isnan(velocity.y)) << row.what;
        EXPECT_EQ(velocity, row.velocity) << row.what;
    }
}
// The offset runs from killer to victim and gives the direction alone: (3, 4) has length 5 and
// becomes (180, 240), always 300 long. An offset too short to normalise falls back to straight up.
TEST(DeathBurst, MechBitsFlyAwayFromTheKillerOrStraightUpWithoutADirection)
{
    struct Row
    {
        glm::vec2 offset;
        glm::vec2 push;
        const char* what;
    };
    const Row rows[] = {
        {{100.0f / 65.0f, 0.0f}, {300.0f, 0.0f}, "the victim right of its killer"},
        {{0.0f, -2.0f}, {0.0f, -300.0f}, "below it"},
        {{3.0f, 4.0f}, {180.0f, 240.0f}, "at an angle"},
        {{0.0f, 0.0f}, {0.0f, 300.0f}, "a player that killed itself"},
        {{1e-8f, 0.0f}, {0.0f, 300.0f}, "as good as on the killer"},
    };
    for (const Row& row : rows)
    {
        const glm::vec2 push = MechBitPush(row.offset);
        EXPECT_NEAR(push.x, row.push.x, 1e-3f) << row.what;
        EXPECT_NEAR(push.y, row.push.y, 1e-3f) << row.what;
    }
}
} // namespace
