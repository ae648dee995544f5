#pragma once
// The per-entity values of the object shaders ("Shaders:Forward", set 3): tint,
// texture slot, sprite-sheet cell, quad offset and scale, flips, camera.
//
// The component owns one index of the object pass's set 3, and with it
// element `index` of each of the set's four uniform buffers. Moving the
// component hands the index over; destroying it gives the index back. Set 3
// has 8192 indices, so at most 8192 of these exist at once; making one more
// throws std::runtime_error and leaves nothing behind.
//
// Element bytes (little-endian floats, matrices column-major):
//   binding 0, 20 bytes: uvScale, uvOffset, textureIndex
//   binding 1, 32 bytes: spriteOffset, spriteScale (flips applied)
//   binding 2, 48 bytes: colour, flashColour, effects (shade, fill, tint, 0)
//   binding 3, 64 bytes: viewProjection
// A flip negates x (flipX) or y (flipY) of both sprite vectors in the written
// bytes only; the fields keep their values.

#include "Engine/Source/Renderer/UniformSet.h"
#include "Game/Rendering/IUniforms.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>

class ForwardPipeline;
struct CAnimation;

namespace hv
{
class Device;
}

struct ForwardUniformValues
{
    glm::vec4 colour{1.0f};
    glm::vec4 flashColour{0.0f};
    glm::mat4 viewProjection{1.0f};
    glm::vec2 uvScale{1.0f};
    glm::vec2 uvOffset{0.0f};
    int32_t textureIndex = 0;
    glm::vec4 spriteOffset{0.0f};
    glm::vec4 spriteScale{1.0f};
    bool flipX = false;
    bool flipY = false;
    // The object shader's three effect values. shade scales the texel's
    // light (1 as drawn, 0 black); fill is the share of the sprite cut away
    // at its right edge, so what is drawn runs from its left edge (0 whole,
    // 1 nothing: a bar filling from the left as fill falls); tint washes the
    // texel towards the colour (0 none, 1 flat colour).
    float shade = 1.0f;
    float fill = 0.0f;
    float tint = 0.0f;
};

// The bytes of the four elements, as Write puts them into the buffers.
struct ForwardUniformBytes
{
    std::array<std::byte, 20> texture{};
    std::array<std::byte, 32> sprite{};
    std::array<std::byte, 48> colours{};
    std::array<std::byte, 64> camera{};
};
ForwardUniformBytes EncodeForwardUniforms(const ForwardUniformValues& values);

// Writes the animation's shown cell, texture and quad offset and scale (x and
// y; z and w stay). A grid without columns or rows leaves the cell as it is.
void SpriteSheetUV(ForwardUniformValues& uniforms, const CAnimation& animation);

struct CUniformsForward : IUniforms<ForwardPipeline>, ForwardUniformValues
{
    using Uniforms = hv::UniformSet<ForwardPipeline, 3>;
    static constexpr uint32_t kBindingCount = 4;

    // On the renderer's device (TextureWrapper::DefaultDevice).
    CUniformsForward();
    explicit CUniformsForward(hv::Device& device);
    CUniformsForward(CUniformsForward&& other) noexcept;
    CUniformsForward& operator=(CUniformsForward&& other) noexcept;
    ~CUniformsForward() override;

    void Write() override;

    std::unique_ptr<Uniforms> uniformSet;
    std::string textureName;
};
