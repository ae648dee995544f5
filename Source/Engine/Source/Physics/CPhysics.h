#pragma once
// A body: an entity with a CPhysics beside its CTransform moves through the
// physics world. The step fixes `stepDisplacement` and `stepRotation` from the
// velocities once per fixed step; between steps the world moves the body along
// them by the fraction of the step that has elapsed, so a velocity written by
// the game takes effect at the next step. Resolution turns the displacement
// along a surface and sets `grounded`, which holds until the next step clears it.
//
// Velocities are in world units per second; angles are radians inside, degrees
// at the setters the game calls.

#include <glm/vec2.hpp>
#include <vector>

class CPhysics
{
  public:
    // pi / 180 in single precision.
    static constexpr float kDegreesToRadians = 0.017453292f;

    explicit CPhysics(glm::vec2 velocity = {0.0f, 0.0f}, float angularVelocityDegrees = 0.0f)
        : velocity(velocity), angularVelocity(angularVelocityDegrees * kDegreesToRadians)
    {
    }

    void AddVelocity(glm::vec2 delta) { velocity += delta; }
    void SetVelocity(glm::vec2 value) { velocity = value; }
    glm::vec2 GetVelocity() const { return velocity; }
    float GetAngularVelocity() const { return angularVelocity; }
    void SetAngularVelocity(float degrees) { angularVelocity = degrees * kDegreesToRadians; }
    bool IsGrounded() const { return grounded; }
    void SetGrounded(bool value) { grounded = value; }
    bool IsGravityFlipped() const { return gravityFlipped; }
    void SetGravityFlipped(bool value) { gravityFlipped = value; }
    std::vector<glm::vec2>& GetSweptHull() { return sweptHull; }
    const std::vector<glm::vec2>& GetSweptHull() const { return sweptHull; }

    glm::vec2 velocity{0.0f, 0.0f};
    float angularVelocity = 0.0f;
    glm::vec2 stepDisplacement{0.0f, 0.0f};
    float stepRotation = 0.0f;
    // World-space hull swept by the body's contact-tracking collider this step.
    std::vector<glm::vec2> sweptHull;
    bool grounded = false;
    // Counts the body's gravity as pointing up for the grounded test only.
    bool gravityFlipped = false;
};
