#include "Game/Rendering/CLight.h"

#include <algorithm>

float CLight::ClampRadius(float r)
{
    // NaN is neither below nor above the range: it becomes an empty light.
    if (!(r >= 0.0f))
        return 0.0f;
    return std::min(r, kMaxRadius);
}

CLight::CLight(glm::vec4 colour, float radius, int flag)
    : colour(colour), radius(ClampRadius(radius)), atlasIndex(0), castsShadows(flag == 1)
{
}

void CLight::SetRadius(float r)
{
    radius = ClampRadius(r);
}
