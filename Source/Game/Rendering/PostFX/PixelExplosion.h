#pragma once
// Pixel explosion: scatters the picture into flying blocks. Nothing in the
// game starts one yet, so its reserved values stay zero and the pass passes
// the picture through; it still keeps its clock and follows the camera.

#include "Game/Rendering/PostFX/EffectRecords.h"
#include "Game/Rendering/PostFX/IPostFXPipeline.h"

#include <glm/mat4x4.hpp>

namespace PostFX
{
class PixelExplosion : public IPostFX<PixelExplosion>, public IPauseable
{
  public:
    static constexpr const char* kShaderPackage = "Shaders:PixelExplosion";
    static constexpr const char* kLabel = "PixelExplosion pass";
    static constexpr PassSlot kSlot = PassSlot::PixelExplosion;
    static constexpr GameRenderingContext::Target kSource = GameRenderingContext::SceneColour;
    static constexpr GameRenderingContext::Target kTarget = GameRenderingContext::ColorSwap;
    // The full-screen quad writes every pixel, so nothing of the old contents is needed.
    static constexpr vk::AttachmentLoadOp kLoadOp = vk::AttachmentLoadOp::eDontCare;
    static constexpr bool kReturnsLayouts = true;

    void SetCameraMatrix(const glm::mat4& matrix) { cameraMatrix = matrix; }

    void Update(float dt) override;
    // No run and nothing reserved set.
    bool IsIdle() const;
    const PixelExplosionRecord& UniformRecord() const { return record; }

    PixelExplosionRecord record;
    glm::mat4 cameraMatrix{1.0f};
};
} // namespace PostFX
