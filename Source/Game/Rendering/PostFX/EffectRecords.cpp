/*
 * Plain arithmetic on effect timers and shockwave slots, with no state beyond the record passed
 * in.
 */
#include "Game/Rendering/PostFX/EffectRecords.h"

namespace PostFX
{
float CountDown(float remaining, float dt)
{
    const float left = remaining - dt;
    return left > 0.0f ? left : 0.0f;
}

float AberrationAmount(float remaining, float duration, float strength)
{
    if (!(duration > 0.0f))
        return 0.0f;
    // With 0.25 of a duration of 1 left and strength 0.5, the amount is 0.125.
    return remaining / duration * strength;
}

glm::vec4 NormalisedScreenPosition(glm::vec2 position)
{
    // (320, 90) becomes (0.5, 0.75).
    return glm::vec4(position.x / 640.0f, (360.0f - position.y) / 360.0f, 0.0f, 1.0f);
}

bool SpawnShockwave(ShockwaveRecord& record, int32_t slot, float lifetime, glm::vec2 position)
{
    // Checked before any write, since the slot indexes fixed-size vectors.
    if (slot < 0 || slot >= kShockwaveSlots)
        return false;
    record.durations[slot] = lifetime;
    record.elapsed[slot] = 0.0f;
    record.positions[slot] = NormalisedScreenPosition(position);
    return true;
}

void AdvanceShockwaves(ShockwaveRecord& record, float dt)
{
    for (int32_t i = 0; i < kShockwaveSlots; ++i)
    {
        if (record.durations[i] > 0.0f)
            record.elapsed[i] += dt;
        // Strictly greater: a slot whose elapsed time equals its lifetime lives one more step. A
        // free slot holds 0 and 0, so it is left alone.
        if (record.elapsed[i] > record.durations[i])
        {
            record.elapsed[i] = 0.0f;
            record.durations[i] = 0.0f;
        }
    }
}
} // namespace PostFX
