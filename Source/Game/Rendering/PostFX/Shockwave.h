#pragma once
// Shockwave: up to four rings at once, one per slot, each travelling out from
// its centre over its lifetime. The arena spawns one per landed down attack
// with the player's input-device id as slot; ids 4 and 5 have no slot and
// spawn nothing. The record carries the camera matrix in normalised screen
// coordinates, so the rings stay on their world positions as the camera moves.

#include "Game/Rendering/PostFX/EffectRecords.h"
#include "Game/Rendering/PostFX/IPostFXPipeline.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

namespace PostFX
{
class Shockwave : public IPostFX<Shockwave>, public IPauseable
{
  public:
    static constexpr const char* kShaderPackage = "Shaders:Shockwave";
    static constexpr const char* kLabel = "Shockwave pass";
    static constexpr PassSlot kSlot = PassSlot::Shockwave;
    static constexpr GameRenderingContext::Target kSource = GameRenderingContext::SceneColour;
    static constexpr GameRenderingContext::Target kTarget = GameRenderingContext::ColorSwap;
    static constexpr vk::AttachmentLoadOp kLoadOp = vk::AttachmentLoadOp::eLoad;
    static constexpr bool kReturnsLayouts = false;

    // Starts or restarts a slot (0 to 3) at a position of the 640 x 360 space,
    // y up; returns false and changes nothing for any other slot.
    bool SpawnAt(int32_t slot, float lifetime, glm::vec2 position);
    void SetCameraMatrix(const glm::mat4& matrix) { cameraMatrix = matrix; }

    void Update(float dt) override;
    // No slot runs: the pass would copy the picture unchanged.
    bool IsIdle() const;
    const ShockwaveRecord& UniformRecord() const { return record; }

    ShockwaveRecord record;
    glm::mat4 cameraMatrix{1.0f};
};
} // namespace PostFX
