#include "Game/Rendering/PostFX/ChromaticAberration.h"

namespace PostFX
{
void ChromaticAberration::Update(float dt)
{
    if (paused)
        return;
    value = AberrationAmount(remaining, duration, strength);
    remaining = CountDown(remaining, dt);
}
} // namespace PostFX
