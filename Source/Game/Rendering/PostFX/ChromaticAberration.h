#pragma once
// Chromatic aberration: a short pulse that splits red and blue sideways and
// fades out linearly over its duration. Game code starts it by writing
// duration, strength and remaining (= duration); a start during a run
// replaces it. A duration of 0 or less gives no pulse at all.

#include "Game/Rendering/PostFX/EffectRecords.h"
#include "Game/Rendering/PostFX/IPostFXPipeline.h"

namespace PostFX
{
class ChromaticAberration : public IPostFX<ChromaticAberration>, public IPauseable
{
  public:
    static constexpr const char* kShaderPackage = "Shaders:ChromaticAberration";
    static constexpr const char* kLabel = "ChromaticAberration pass";
    static constexpr PassSlot kSlot = PassSlot::ChromaticAberration;
    static constexpr GameRenderingContext::Target kSource = GameRenderingContext::ColorSwap;
    static constexpr GameRenderingContext::Target kTarget = GameRenderingContext::SceneColour;
    // The full-screen quad writes every pixel, so nothing of the old contents is needed.
    static constexpr vk::AttachmentLoadOp kLoadOp = vk::AttachmentLoadOp::eDontCare;
    static constexpr bool kReturnsLayouts = false;

    // The amount from the time left before this step, then the step; nothing while paused.
    void Update(float dt) override;
    // The shift rounds to no texel: the pass would copy the picture unchanged.
    bool IsIdle() const;
    ChromaticAberrationRecord UniformRecord() const { return {value}; }

    float value = 0.0f;
    float duration = 1.0f;
    float strength = 0.5f;
};
} // namespace PostFX
