#pragma once
// The translucent pass: the sixth of the frame, after the lighting passes. It
// owns only its command buffers and semaphores; the object pass, which it is
// given, filled the translucent list this frame and keeps the render pass,
// frame buffers and pipeline it records them with (ForwardPipeline.h).

#include "Engine/Source/Renderer/Pipeline.h"

class ForwardPipeline;

class TranslucentPipeline : public hv::IGraphicsPipeline
{
  public:
    explicit TranslucentPipeline(ForwardPipeline* objectPass) : forward(objectPass) {}

    void CreatePipeline() override;
    void Initialise(hv::Device& device) override;
    void Rebuild() override {}
    void UpdateUniforms() override {}
    void Update(float) override {}
    vk::CommandBuffer* Record() override;

    ForwardPipeline* forward;
};
