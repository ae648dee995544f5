/*
 * Holds one function pointer that is never null, so GetDeltaTime can call it without a check.
 */
#include "Engine/Source/Core/FrameTime.h"

namespace FrameTime
{
namespace
{
float NoTimeStep()
{
    return 0.0f;
}

Source g_source = &NoTimeStep;
} // namespace

void SetSource(Source source)
{
    g_source = source != nullptr ? source : &NoTimeStep;
}

float GetDeltaTime()
{
    return g_source();
}
} // namespace FrameTime
