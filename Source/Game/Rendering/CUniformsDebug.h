#pragma once
// The colour of a debug shape, held in a descriptor set of its own: one index
// of the debug pass's set 3, whose binding 0 is the colour block. The
// component owns that uniform set; moving the component hands it over, and
// destroying it gives the index back to the set's free list.

#include "Engine/Source/Renderer/UniformSet.h"

#include <glm/vec4.hpp>
#include <memory>

class DebugPipeline;

namespace hv
{
class Device;
}

struct CUniformsDebug
{
    using Uniforms = hv::UniformSet<DebugPipeline, 3>;

    CUniformsDebug() = default;
    // Takes an index of the debug pass's set 3 on the device; throws when all are held.
    CUniformsDebug(hv::Device& device, glm::vec4 shapeColour);
    CUniformsDebug(CUniformsDebug&&) noexcept = default;
    CUniformsDebug& operator=(CUniformsDebug&&) noexcept = default;
    virtual ~CUniformsDebug() = default;

    // Copies the colour into binding 0 at this set's element for the acquired
    // image and flags the image's buffer for upload.
    virtual void Write();

    std::unique_ptr<Uniforms> uniforms;
    glm::vec4 colour{1.0f};
};
