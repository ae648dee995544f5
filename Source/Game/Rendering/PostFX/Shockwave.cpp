/*
 * Starts, ages and reports shockwaves, keeping the slots in the uniform record that the shader
 * reads.
 */
#include "Game/Rendering/PostFX/Shockwave.h"

#include "Game/Rendering/PostFX/ScreenSpaceCameraTransform.h"

namespace PostFX
{
bool Shockwave::IsIdle() const
{
    // The shader's own test of a free slot; a not-a-number duration runs.
    for (int32_t slot = 0; slot < kShockwaveSlots; ++slot)
        if (!(record.durations[slot] <= 0.0f))
            return false;
    return true;
}

bool Shockwave::SpawnAt(int32_t slot, float lifetime, glm::vec2 position)
{
    if (!SpawnShockwave(record, slot, lifetime, position))
        return false;
    // Follows the latest spawn only. Older slots may outlast it, which is why IsIdle tests the
    // slot durations instead.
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
    // Refreshed even while paused, so frozen waves keep their place under a moving camera.
    record.transform = ScreenSpaceCameraTransform(cameraMatrix);
}
} // namespace PostFX
