#include "Game/Rendering/CCamera.h"

#include "Engine/Source/ECS/Query.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>

glm::mat4 CCamera::GetViewProjection()
{
    if (!dirty)
        return matrix;
    const glm::vec3 eye(position.x + shakeOffset.x, position.y + shakeOffset.y, position.z);
    const glm::mat4 view = glm::lookAtRH(eye, eye + forward, up);
    // A zoom written past SetZoom that would make the matrix infinite keeps the last scale.
    if (zoom > 0.0f && std::isfinite(zoom))
        viewScale = kScreenWidth / zoom;
    glm::mat4 scale(1.0f);
    scale[0][0] = viewScale;
    scale[1][1] = viewScale;
    matrix = scale * view;
    dirty = false;
    return matrix;
}

bool CCamera::SetZoom(float newZoom)
{
    if (!(newZoom > 0.0f) || !std::isfinite(newZoom))
        return false;
    zoom = newZoom;
    dirty = true;
    return true;
}

void CCamera::StartShake(float strength, float duration)
{
    shakeStrength = strength;
    shakeDuration = duration;
    shakeRemaining = duration;
}

float CCamera::ShakeAngle(int r0, int r1, int r2, int r3)
{
    const uint32_t value = static_cast<uint32_t>(r0 % 255) | static_cast<uint32_t>(r1 % 255) << 8 |
                           static_cast<uint32_t>(r2 % 255) << 16 | static_cast<uint32_t>(r3 % 255) << 24;
    return static_cast<float>(value) * 2.3283064e-10f * 6.2831855f;
}

void CCamera::StepShake(float dt)
{
    if (paused || shakeRemaining <= 0.0f)
        return;
    const float ratio = shakeRemaining / shakeDuration;
    const float amplitude = shakeStrength * 0.5f;
    // Four separate statements: the draws must happen in this order.
    const int r0 = std::rand();
    const int r1 = std::rand();
    const int r2 = std::rand();
    const int r3 = std::rand();
    const float angle = ShakeAngle(r0, r1, r2, r3);
    shakeOffset = glm::vec2(std::cos(angle) * amplitude * ratio, std::sin(angle) * amplitude * ratio);
    const float before = shakeRemaining;
    shakeRemaining = std::max(shakeRemaining - dt, 0.0f);
    // A step that moved the shake marks the matrix stale; one that did not
    // (dt 0) leaves whatever the frame already decided.
    dirty |= std::fabs(shakeRemaining - before) > 1.1920929e-7f;
}

glm::mat4 SpaceCameraMatrix(X::Space& space)
{
    glm::mat4 camera(1.0f);
    X::Internal::Query<CCamera>::ForEach(space, [&](X::Entity, CCamera& c) { camera = c.GetViewProjection(); });
    return camera;
}
