/*
 * Advances the pixel explosion's clock and camera transform, and decides whether its pass has
 * anything to draw.
 */
#include "Game/Rendering/PostFX/PixelExplosion.h"

#include "Game/Rendering/PostFX/ScreenSpaceCameraTransform.h"

namespace PostFX
{
bool PixelExplosion::IsIdle() const
{
    const bool reservedZero = record.reserved0 == glm::vec4(0.0f) && record.reserved1[0] == 0.0f &&
                              record.reserved1[1] == 0.0f && record.reserved1[2] == 0.0f && record.reserved2 == 0;
    // A not-a-number remaining fails the comparison and so counts as no run.
    return !(remaining > 0.0f) && reservedZero;
}

void PixelExplosion::Update(float dt)
{
    if (!paused)
    {
        remaining = CountDown(remaining, dt);
        record.elapsed += dt;
    }
    // Outside the pause test, so a paused effect still follows the camera.
    record.transform = ScreenSpaceCameraTransform(cameraMatrix);
}
} // namespace PostFX
