#pragma once
// What the three lighting passes share beyond the common pass frame: the walk
// over every light of every live space, the camera gathering, the camera
// uniforms of the shadow and compositing passes, and the build of a pass with
// a push-constant range per stage.
//
// Lights are walked in one fixed order (the global list of spaces, then the
// query's storage blocks, then rows), the order in which the light pass hands
// out atlas slots, so the three passes agree on every light's slot.

#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Engine/Source/Renderer/FrameBufferAttachment.h"
#include "Engine/Source/Renderer/UniformSet.h"
#include "Game/Rendering/CLight.h"
#include "Game/Rendering/PassFrame.h"

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <span>
#include <string_view>
#include <typeindex>
#include <vector>
#include <vulkan/vulkan.hpp>

namespace Lighting
{
using LightQuery = X::Internal::Query<CTransform, CLight>;

// Every light of every live space.
uint64_t CountLights();

// fn(X::Space&, X::Entity, CTransform&, CLight&) for every light, in slot order.
template <typename F> void ForEachLight(F&& fn)
{
    std::vector<X::Space*>& spaces = X::Internal::GetSpaces();
    for (size_t i = 0; i < spaces.size(); ++i)
    {
        X::Space& space = *spaces[i];
        LightQuery::ForEach(space, [&](X::Entity entity, CTransform& transform, CLight& light)
                            { fn(space, entity, transform, light); });
    }
}

// The light's position in the world, through its parents.
glm::vec2 LightWorldPosition(X::Space& space, X::Entity entity);

// The view-projection of the last camera of the last space that has one;
// identity when no space has a camera.
glm::mat4 LastCameraMatrix();

// The camera matrix of a lighting pass, on binding 0 of its set 3.
template <typename Pass> struct CameraUniforms
{
    explicit CameraUniforms(hv::Device& device)
    {
        cameraSet.Create(device);
        cameraSet.AddBinding(0);
        cameraSet.AcquireIndex();
    }

    // The pending descriptors, then the matrix into this image's staging memory.
    void Write()
    {
        cameraSet.WritePending();
        cameraSet.WriteBuffer(0, &cameraMatrix, sizeof(cameraMatrix));
    }

    void BindCamera(vk::CommandBuffer commandBuffer, vk::PipelineLayout layout, uint32_t image) const
    {
        commandBuffer.bindDescriptorSets(vk::PipelineBindPoint::eGraphics, layout, 3,
                                         cameraSet.set->descriptorSets.at(image).at(cameraSet.index), {});
    }

    hv::UniformSet<Pass, 3> cameraSet;
    glm::mat4 cameraMatrix{1.0f};
};

// CreatePipeline's tail for a lighting pass: the package's shaders, the layout
// [global 0, own 1, 2, 3] with one push-constant range per stage, and the
// pass built over the target with one frame buffer per view.
void BuildLightingPass(hv::IGraphicsPipeline& pass, std::type_index type, std::string_view package,
                       Rendering::PipelineState& state, const Rendering::PassTarget& target,
                       std::span<const vk::PushConstantRange> pushRanges);

// The light atlas of the renderer's game rendering context.
hv::FrameBufferAttachment& FindLightAtlas(hv::IGraphicsPipeline& pass);

// The mesh helpers are the passes' shared ones.
using Rendering::BindMesh;
using Rendering::DrawMesh;
} // namespace Lighting
