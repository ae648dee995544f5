#pragma once
// The geometry under the colliders: the affine transform that places unit
// shapes, the unit square and circle outline, the convex hull that builds swept
// shapes, and the convex intersection test (GJK) that decides whether two swept
// shapes meet.
//
// Intersect starts from a random direction: it draws exactly four values from
// the C library's rand, the one sequence the whole program shares, on every
// call with two non-empty sets. The loop is capped; a run that reaches the cap
// (a degenerate simplex circling the origin) counts as not intersecting.
//
// Everything works on small fixed arrays or on caller-owned vectors, so a
// physics step allocates nothing once its vectors have grown.

#include <array>
#include <cstddef>
#include <glm/vec2.hpp>
#include <span>
#include <vector>

namespace CollisionGeometry
{
// The single-precision machine epsilon.
inline constexpr float kEpsilon = 1.1920929e-7f;
inline constexpr float kMaxFloat = 3.4028235e38f;
inline constexpr size_t kCircleOutlinePoints = 31;
inline constexpr int kMaxIntersectIterations = 32;

using Quad = std::array<glm::vec2, 4>;
using CircleOutline = std::array<glm::vec2, kCircleOutlinePoints>;

// A 2-D affine map: x' = m00 x + m01 y + m02, y' = m10 x + m11 y + m12.
struct Affine
{
    float m00 = 1.0f, m01 = 0.0f, m02 = 0.0f;
    float m10 = 0.0f, m11 = 1.0f, m12 = 0.0f;

    glm::vec2 Apply(glm::vec2 p) const { return {m00 * p.x + m01 * p.y + m02, m10 * p.x + m11 * p.y + m12}; }
    // (this x other)(p) = this(other(p)).
    Affine operator*(const Affine& other) const;
};

// Rotation first, then the per-axis scale, then the translation; a rotation of
// at most epsilon is no rotation.
Affine MakeTransform(glm::vec2 translation, bool applyTranslation, float angle, bool applyRotation, glm::vec2 scale,
                     bool applyScale);

// Top-left, top-right, bottom-right, bottom-left (y up), half a unit out.
const Quad& UnitSquare();
// 30 points round a circle of diameter 1, then the first once more.
const CircleOutline& UnitCircleOutline();

Quad TransformedSquare(const Affine& transform);

// The outward unit normals of the edges c0-c3, c1-c0, c2-c1, c3-c2.
Quad EdgeNormals(const Quad& corners);

// Writes the convex hull of `points` into `hull`; `points` is sorted in place.
// Collinear and near-duplicate points are dropped.
void ConvexHull(std::span<glm::vec2> points, std::vector<glm::vec2>& hull);
std::vector<glm::vec2> ConvexHull(std::vector<glm::vec2> points);
// The hull of a shape's points at the start and at the end of a motion.
void SweptHull(std::span<const glm::vec2> start, std::span<const glm::vec2> end, std::vector<glm::vec2>& hull);

// The point of the Minkowski difference A - B farthest along `direction`.
glm::vec2 Support(glm::vec2 direction, std::span<const glm::vec2> a, std::span<const glm::vec2> b);

// A simplex of two or three points, the newest last.
struct Simplex
{
    std::array<glm::vec2, 3> points;
    size_t count = 0;

    void Push(glm::vec2 p) { points[count++] = p; }
};

// Reduces the simplex towards the origin and sets the next search direction;
// true when the origin is enclosed.
bool UpdateSimplex(Simplex& simplex, glm::vec2& direction);

// True when the convex hulls of the two sets overlap. Empty sets never do (and
// draw nothing).
bool Intersect(std::span<const glm::vec2> a, std::span<const glm::vec2> b);
// The same with another cap on the refinement loop.
bool Intersect(std::span<const glm::vec2> a, std::span<const glm::vec2> b, int maxIterations);
// Draws from rand what Intersect would and tests nothing: a caller whose
// answer is already settled keeps the shared sequence where the test leaves it.
void SkipIntersect(std::span<const glm::vec2> a, std::span<const glm::vec2> b);
} // namespace CollisionGeometry
