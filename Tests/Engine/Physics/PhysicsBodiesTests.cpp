// The body passes of a step: friction, the velocity clamp, gravity and the
// grounded flag. Each test runs whole steps of a world as the engine builds it.

#include "Engine/Physics/PhysicsFixture.h"
#include "Engine/Source/Physics/CFriction.h"

#include <gtest/gtest.h>

using namespace PhysicsTest;

namespace
{
// Runs exactly one fixed step (and its interpolation) on `space`.
void OneStep(PhysicsWorld& world, X::Space& space)
{
    // The fixture sets the accumulator just above one fixed step and passes no frame time, so the
    // outcome does not depend on earlier calls.
    StepOnce(world, space);
}

// One row of the friction table. The tolerance is set per row and applies to both axes.
struct FrictionCase
{
    float coefficient;
    glm::vec2 velocity;
    glm::vec2 expected;
    float tolerance;
};

class FrictionTest : public testing::TestWithParam<FrictionCase>
{
};

TEST_P(FrictionTest, OneStepScalesBothAxesByOneMinusCoefficientTimesStep)
{
    const FrictionCase& c = GetParam();
    X::Space space;
    PhysicsWorld world(kStep, kCap);
    const X::Entity entity = MakeEntity(space, {0.0f, 0.0f});
    // The body gets no gravity component, so friction is the only pass that should change its
    // velocity.
    space.AddComponent<CPhysics>(entity, c.velocity);
    space.AddComponent<CFriction>(entity, CFriction{c.coefficient});
    OneStep(world, space);
    const glm::vec2 v = space.GetComponent<CPhysics>(entity).velocity;
    EXPECT_NEAR(v.x, c.expected.x, c.tolerance);
    EXPECT_NEAR(v.y, c.expected.y, c.tolerance);
}

// The factor is 1 - coefficient * step, with a step of about 1/30. A coefficient of 6 gives 0.8,
// 30 gives 0 and stops the body, and 60 gives -1, which reverses it: the factor is not held at
// zero.
INSTANTIATE_TEST_SUITE_P(Cases, FrictionTest,
                         testing::Values(FrictionCase{6.0f, {100.0f, -50.0f}, {80.0f, -40.0f}, 1e-3f},
                                         FrictionCase{30.0f, {100.0f, -50.0f}, {0.0f, 0.0f}, 1e-4f},
                                         FrictionCase{60.0f, {100.0f, -50.0f}, {-100.0f, 50.0f}, 1e-3f},
                                         FrictionCase{6.0f, {0.0f, 10.0f}, {0.0f, 8.0f}, 1e-4f}));

TEST(PhysicsBodies, VelocityIsClampedAtTheStepAndStaysClamped)
{
    X::Space space;
    PhysicsWorld world(kStep, kCap);
    const X::Entity entity = MakeEntity(space, {0.0f, 0.0f});
    // Both components exceed the limit of 1000, in opposite directions. Each axis is clamped by
    // itself, so the direction of travel changes; a clamp on the vector's length would keep it.
    space.AddComponent<CPhysics>(entity, glm::vec2(2500.0f, -1200.0f));
    OneStep(world, space);
    const CPhysics& body = space.GetComponent<CPhysics>(entity);
    EXPECT_EQ(body.velocity, glm::vec2(1000.0f, -1000.0f));
    // The displacement has to come from the clamped velocity, about 33.3 units per axis, not from
    // the 2500 and -1200 the body started with.
    EXPECT_EQ(body.stepDisplacement, glm::vec2(1000.0f, -1000.0f) * kStep);
    // One step displacement applied from alpha 0 to 1.
    EXPECT_TRUE(Near(PositionOf(space, entity), body.stepDisplacement));
}

// One row of the gravity table. `enabled` matters only when `hasGravity` is true, since otherwise
// no gravity component is added.
struct GravityCase
{
    bool hasGravity;
    uint8_t enabled;
    bool flipped;
    float expectedVy;
};

class GravityTest : public testing::TestWithParam<GravityCase>
{
};

TEST_P(GravityTest, OnlyAnEnabledGravityPullsAndAlwaysDown)
{
    const GravityCase& c = GetParam();
    X::Space space;
    PhysicsWorld world(kStep, kCap);
    const X::Entity entity = MakeEntity(space, {0.0f, 0.0f});
    space.AddComponent<CPhysics>(entity).SetGravityFlipped(c.flipped);
    if (c.hasGravity)
        space.AddComponent<CGravity>(entity).enabled = c.enabled;
    OneStep(world, space);
    EXPECT_FLOAT_EQ(space.GetComponent<CPhysics>(entity).velocity.y, c.expectedVy);
}

// One step of pull is about -32.7. The flipped row expects the same value as the plain one, so the
// flag must not turn the pull upwards.
INSTANTIATE_TEST_SUITE_P(Cases, GravityTest,
                         testing::Values(GravityCase{false, 1, false, 0.0f}, GravityCase{true, 0, false, 0.0f},
                                         GravityCase{true, 1, false, -kStep * 981.00006f},
                                         GravityCase{true, 1, true, -kStep * 981.00006f}));

TEST(PhysicsBodies, AGroundedBodyGetsNoGravityInTheStepThatGroundedIt)
{
    X::Space space;
    PhysicsWorld world(kStep, kCap);
    const X::Entity tile = MakeBox(space, {0.0f, 0.0f}, {16.0f, 16.0f}, 2, 2);
    // Resting 0.5 units into the tile's top face.
    const X::Entity player = MakeBox(space, {0.0f, 15.5f}, {16.0f, 16.0f}, 4, 6);
    space.AddComponent<CPhysics>(player);
    space.AddComponent<CGravity>(player);
    OneStep(world, space);
    const CPhysics& body = space.GetComponent<CPhysics>(player);
    EXPECT_TRUE(body.IsGrounded());
    // Exactly zero, so the contact must ground the body before gravity is applied within the same
    // step.
    EXPECT_EQ(body.velocity.y, 0.0f);
    EXPECT_TRUE(Near(PositionOf(space, player), {0.0f, 16.0f}));
    (void)tile;

    // Lifted clear of the tile, the next step clears the flag and gravity pulls.
    space.GetComponent<CTransform>(player).SetY(40.0f);
    // The player's bottom is now at 32, far above the tile. Its velocity was still zero, so a
    // single step of pull is the whole expected value.
    OneStep(world, space);
    EXPECT_FALSE(body.IsGrounded());
    EXPECT_FLOAT_EQ(space.GetComponent<CPhysics>(player).velocity.y, -kStep * 981.00006f);
}

TEST(PhysicsBodies, AngularVelocityTurnsTheLocalRotationInRadians)
{
    X::Space space;
    PhysicsWorld world(kStep, kCap);
    const X::Entity entity = MakeEntity(space, {0.0f, 0.0f});
    // The angular velocity is passed in degrees per second but read back in radians, about 1.571
    // for 90.
    CPhysics& body = space.AddComponent<CPhysics>(entity, glm::vec2(0.0f), 90.0f);
    EXPECT_FLOAT_EQ(body.GetAngularVelocity(), 90.0f * 0.017453292f);
    OneStep(world, space);
    // One step turns the body by 3 degrees, about 0.0524 radians.
    EXPECT_NEAR(space.GetComponent<CTransform>(entity).GetRotation(), 90.0f * 0.017453292f * kStep, 1e-6f);
}
} // namespace
