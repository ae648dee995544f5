#pragma once
// Re-expresses a camera matrix in normalised screen coordinates (0 to 1, y
// down), the coordinates the full-screen post effects sample in:
//
//   M = inverse(S) * T(0, 360, 0) * F * C * F * T(0, -360, 0) * S
//
// S scales to the 640 x 360 screen, F flips y, T moves; so a normalised point
// goes to the screen, to y up, through C, and back. Identity gives identity.

#include <glm/mat4x4.hpp>

namespace PostFX
{
glm::mat4 ScreenSpaceCameraTransform(const glm::mat4& cameraMatrix);
}
