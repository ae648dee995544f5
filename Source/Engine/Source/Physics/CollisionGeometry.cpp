#include "Engine/Source/Physics/CollisionGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace CollisionGeometry
{
Affine Affine::operator*(const Affine& o) const
{
    Affine r;
    r.m00 = m00 * o.m00 + m01 * o.m10;
    r.m01 = m00 * o.m01 + m01 * o.m11;
    r.m02 = m00 * o.m02 + m01 * o.m12 + m02;
    r.m10 = m10 * o.m00 + m11 * o.m10;
    r.m11 = m10 * o.m01 + m11 * o.m11;
    r.m12 = m10 * o.m02 + m11 * o.m12 + m12;
    return r;
}

Affine MakeTransform(glm::vec2 translation, bool applyTranslation, float angle, bool applyRotation, glm::vec2 scale,
                     bool applyScale)
{
    Affine m;
    const glm::vec2 s = applyScale ? scale : glm::vec2(1.0f);
    m.m00 = s.x;
    m.m11 = s.y;
    if (applyRotation && std::fabs(angle) > kEpsilon)
    {
        const float c = std::cos(angle);
        const float n = std::sin(angle);
        m.m00 = c * s.x;
        m.m01 = -n * s.x;
        m.m10 = n * s.y;
        m.m11 = c * s.y;
    }
    if (applyTranslation)
    {
        m.m02 = translation.x;
        m.m12 = translation.y;
    }
    return m;
}

const Quad& UnitSquare()
{
    static const Quad square = {glm::vec2(-0.5f, 0.5f), glm::vec2(0.5f, 0.5f), glm::vec2(0.5f, -0.5f),
                                glm::vec2(-0.5f, -0.5f)};
    return square;
}

const CircleOutline& UnitCircleOutline()
{
    static const CircleOutline outline = []
    {
        CircleOutline points;
        for (size_t i = 0; i + 1 < kCircleOutlinePoints; ++i)
        {
            const float angle = static_cast<float>(i) * 6.2831855f / 30.0f;
            points[i] = {std::cos(angle) * 0.5f, std::sin(angle) * 0.5f};
        }
        points[kCircleOutlinePoints - 1] = {0.5f, 0.0f};
        return points;
    }();
    return outline;
}

Quad TransformedSquare(const Affine& transform)
{
    Quad corners;
    for (size_t i = 0; i < 4; ++i)
        corners[i] = transform.Apply(UnitSquare()[i]);
    return corners;
}

Quad EdgeNormals(const Quad& c)
{
    const std::array<glm::vec2, 4> edges = {c[0] - c[3], c[1] - c[0], c[2] - c[1], c[3] - c[2]};
    Quad normals;
    for (size_t i = 0; i < 4; ++i)
        normals[i] = glm::vec2(-edges[i].y, edges[i].x) / glm::length(edges[i]);
    return normals;
}

namespace
{
float Cross(glm::vec2 u, glm::vec2 v)
{
    return u.x * v.y - u.y * v.x;
}

// Appends `p` to a monotone chain, first dropping the points it makes turn
// the wrong way or lie on a line.
template <typename Chain> void ExtendChain(Chain& chain, glm::vec2 p)
{
    while (chain.size() >= 2 &&
           Cross(chain[chain.size() - 1] - chain[chain.size() - 2], p - chain[chain.size() - 2]) >= 0.0f)
        chain.pop_back();
    chain.push_back(p);
}

bool Near(glm::vec2 a, glm::vec2 b)
{
    return (static_cast<int>(std::fabs(a.x - b.x) < kEpsilon) & static_cast<int>(std::fabs(a.y - b.y) < kEpsilon)) != 0;
}

constexpr size_t kMaskedHullPoints = 64;
// The size up to which libstdc++'s std::sort sorts by insertion alone.
constexpr size_t kPlainSortPoints = 16;

// The same drop as the scan in ConvexHull, for a sequence of at most 64
// points: each pair is compared once (nearness is symmetric), and a point is
// dropped when a partner still stands, in the order the scan would drop them.
// No point is moved until the end.
// Returns how many points are kept, at the front.
size_t DropRepeatedMasked(glm::vec2* hull, size_t n)
{
    // Two distinct finite floats of size 1 or more lie at least kEpsilon
    // apart, so where every coordinate is such a float (a level in its units)
    // two points are near exactly when their bits are equal.
    bool large = true;
    for (size_t i = 0; i < n; ++i)
    {
        const glm::vec2 size = glm::abs(hull[i]);
        large &= (static_cast<int>(size.x >= 1.0f) & static_cast<int>(size.x <= kMaxFloat) &
                  static_cast<int>(size.y >= 1.0f) & static_cast<int>(size.y <= kMaxFloat)) != 0;
    }
    if (large)
    {
        // Equality is transitive, so of equal points the scan keeps the
        // last: a point is dropped exactly when one after it is equal.
        std::array<uint64_t, kMaskedHullPoints> bits;
        static_assert(sizeof(glm::vec2) == sizeof(uint64_t), "a point is read as one word");
        std::memcpy(bits.data(), hull, n * sizeof(uint64_t));
        size_t kept = 0;
        for (size_t i = 0; i < n; ++i)
        {
            bool later = false;
            for (size_t j = i + 1; j < n; ++j)
                later |= bits[i] == bits[j];
            if (!later)
                hull[kept++] = hull[i];
        }
        return kept;
    }
    std::array<uint64_t, kMaskedHullPoints> partners{};
    for (size_t i = 0; i < n; ++i)
    {
        for (size_t j = i + 1; j < n; ++j)
        {
            const uint64_t near = static_cast<uint64_t>(Near(hull[i], hull[j]));
            partners[i] |= near << j;
            partners[j] |= near << i;
        }
    }
    uint64_t standing = n == kMaskedHullPoints ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
    for (size_t i = 0; i < n; ++i)
    {
        if ((partners[i] & standing) != 0)
            standing &= ~(uint64_t{1} << i);
    }
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i)
    {
        if (((standing >> i) & 1u) != 0)
            hull[kept++] = hull[i];
    }
    return kept;
}

// A chain of a few points on the stack, for the hulls of a swept box.
template <size_t N> struct FixedChain
{
    std::array<glm::vec2, N> points;
    size_t count = 0;

    size_t size() const { return count; }
    const glm::vec2& operator[](size_t i) const { return points[i]; }
    void pop_back() { --count; }
    void push_back(glm::vec2 p) { points[count++] = p; }
};
} // namespace

