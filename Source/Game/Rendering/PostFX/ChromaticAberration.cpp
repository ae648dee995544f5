#include "Game/Rendering/PostFX/ChromaticAberration.h"

#include <cmath>

namespace PostFX
{
bool ChromaticAberration::IsIdle() const
{
    // The shader shifts by round(value * 4) texels; a not-a-number value runs.
    return std::abs(value * 4.0f) < 0.5f;
}

void ChromaticAberration::Update(float dt)
{
    if (paused)
        return;
    value = AberrationAmount(remaining, duration, strength);
    remaining = CountDown(remaining, dt);
}
} // namespace PostFX
