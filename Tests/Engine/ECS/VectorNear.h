/*
 * Compares a vector with two expected components and, on a mismatch, returns a failure that prints
 * both pairs.
 */
#pragma once
// Float vector comparison for the transform tests.

#include <cmath>
#include <glm/vec2.hpp>
#include <gtest/gtest.h>

namespace ECSTest
{
inline ::testing::AssertionResult Near(glm::vec2 actual, float x, float y, float tolerance = 1e-5f)
{
    // The axes are checked separately, and a NaN component fails.
    if (std::fabs(actual.x - x) <= tolerance && std::fabs(actual.y - y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") is not near (" << x << ", " << y
                                         << ")";
}
} // namespace ECSTest
