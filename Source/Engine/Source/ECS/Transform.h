#pragma once
// 3 by 3 matrix helpers of the 2-D transforms. Matrices are column-major with
// column vectors; points are (x, y, 1); a child's matrix composes as
// parent x child.

#include <glm/mat3x3.hpp>

namespace Transform
{
// a x b.
glm::mat3 Multiply(const glm::mat3& a, const glm::mat3& b);

// The inverse by adjugate over determinant. A singular matrix (a zero scale
// somewhere up a parent chain) has none; the identity is returned instead, so
// conversions through it pass values unchanged rather than turning positions
// into NaN.
glm::mat3 Inverse(const glm::mat3& m);
} // namespace Transform
