/*
 * Turns a cursor offset and a pan vector into eased camera movement inside a box. UpdateEdgePush
 * and SetPanInput each overwrite a stored offset; Update adds both to the current position, clamps
 * the sum into the target and goes part of the way there. Writes to the camera pass through
 * MoveTo, which clamps too, so set the bounds before placing the camera.
 */
#include "Game/LevelEditor/CameraController.h"

#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/Rendering/CCamera.h"

#include <algorithm>
#include <glm/geometric.hpp>

namespace LevelEditor
{
CameraController::CameraController(X::Space& worldSpace, X::Entity cameraEntity, X::Entity cursor)
    : space(&worldSpace), camera(cameraEntity), cursorEntity(cursor)
{
}

void CameraController::SetBounds(glm::vec2 low, glm::vec2 high, float margin)
{
    boundsMin = low - glm::vec2(margin);
    boundsMax = high + glm::vec2(margin);
}

void CameraController::FitToGrid(glm::vec2 gridSize)
{
    // A 1000 by 200 grid overhangs by (360, -160), so the bounds run from (-80, -240) to (440,
    // 80); min and max keep low below high even when the grid is smaller than the view.
    const glm::vec2 overhang = gridSize - kView;
    SetBounds(glm::min(glm::vec2(0.0f), overhang), glm::max(glm::vec2(0.0f), overhang), kFitMargin);
}

glm::vec2 CameraController::Clamp(glm::vec2 position) const
{
    return {std::min(boundsMax.x, std::max(boundsMin.x, position.x)),
            std::min(boundsMax.y, std::max(boundsMin.y, position.y))};
}

void CameraController::SetPosition(glm::vec2 position)
{
    target = Clamp(position);
    MoveTo(target);
}

void CameraController::MoveTo(glm::vec2 position)
{
    const glm::vec2 clamped = Clamp(position);
    space->GetComponent<CTransform>(camera).SetPosition(clamped);
    CCamera& view = space->GetComponent<CCamera>(camera);
    view.position.x = clamped.x;
    view.position.y = clamped.y;
    view.dirty = true;
}

glm::vec2 CameraController::GetPosition() const
{
    return space->GetComponent<CTransform>(camera).GetPosition();
}

float CameraController::EdgeRamp(float position, float extent, float margin)
{
    // With extent 640 and margin 30, 15 gives -0.5 and 625 gives 0.5. A cursor outside the view
    // goes past -1 or 1.
    if (position < margin)
        return (position - margin) / margin;
    if (position > extent - margin)
        return (position - (extent - margin)) / margin;
    return 0.0f;
}

void CameraController::UpdateEdgePush(float dt)
{
    const glm::vec2 cursor = space->GetComponent<CTransform>(cursorEntity).GetPosition();
    const glm::vec2 ramp{EdgeRamp(cursor.x, kView.x, edgeMargin), EdgeRamp(cursor.y, kView.y, edgeMargin)};
    edgePush = ramp * edgeSpeed * dt;
}

void CameraController::Update(float dt)
{
    const glm::vec2 position = GetPosition();
    // Recomputed from where the camera is now, so a target left by SetPosition lasts only until
    // the next update.
    target = Clamp(position + edgePush + panInput);
    const glm::vec2 step = target - position;
    // At dt 0.02 this covers a fifth of the remaining distance.
    if (glm::length(step) > kDeadDistance)
        MoveTo(position + step * dt * 10.0f);
}
} // namespace LevelEditor
