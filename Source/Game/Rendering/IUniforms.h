#pragma once
// Per-object values a pass reads from descriptor set 3: the object copies its
// fields into its elements of the pass's uniform buffers when asked.

template <typename Pipeline> class IUniforms
{
  public:
    virtual ~IUniforms() = default;
    // Kept for the callers that notify an object before its values are written; does nothing here.
    virtual void Prepare() {}
    // Copies the values into the object's elements for the acquired swapchain image.
    virtual void Write() = 0;
};
