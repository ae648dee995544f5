// The unit shapes, the transform, the convex hull and the convex intersection
// test: its agreement with the separating-axis test, its draws from the shared
// rand sequence and its iteration cap.

#include "Engine/Physics/PhysicsFixture.h"
#include "Engine/Source/Physics/CollisionGeometry.h"
#include "Engine/Source/Physics/ContactTests.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

using namespace PhysicsTest;
using namespace CollisionGeometry;

namespace
{
std::vector<glm::vec2> Square(glm::vec2 centre, glm::vec2 size, float angle = 0.0f)
{
    const Quad corners = TransformedSquare(MakeTransform(centre, true, angle, true, size, true));
    return {corners.begin(), corners.end()};
}

float Cross(glm::vec2 u, glm::vec2 v)
{
    return u.x * v.y - u.y * v.x;
}

TEST(CollisionGeometry, TransformRotatesThenScalesThenTranslates)
{
    const Affine m = MakeTransform({10.0f, 20.0f}, true, 1.5707964f, true, {2.0f, 3.0f}, true);
    // (1, 0) turns to (0, 1), scales to (0, 3), moves to (10, 23).
    EXPECT_TRUE(Near(m.Apply({1.0f, 0.0f}), {10.0f, 23.0f}));
    const Affine still = MakeTransform({10.0f, 20.0f}, false, 1e-8f, true, {2.0f, 3.0f}, false);
    EXPECT_TRUE(Near(still.Apply({1.0f, 1.0f}), {1.0f, 1.0f}));
}

TEST(CollisionGeometry, UnitShapes)
{
    EXPECT_TRUE(Near(UnitSquare()[0], {-0.5f, 0.5f}));
    EXPECT_TRUE(Near(UnitSquare()[1], {0.5f, 0.5f}));
    EXPECT_TRUE(Near(UnitSquare()[2], {0.5f, -0.5f}));
    EXPECT_TRUE(Near(UnitSquare()[3], {-0.5f, -0.5f}));
    const CircleOutline& outline = UnitCircleOutline();
    EXPECT_TRUE(Near(outline[0], {0.5f, 0.0f}));
    EXPECT_TRUE(Near(outline[30], {0.5f, 0.0f}));
    EXPECT_TRUE(Near(outline[15], {-0.5f, 0.0f}));
    const Quad normals = EdgeNormals(UnitSquare());
    EXPECT_TRUE(Near(normals[0], {-1.0f, 0.0f}));
    EXPECT_TRUE(Near(normals[1], {0.0f, 1.0f}));
    EXPECT_TRUE(Near(normals[2], {1.0f, 0.0f}));
    EXPECT_TRUE(Near(normals[3], {0.0f, -1.0f}));
}

TEST(CollisionGeometry, HullOfASquareSweptSidewaysDropsTheCollinearCorners)
{
    std::vector<glm::vec2> points = Square({0.0f, 0.0f}, {1.0f, 1.0f});
    const std::vector<glm::vec2> moved = Square({3.0f, 0.0f}, {1.0f, 1.0f});
    points.insert(points.end(), moved.begin(), moved.end());
    std::vector<glm::vec2> hull = ConvexHull(points);
    ASSERT_EQ(hull.size(), 4u);
    const auto has = [&](glm::vec2 p)
    { return std::any_of(hull.begin(), hull.end(), [&](glm::vec2 q) { return Near(q, p, 1e-6f); }); };
    EXPECT_TRUE(has({-0.5f, 0.5f}));
    EXPECT_TRUE(has({-0.5f, -0.5f}));
    EXPECT_TRUE(has({3.5f, 0.5f}));
    EXPECT_TRUE(has({3.5f, -0.5f}));
}

// Points a hair apart (closer than kEpsilon on both axes) count as one: each
// pair of twins on a ring leaves exactly one point, and so do the chains'
// shared ends. Rings of few points (as few as a swept box gives) and of many, tiny ones with twins a hair
// apart and rings in a level's units with twins that are equal.
TEST(CollisionGeometry, HullKeepsOnePointOfEveryPairOfTwins)
{
    struct Ring
    {
        int count;
        float radius;
        glm::vec2 centre;
        glm::vec2 twin;
    };
    for (const Ring& ring :
         {Ring{6, 1e-5f, {0.0f, 0.0f}, {5e-8f, 0.0f}}, Ring{12, 1e-5f, {0.0f, 0.0f}, {5e-8f, 0.0f}},
          Ring{80, 1e-5f, {0.0f, 0.0f}, {5e-8f, 0.0f}}, Ring{6, 100.0f, {320.0f, 180.0f}, {0.0f, 0.0f}},
          Ring{12, 100.0f, {320.0f, 180.0f}, {0.0f, 0.0f}}, Ring{80, 100.0f, {320.0f, 180.0f}, {0.0f, 0.0f}}})
    {
        const int count = ring.count;
        std::vector<glm::vec2> points;
        for (int i = 0; i < count; ++i)
        {
            const float angle = static_cast<float>(i) * 6.2831855f / static_cast<float>(count) + 0.1f;
            const glm::vec2 p = ring.centre + ring.radius * glm::vec2(std::cos(angle), std::sin(angle));
            points.push_back(p);
            points.push_back(p + ring.twin);
        }
        const std::vector<glm::vec2> hull = ConvexHull(points);
        EXPECT_EQ(hull.size(), static_cast<size_t>(count)) << count << " points of radius " << ring.radius;
        for (size_t i = 0; i < hull.size(); ++i)
        {
            for (size_t j = i + 1; j < hull.size(); ++j)
                EXPECT_FALSE(std::fabs(hull[i].x - hull[j].x) < kEpsilon && std::fabs(hull[i].y - hull[j].y) < kEpsilon)
                    << count << " points of radius " << ring.radius << ": " << i << " and " << j;
        }
    }
}

// For random point clouds: the hull is a strictly convex ring (all turns one
// way) with every input point inside or on it, and no point repeated.
TEST(CollisionGeometry, HullEnclosesEveryPointWithStrictTurns)
{
    std::srand(1234);
    for (int run = 0; run < 200; ++run)
    {
        std::vector<glm::vec2> points(3 + std::rand() % 40);
        for (glm::vec2& p : points)
            p = {static_cast<float>(std::rand() % 200) - 100.0f, static_cast<float>(std::rand() % 200) - 100.0f};
        const std::vector<glm::vec2> hull = ConvexHull(points);
        if (hull.size() < 3)
            continue; // all points on one line
        float turn = 0.0f;
        for (size_t i = 0; i < hull.size(); ++i)
        {
            const glm::vec2 a = hull[i], b = hull[(i + 1) % hull.size()], c = hull[(i + 2) % hull.size()];
            const float cross = Cross(b - a, c - b);
            ASSERT_NE(cross, 0.0f) << "run " << run;
            if (turn == 0.0f)
                turn = cross;
            ASSERT_GT(cross * turn, 0.0f) << "run " << run;
        }
        for (const glm::vec2& p : points)
        {
            for (size_t i = 0; i < hull.size(); ++i)
            {
                const glm::vec2 a = hull[i], b = hull[(i + 1) % hull.size()];
                ASSERT_GE(Cross(b - a, p - a) * turn, -1e-3f) << "run " << run;
            }
        }
    }
}

// For fixed seeds, on random boxes: GJK and the separating axes agree, except
// on boxes that only touch, where GJK may go either way.
TEST(CollisionGeometry, IntersectAgreesWithTheSeparatingAxisTest)
{
    for (unsigned seed : {1u, 7u, 2024u})
    {
        std::srand(seed);
        const auto uniform = [](float lo, float hi)
        { return lo + (hi - lo) * static_cast<float>(std::rand() % 10000) / 10000.0f; };
        for (int run = 0; run < 300; ++run)
        {
            const std::vector<glm::vec2> a =
                Square({uniform(-5, 5), uniform(-5, 5)}, {uniform(0.5f, 4), uniform(0.5f, 4)}, uniform(-3, 3));
            const std::vector<glm::vec2> b =
                Square({uniform(-5, 5), uniform(-5, 5)}, {uniform(0.5f, 4), uniform(0.5f, 4)}, uniform(-3, 3));
            const Quad qa = {a[0], a[1], a[2], a[3]};
            const Quad qb = {b[0], b[1], b[2], b[3]};
            const ContactInfo sat = SeparatingAxisTest(EdgeNormals(qa), a, EdgeNormals(qb), b);
            if (sat.IsColliding() && sat.GetPenetration() < 1e-3f)
                continue;
            EXPECT_EQ(Intersect(a, b), sat.IsColliding()) << "seed " << seed << " run " << run;
        }
    }
}

TEST(CollisionGeometry, IntersectDrawsFourValuesPerCallAndNoneForAnEmptySet)
{
    const std::vector<glm::vec2> a = Square({0.0f, 0.0f}, {1.0f, 1.0f});
    const std::vector<glm::vec2> apart = Square({2.0f, 0.0f}, {1.0f, 1.0f});
    const std::vector<glm::vec2> overlapping = Square({0.5f, 0.0f}, {1.0f, 1.0f});
    for (unsigned seed : {3u, 99u})
    {
        std::srand(seed);
        for (int i = 0; i < 4 * 3; ++i)
            (void)std::rand();
        const int expected = std::rand();

        std::srand(seed);
        EXPECT_TRUE(Intersect(a, overlapping));
        EXPECT_FALSE(Intersect(a, apart));
        EXPECT_FALSE(Intersect(a, std::vector<glm::vec2>{}));
        EXPECT_FALSE(Intersect(std::vector<glm::vec2>{}, a));
        EXPECT_TRUE(Intersect(overlapping, a));
        EXPECT_EQ(std::rand(), expected) << "seed " << seed;
    }
}

// A caller that already knows its answer skips the test but not its draws:
// the shared sequence must stand where the test would have left it.
TEST(CollisionGeometry, ASkippedIntersectDrawsWhatTheTestWould)
{
    const std::vector<glm::vec2> a = Square({0.0f, 0.0f}, {1.0f, 1.0f});
    const std::vector<glm::vec2> b = Square({0.5f, 0.0f}, {1.0f, 1.0f});
    const std::vector<glm::vec2> none;
    struct Case
    {
        const std::vector<glm::vec2>& first;
        const std::vector<glm::vec2>& second;
    };
    for (const Case& c : {Case{a, b}, Case{b, a}, Case{a, none}, Case{none, a}, Case{none, none}})
    {
        std::srand(5);
        (void)Intersect(c.first, c.second);
        const int expected = std::rand();
        std::srand(5);
        SkipIntersect(c.first, c.second);
        EXPECT_EQ(std::rand(), expected) << c.first.size() << " and " << c.second.size() << " points";
    }
}

TEST(CollisionGeometry, ACappedRunCountsAsNotIntersecting)
{
    // A thin sliver crossing a box: GJK needs more than one refinement.
    const std::vector<glm::vec2> box = Square({0.0f, 0.0f}, {1.0f, 1.0f});
    const std::vector<glm::vec2> sliver = Square({0.3f, 0.2f}, {6.0f, 0.05f}, 0.3f);
    std::srand(5);
    EXPECT_TRUE(Intersect(box, sliver));
    std::srand(5);
    EXPECT_FALSE(Intersect(box, sliver, 1));
    // Degenerate sets end too: coincident points, collinear points.
    const std::vector<glm::vec2> point = {{0.0f, 0.0f}};
    const std::vector<glm::vec2> line = {{-1.0f, 0.0f}, {1.0f, 0.0f}};
    EXPECT_FALSE(Intersect(point, std::vector<glm::vec2>{{1.0f, 1.0f}}));
    (void)Intersect(point, point);
    (void)Intersect(line, point);
}
} // namespace
