#pragma once
// The camera of a space: an entity holding one makes the passes draw the
// entities of its space through the camera's matrix, P(zoom) x lookAt(eye).
// The matrix is cached and recomputed only when dirty; whoever changes
// position, forward, up or zoom sets `dirty`.
//
// Shake: StartShake(strength, duration) sets a shake that StepShake (once per
// frame, from the rendering context) turns into a fresh random offset of the
// eye each step, of length strength / 2 x remaining / duration, so the camera
// jitters and calms down linearly. Each step draws four numbers from the C
// library's generator, in the same sequence as the rest of the game. A step
// never clears a dirty flag that something else set earlier in the frame.

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace X
{
class Space;
}

struct CCamera
{
    static constexpr float kScreenWidth = 640.0f;

    // The camera matrix, recomputed first when dirty.
    glm::mat4 GetViewProjection();
    // Starts or replaces the shake; a duration of 0 or less leaves the camera idle.
    void StartShake(float strength, float duration);
    void StepShake(float dt);
    // A zoom of 0 or less (or not a number) would make the matrix infinite;
    // such a zoom is refused and false returned, the camera unchanged.
    bool SetZoom(float newZoom);

    // The angle a step derives from four draws of the generator (each taken
    // modulo 255, the first the lowest byte): value x 2^-32 x 2 pi.
    static float ShakeAngle(int r0, int r1, int r2, int r3);

    bool paused = false;
    glm::vec2 shakeOffset{0.0f, 0.0f};
    float shakeStrength = 0.0f;
    float shakeDuration = 1.0f;
    float shakeRemaining = 0.0f;
    glm::vec3 up{0.0f, 1.0f, 0.0f};
    glm::vec3 forward{0.0f, 0.0f, -1.0f};
    glm::vec3 position{0.0f, 0.0f, 1.0f};
    float zoom = kScreenWidth;
    glm::mat4 matrix{1.0f};
    float viewScale = 1.0f;
    bool dirty = true;
};

// The camera matrix every pass draws a space's entities with: that of the
// space's last camera in query order, the identity when it has none.
glm::mat4 SpaceCameraMatrix(X::Space& space);