void ConvexHull(std::span<glm::vec2> points, std::vector<glm::vec2>& hull)
{
    hull.clear();
    if (points.size() < 2)
    {
        hull.assign(points.begin(), points.end());
        return;
    }
    // The order's test is made whole, without a branch between its parts:
    // the points of a swept box give it no pattern to predict.
    const auto before = [](glm::vec2 p, glm::vec2 q)
    {
        return (static_cast<int>(p.x < q.x) |
                (static_cast<int>(std::fabs(p.x - q.x) < kEpsilon) & static_cast<int>(p.y < q.y))) != 0;
    };
    // Points whose x differ by less than kEpsilon can each come before the
    // other, which is no strict order: std::sort's partitions then run past
    // the ends of the points. Up to 16 points it sorts by insertion, whose
    // walks stop at the first point; more (a swept circle) are sorted here by
    // a plain insertion that stops there as well. Where the order is strict
    // the two give the same sequence.
    if (points.size() <= kPlainSortPoints)
    {
        std::sort(points.begin(), points.end(), before);
    }
    else
    {
        for (size_t i = 1; i < points.size(); ++i)
        {
            const glm::vec2 p = points[i];
            size_t j = i;
            for (; j > 0 && before(p, points[j - 1]); --j)
                points[j] = points[j - 1];
            points[j] = p;
        }
    }

    const size_t last = points.size() - 1;
    // A few points (a swept box): both chains are built on the stack, in the
    // order the result takes them, and only the kept points are written out.
    if (points.size() <= kPlainSortPoints)
    {
        FixedChain<kPlainSortPoints> one;
        one.push_back(points[0]);
        one.push_back(points[1]);
        for (size_t i = 2; i < points.size(); ++i)
            ExtendChain(one, points[i]);
        FixedChain<2 * kPlainSortPoints> all;
        all.push_back(points[last]);
        all.push_back(points[last - 1]);
        for (size_t i = last - 1; i-- > 0;)
            ExtendChain(all, points[i]);
        for (size_t i = 0; i < one.count; ++i)
            all.push_back(one.points[i]);
        static_assert(2 * kPlainSortPoints <= kMaskedHullPoints);
        const size_t kept = DropRepeatedMasked(all.points.data(), all.count);
        hull.assign(all.points.begin(), all.points.begin() + static_cast<std::ptrdiff_t>(kept));
        return;
    }

    // The second chain is built straight into the result, the first into a
    // reused scratch list (the physics runs on the main thread only).
    static std::vector<glm::vec2> chainOne;
    chainOne.clear();
    chainOne.push_back(points[0]);
    chainOne.push_back(points[1]);
    for (size_t i = 2; i < points.size(); ++i)
        ExtendChain(chainOne, points[i]);

    hull.push_back(points[last]);
    hull.push_back(points[last - 1]);
    for (size_t i = last - 1; i-- > 0;)
        ExtendChain(hull, points[i]);
    hull.insert(hull.end(), chainOne.begin(), chainOne.end());

    // The chains share their end points; drop, first to last, every point that
    // another point of the sequence repeats. An erasure only takes partners
    // away, so the points before it still have none and the scan goes on
    // from where it erased.
    if (hull.size() <= kMaskedHullPoints)
    {
        hull.resize(DropRepeatedMasked(hull.data(), hull.size()));
        return;
    }
    size_t i = 0;
    while (i < hull.size())
    {
        // Every point is compared, without a branch per point.
        bool repeated = false;
        for (size_t j = 0; j < hull.size(); ++j)
            repeated |= (i != j) & Near(hull[i], hull[j]);
        if (repeated)
            hull.erase(hull.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

std::vector<glm::vec2> ConvexHull(std::vector<glm::vec2> points)
{
    std::vector<glm::vec2> hull;
    ConvexHull(std::span<glm::vec2>(points), hull);
    return hull;
}

void SweptHull(std::span<const glm::vec2> start, std::span<const glm::vec2> end, std::vector<glm::vec2>& hull)
{
    // A swept box's eight points are gathered on the stack.
    if (start.size() + end.size() <= kPlainSortPoints)
    {
        std::array<glm::vec2, kPlainSortPoints> few;
        std::copy(end.begin(), end.end(), std::copy(start.begin(), start.end(), few.begin()));
        ConvexHull(std::span<glm::vec2>(few.data(), start.size() + end.size()), hull);
        return;
    }
    static std::vector<glm::vec2> points;
    points.assign(start.begin(), start.end());
    points.insert(points.end(), end.begin(), end.end());
    ConvexHull(std::span<glm::vec2>(points), hull);
}

namespace
{
// The first point of `points` farthest along `d`. The choice is made
// without a branch: which point of a hull leads follows no pattern.
glm::vec2 Farthest(std::span<const glm::vec2> points, glm::vec2 d)
{
    float best = -kMaxFloat;
    size_t farthest = 0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const float dot = glm::dot(points[i], d);
        const bool further = dot > best;
        best = further ? dot : best;
        farthest = further ? i : farthest;
    }
    return points[farthest];
}
} // namespace

glm::vec2 Support(glm::vec2 d, std::span<const glm::vec2> a, std::span<const glm::vec2> b)
{
    return Farthest(a, d) - Farthest(b, -d);
}

bool UpdateSimplex(Simplex& simplex, glm::vec2& direction)
{
    const glm::vec2 a = simplex.points[simplex.count - 1];
    const glm::vec2 ao = -a;
    if (simplex.count == 2)
    {
        const glm::vec2 ab = simplex.points[0] - a;
        direction = ao * glm::dot(ab, ab) - ab * glm::dot(ab, ao);
        return false;
    }
    const glm::vec2 b = simplex.points[1];
    const glm::vec2 c = simplex.points[0];
    const glm::vec2 ab = b - a;
    const glm::vec2 ac = c - a;
    const glm::vec2 acPerp = ac * glm::dot(ac, ab) - ab * glm::dot(ac, ac);
    if (glm::dot(acPerp, ao) > 0.0f)
    {
        simplex.points = {c, a, a};
        simplex.count = 2;
        direction = acPerp;
        return false;
    }
    const glm::vec2 abPerp = ab * glm::dot(ac, ab) - ac * glm::dot(ab, ab);
    if (glm::dot(abPerp, ao) > 0.0f)
    {
        simplex.points = {b, a, a};
        simplex.count = 2;
        direction = abPerp;
        return false;
    }
    return true;
}

bool Intersect(std::span<const glm::vec2> a, std::span<const glm::vec2> b)
{
    return Intersect(a, b, kMaxIntersectIterations);
}

void SkipIntersect(std::span<const glm::vec2> a, std::span<const glm::vec2> b)
{
    if (a.empty() || b.empty())
        return;
    for (int draw = 0; draw < 4; ++draw)
        static_cast<void>(std::rand());
}

bool Intersect(std::span<const glm::vec2> a, std::span<const glm::vec2> b, int maxIterations)
{
    if (a.empty() || b.empty())
        return false;
    uint32_t draws[4];
    for (uint32_t& draw : draws)
        draw = static_cast<uint32_t>(std::rand() % 255);
    const uint32_t u = draws[0] + 256u * draws[1] + 65536u * draws[2] + 16777216u * draws[3];
    const float theta = static_cast<float>(u) * 2.3283064e-10f * 6.2831855f;
    glm::vec2 d(std::cos(theta), std::sin(theta));

    Simplex simplex;
    const glm::vec2 first = Support(d, a, b);
    simplex.Push(first);
    d = -first;
    for (int i = 0; i < maxIterations; ++i)
    {
        const glm::vec2 s = Support(d, a, b);
        if (!(glm::dot(s, d) > 0.0f))
            return false;
        simplex.Push(s);
        if (UpdateSimplex(simplex, d))
            return true;
    }
    return false;
}
} // namespace CollisionGeometry
