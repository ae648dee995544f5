/*
 * Wraps a camera matrix in the changes of coordinates that let it act on normalised screen points.
 */
#include "Game/Rendering/PostFX/ScreenSpaceCameraTransform.h"

#include <glm/gtc/matrix_transform.hpp>

namespace PostFX
{
glm::mat4 ScreenSpaceCameraTransform(const glm::mat4& cameraMatrix)
{
    const glm::mat4 identity(1.0f);
    const glm::mat4 scale = glm::scale(identity, glm::vec3(640.0f, 360.0f, 1.0f));
    const glm::mat4 unscale = glm::scale(identity, glm::vec3(1.0f / 640.0f, 1.0f / 360.0f, 1.0f));
    const glm::mat4 flip = glm::scale(identity, glm::vec3(1.0f, -1.0f, 1.0f));
    const glm::mat4 up = glm::translate(identity, glm::vec3(0.0f, 360.0f, 0.0f));
    const glm::mat4 down = glm::translate(identity, glm::vec3(0.0f, -360.0f, 0.0f));
    // Applied right to left. With a camera that moves by (64, 36), the point (0.5, 0.5) becomes
    // (320, 180), then (384, 216) with y up, and ends at (0.6, 0.4).
    return unscale * up * flip * cameraMatrix * flip * down * scale;
}
} // namespace PostFX
