#pragma once
// Moves the level editor's camera over the grid. A pan vector (stick or WASD)
// and an edge push that grows as the cursor nears the view's edges say where
// to go; the camera eases toward it inside bounds fitted to the grid. The
// camera's position is the view's lower-left corner; the editor's panels and
// cursor hang under the camera entity, so only the grid scrolls.
//
// The edge push and the pan input keep their last values until they are set
// again: a cursor left resting in an edge zone keeps the camera going until
// it reaches the bound.

#include "Engine/Source/ECS/Entity.h"

#include <glm/vec2.hpp>

namespace X
{
class Space;
}

namespace LevelEditor
{
class CameraController
{
  public:
    static constexpr glm::vec2 kView{640.0f, 360.0f};
    static constexpr float kFitMargin = 80.0f;
    // A remaining distance at or below this leaves the camera where it is.
    static constexpr float kDeadDistance = 0.1f;

    CameraController(X::Space& space, X::Entity camera, X::Entity cursorEntity);

    // boundsMin = low - margin, boundsMax = high + margin on both axes.
    void SetBounds(glm::vec2 low, glm::vec2 high, float margin);
    // Bounds for a grid of `gridSize` world units: 0 and the grid's overhang
    // beyond the view per axis, widened by the fit margin.
    void FitToGrid(glm::vec2 gridSize);
    void SetPanInput(glm::vec2 input) { panInput = 20.0f * input; }
    void SetPosition(glm::vec2 position);
    // Clamps to the bounds and writes the camera's transform and CCamera.
    void MoveTo(glm::vec2 position);

    // From the cursor's position relative to the camera.
    void UpdateEdgePush(float dt);
    void Update(float dt);

    glm::vec2 GetPosition() const;
    glm::vec2 GetBoundsMin() const { return boundsMin; }
    glm::vec2 GetBoundsMax() const { return boundsMax; }
    glm::vec2 GetEdgePush() const { return edgePush; }
    glm::vec2 GetTarget() const { return target; }

    // -1 at the low edge to 0 at the zone's inner border, 0 to 1 at the high
    // side, 0 between.
    static float EdgeRamp(float position, float extent, float margin);

  private:
    glm::vec2 Clamp(glm::vec2 position) const;

    X::Space* space;
    X::Entity camera;
    X::Entity cursorEntity;
    glm::vec2 boundsMin{0.0f, 0.0f};
    glm::vec2 boundsMax{0.0f, 0.0f};
    float edgeMargin = 30.0f;
    float edgeSpeed = 300.0f;
    glm::vec2 target{0.0f, 0.0f};
    glm::vec2 edgePush{0.0f, 0.0f};
    glm::vec2 panInput{0.0f, 0.0f};
};
} // namespace LevelEditor
