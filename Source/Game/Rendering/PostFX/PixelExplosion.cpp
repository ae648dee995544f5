#include "Game/Rendering/PostFX/PixelExplosion.h"

#include "Game/Rendering/PostFX/ScreenSpaceCameraTransform.h"

namespace PostFX
{
void PixelExplosion::Update(float dt)
{
    if (!paused)
    {
        remaining = CountDown(remaining, dt);
        record.elapsed += dt;
    }
    record.transform = ScreenSpaceCameraTransform(cameraMatrix);
}
} // namespace PostFX
