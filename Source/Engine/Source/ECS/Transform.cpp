/*
 * Matrix product and guarded inverse.
 */
#include "Engine/Source/ECS/Transform.h"

#include <cmath>

namespace Transform
{
glm::mat3 Multiply(const glm::mat3& a, const glm::mat3& b)
{
    return a * b;
}

glm::mat3 Inverse(const glm::mat3& m)
{
    const float determinant = glm::determinant(m);
    // A tiny nonzero determinant can also overflow its reciprocal to infinity, so both cases
    // return the identity.
    if (determinant == 0.0f || !std::isfinite(1.0f / determinant))
        return glm::mat3(1.0f);
    return glm::inverse(m);
}
} // namespace Transform
