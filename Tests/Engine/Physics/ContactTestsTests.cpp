// The precise shape-pair tests: the separating-axis, box-circle and
// circle-circle cases, disabled and unusable colliders, and the two cases
// whose plain formulas divide by zero.

#include "Engine/Physics/PhysicsFixture.h"
#include "Engine/Source/Physics/ContactTests.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace PhysicsTest;
using namespace CollisionGeometry;

namespace
{
// One row of the box pair table. The first box stays at the origin and both are 2 by 2, so
// `second` alone decides the outcome. `normal` is the direction in which the first box leaves the
// second, and `normal` and `depth` are read only when `colliding` is true.
struct BoxPairCase
{
    glm::vec2 second;
    bool colliding;
    glm::vec2 normal;
    float depth;
};

class BoxPairTest : public testing::TestWithParam<BoxPairCase>
{
};

TEST_P(BoxPairTest, SeparatingAxesGiveTheFirstBoxsWayOut)
{
    const BoxPairCase& c = GetParam();
    X::Space space;
    const X::Entity a = MakeBox(space, {0.0f, 0.0f}, {2.0f, 2.0f}, 4, 6);
    const X::Entity b = MakeBox(space, c.second, {2.0f, 2.0f}, 2, 2);
    // Calls the pair test directly, with no world and no step, so nothing moves either box before
    // or after the contact is computed.
    const ContactInfo contact = TestAABBAABB(space.GetComponent<AABBCollider>(a), Handle(space, a),
                                             space.GetComponent<AABBCollider>(b), Handle(space, b));
    // An assertion that stops the test, because the checks below would compare a normal and a
    // depth that mean nothing if the outcome itself were wrong.
    ASSERT_EQ(contact.IsColliding(), c.colliding);
    if (!c.colliding)
        return;
    EXPECT_TRUE(Near(contact.GetNormal(), c.normal));
    EXPECT_TRUE(Near(contact.GetOppositeNormal(), -c.normal));
    EXPECT_NEAR(contact.GetPenetration(), c.depth, 1e-5f);
}

// The half sizes add up to 2 on each axis, so the overlap is 2 minus the distance between centres,
// and the axis with the smaller overlap wins. For (-1, 0.5) that is 1 on x against 1.5 on y, so
// the first box leaves to the right by 1. At distance 2 the overlap is 0 and still counts as a
// contact, unlike the circle cases further down.
INSTANTIATE_TEST_SUITE_P(Cases, BoxPairTest,
                         testing::Values(BoxPairCase{{1.5f, 0.0f}, true, {-1.0f, 0.0f}, 0.5f},
                                         BoxPairCase{{2.0f, 0.0f}, true, {-1.0f, 0.0f}, 0.0f}, // touching
                                         BoxPairCase{{2.5f, 0.0f}, false, {}, 0.0f},
                                         BoxPairCase{{0.0f, -1.75f}, true, {0.0f, 1.0f}, 0.25f},
                                         BoxPairCase{{-1.0f, 0.5f}, true, {1.0f, 0.0f}, 1.0f}));

TEST(ContactTests, ABoxAgainstAnOrientedBoxTurnedByFortyFiveDegrees)
{
    X::Space space;
    const X::Entity a = MakeBox(space, {0.0f, 0.0f}, {2.0f, 2.0f}, 4, 6);
    // A unit-diagonal diamond whose left tip reaches 0.2 into the box.
    const float half = std::sqrt(2.0f) * 0.5f;
    // The half diagonal of a unit square is about 0.707, so the centre lies at about 1.507 and the
    // left tip at 0.8, inside the box's right face at x = 1.
    const X::Entity b = MakeOrientedBox(space, {1.0f + half - 0.2f, 0.0f}, {1.0f, 1.0f}, 45.0f, 8, 6);
    const ContactInfo contact = TestAABBOBB(space.GetComponent<AABBCollider>(a), Handle(space, a),
                                            space.GetComponent<OBBCollider>(b), Handle(space, b));
    ASSERT_TRUE(contact.IsColliding());
    // Only the side and the sign are checked here: the box must be pushed left, away from the
    // diamond, by some positive depth.
    EXPECT_LT(contact.GetNormal().x, 0.0f);
    EXPECT_GT(contact.GetPenetration(), 0.0f);

    // Moves only the transform, so the tip now stands at 1.1, a gap of 0.1 from the face. The
    // collider is not rebuilt, so the second test has to work from the transform's present
    // position.
    space.GetComponent<CTransform>(b).SetX(1.0f + half + 0.1f);
    EXPECT_FALSE(TestAABBOBB(space.GetComponent<AABBCollider>(a), Handle(space, a), space.GetComponent<OBBCollider>(b),
                             Handle(space, b))
                     .IsColliding());
}

// One row of the box and circle table: only the circle's centre varies. `normal` is the direction
// in which the box, not the circle, moves out, and an apart row leaves it empty.
struct BoxCircleCase
{
    glm::vec2 centre;
    bool colliding;
    glm::vec2 normal;
    float depth;
};

class BoxCircleTest : public testing::TestWithParam<BoxCircleCase>
{
};

// The box spans (0, 0) to (2, 2); the circle's radius is 1.
TEST_P(BoxCircleTest, ClosestPointGivesTheBoxsWayOut)
{
    const BoxCircleCase& c = GetParam();
    X::Space space;
    const X::Entity box = MakeBox(space, {1.0f, 1.0f}, {2.0f, 2.0f}, 4, 6);
    const X::Entity circle = MakeCircle(space, c.centre, 1.0f, 32, 4);
    // The box is the first argument, which is why the expected normals point from the circle
    // towards the box.
    const ContactInfo contact = TestAABBCircle(space.GetComponent<AABBCollider>(box), Handle(space, box),
                                               space.GetComponent<CircleCollider>(circle), Handle(space, circle));
    ASSERT_EQ(contact.IsColliding(), c.colliding);
    if (!c.colliding)
        return;
    EXPECT_TRUE(Near(contact.GetNormal(), c.normal));
    EXPECT_NEAR(contact.GetPenetration(), c.depth, 1e-5f);
}

// With the centre outside, the depth is the radius minus the distance to the closest point of the
// box: from (2.5, 1) that is 1 - 0.5 = 0.5. With the centre inside, it is the radius plus the
// distance to the nearest face: from (1.8, 1) the right face is 0.2 away, which gives 1.2. On the
// border the closest point is the centre itself, so there is no offset to take a direction from,
// and the normal has to come from the face.
INSTANTIATE_TEST_SUITE_P(Cases, BoxCircleTest,
                         testing::Values(BoxCircleCase{{3.0f, 1.0f}, false, {}, 0.0f}, // distance 1 is not less
                                         BoxCircleCase{{2.5f, 1.0f}, true, {-1.0f, 0.0f}, 0.5f},
                                         BoxCircleCase{{1.0f, -0.5f}, true, {0.0f, 1.0f}, 0.5f},
                                         // centre inside: out through the nearest face
                                         BoxCircleCase{{1.8f, 1.0f}, true, {-1.0f, 0.0f}, 1.2f},
                                         BoxCircleCase{{1.0f, 0.1f}, true, {0.0f, 1.0f}, 1.1f},
                                         // centre on the border
                                         BoxCircleCase{{0.0f, 1.0f}, true, {1.0f, 0.0f}, 1.0f}));

TEST(ContactTests, CirclesMeetOnlyWhenCloserThanTheirRadii)
{
    // Works on plain centres and radii, without entities. The radii add up to 2 and the centres
    // are 1 apart, so the depth is 1 and the first circle leaves to the left.
    const ContactInfo overlapping = CircleCircleContact({0.0f, 0.0f}, 1.0f, {1.0f, 0.0f}, 1.0f);
    ASSERT_TRUE(overlapping.IsColliding());
    EXPECT_TRUE(Near(overlapping.GetNormal(), {-1.0f, 0.0f}));
    EXPECT_NEAR(overlapping.GetPenetration(), 1.0f, 1e-6f);
    // The distance equals the sum of the radii, and circles that merely touch do not collide.
    EXPECT_FALSE(CircleCircleContact({0.0f, 0.0f}, 1.0f, {2.0f, 0.0f}, 1.0f).IsColliding());
}

TEST(ContactTests, CoincidentCirclesSeparateUpwards)
{
    X::Space space;
    const X::Entity a = MakeCircle(space, {3.0f, 4.0f}, 1.0f, 8, 6);
    const X::Entity b = MakeCircle(space, {3.0f, 4.0f}, 0.5f, 8, 6);
    // The offset between the centres is zero, so normalising it would divide by zero. The result
    // must be a fixed upward normal for the first circle and the full sum of the radii, 1 + 0.5,
    // as depth.
    const ContactInfo contact = TestCircleCircle(space.GetComponent<CircleCollider>(a), Handle(space, a),
                                                 space.GetComponent<CircleCollider>(b), Handle(space, b));
    ASSERT_TRUE(contact.IsColliding());
    EXPECT_TRUE(Near(contact.GetNormal(), {0.0f, 1.0f}));
    EXPECT_TRUE(Near(contact.GetOppositeNormal(), {0.0f, -1.0f}));
    EXPECT_NEAR(contact.GetPenetration(), 1.5f, 1e-6f);
}

TEST(ContactTests, AnOrientedBoxAndACircle)
{
    X::Space space;
    const X::Entity box = MakeOrientedBox(space, {0.0f, 0.0f}, {2.0f, 2.0f}, 45.0f, 8, 6);
    const X::Entity circle = MakeCircle(space, {1.6f, 0.0f}, 0.5f, 32, 4);
    // Looks up the colliders and makes the handles anew on each call, so every check sees the
    // circle where it was last moved.
    const auto test = [&]
    {
        return TestOBBCircle(space.GetComponent<OBBCollider>(box), Handle(space, box),
                             space.GetComponent<CircleCollider>(circle), Handle(space, circle));
    };
    // The diamond's right tip is at sqrt(2); the circle reaches 1.1.
    ContactInfo contact = test();
    ASSERT_TRUE(contact.IsColliding());
    EXPECT_LT(contact.GetNormal().x, 0.0f);
    // The circle now reaches left to 1.5, just past the tip at about 1.414.
    space.GetComponent<CTransform>(circle).SetX(2.0f);
    EXPECT_FALSE(test().IsColliding());
    // Off the tip along a face normal: apart although the bounds overlap.
    space.GetComponent<CTransform>(circle).SetPosition({1.2f, 1.2f});
    // The centre is about 1.697 from the origin along the face normal, while the face is 1 away
    // and the radius is 0.5, which leaves a gap of about 0.197. A test of the bounds alone would
    // report a hit.
    EXPECT_FALSE(test().IsColliding());
}

TEST(ContactTests, DisabledOrUnusableCollidersNeverCollide)
{
    X::Space space;
    const X::Entity a = MakeBox(space, {0.0f, 0.0f}, {2.0f, 2.0f}, 4, 6);
    const X::Entity b = MakeBox(space, {0.5f, 0.0f}, {2.0f, 2.0f}, 2, 2);
    const auto test = [&]
    {
        return TestAABBAABB(space.GetComponent<AABBCollider>(a), Handle(space, a), space.GetComponent<AABBCollider>(b),
                            Handle(space, b));
    };
    // Shows that the pair overlaps to begin with, so the negative results below come from the
    // change made just before each of them.
    ASSERT_TRUE(test().IsColliding());
    space.GetComponent<AABBCollider>(b).SetEnabled(false);
    EXPECT_FALSE(test().IsColliding());
    // Enabled again so that the last check depends on the zero scale and not on the flag.
    space.GetComponent<AABBCollider>(b).SetEnabled(true);
    // A zero scale on one axis: the relative size would be infinite.
    space.GetComponent<CTransform>(a).SetScale({0.0f, 2.0f});
    EXPECT_FALSE(test().IsColliding());
}
} // namespace
