#include "Game/Rendering/CLight.h"

#include <algorithm>

namespace
{
float ClampRadius(float r)
{
    // NaN is neither below nor above the range: it becomes an empty light.
    if (!(r >= 0.0f))
        return 0.0f;
    return std::min(r, CLight::kMaxRadius);
}
} // namespace

CLight::CLight(glm::vec4 colour, float radius, int flag)
    : colour(colour), radius(ClampRadius(radius)), atlasIndex(0), castsShadows(flag == 1)
{
}

void CLight::SetRadius(float r)
{
    radius = ClampRadius(r);
}
