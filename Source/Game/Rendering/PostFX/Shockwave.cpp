#include "Game/Rendering/PostFX/Shockwave.h"

#include "Game/Rendering/PostFX/ScreenSpaceCameraTransform.h"

namespace PostFX
{
bool Shockwave::SpawnAt(int32_t slot, float lifetime, glm::vec2 position)
{
    if (!SpawnShockwave(record, slot, lifetime, position))
        return false;
    remaining = lifetime;
    return true;
}

void Shockwave::Update(float dt)
{
    if (!paused)
    {
        remaining = CountDown(remaining, dt);
        AdvanceShockwaves(record, dt);
    }
    record.transform = ScreenSpaceCameraTransform(cameraMatrix);
}
} // namespace PostFX
