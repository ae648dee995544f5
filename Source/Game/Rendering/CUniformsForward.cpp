/*
 * Packs a sprite's shader values into four byte blocks and sends them to the uniform elements of
 * the index the component owns. SpriteSheetUV copies an animation's state into the value fields,
 * EncodeForwardUniforms lays those fields out as bytes, and Write passes the blocks to bindings 0
 * to 3. A changed field therefore has no effect on the buffers until Write runs.
 */
#include "Game/Rendering/CUniformsForward.h"

#include "Engine/Source/Assets/TextureWrapper.h"
#include "Engine/Source/Core/CAnimation.h"
#include "Game/Rendering/ForwardPipeline.h"

#include <cstring>
#include <stdexcept>
#include <utility>

namespace
{
// There is no bounds check, so offset + size must not exceed N. The texture block is filled
// exactly: its last value starts at 16 and takes 4 of the 20 bytes.
template <size_t N> void Put(std::array<std::byte, N>& bytes, size_t offset, const void* data, size_t size)
{
    std::memcpy(bytes.data() + offset, data, size);
}
} // namespace

ForwardUniformBytes EncodeForwardUniforms(const ForwardUniformValues& values)
{
    ForwardUniformBytes bytes;
    Put(bytes.texture, 0, &values.uvScale, sizeof(glm::vec2));
    Put(bytes.texture, 8, &values.uvOffset, sizeof(glm::vec2));
    Put(bytes.texture, 16, &values.textureIndex, sizeof(int32_t));

    // The flips work on copies: an offset.x of 5 and a scale.x of 2 are written as -5 and -2 under
    // flipX, and a second encode gives the same bytes.
    glm::vec4 offset = values.spriteOffset;
    glm::vec4 scale = values.spriteScale;
    if (values.flipX)
    {
        offset.x = -offset.x;
        scale.x = -scale.x;
    }
    if (values.flipY)
    {
        offset.y = -offset.y;
        scale.y = -scale.y;
    }
    Put(bytes.sprite, 0, &offset, sizeof(glm::vec4));
    Put(bytes.sprite, 16, &scale, sizeof(glm::vec4));

    Put(bytes.colours, 0, &values.colour, sizeof(glm::vec4));
    Put(bytes.colours, 16, &values.flashColour, sizeof(glm::vec4));
    const glm::vec4 effects{values.shade, values.fill, values.tint, 0.0f};
    Put(bytes.colours, 32, &effects, sizeof(glm::vec4));

    Put(bytes.camera, 0, &values.viewProjection, sizeof(glm::mat4));
    return bytes;
}

void SpriteSheetUV(ForwardUniformValues& uniforms, const CAnimation& animation)
{
    CAnimation::CellCoordinates cell;
    // Only the cell depends on this result; the texture index and the quad values below are copied
    // either way.
    if (animation.GetCellCoordinates(cell))
    {
        uniforms.uvScale = cell.scale;
        uniforms.uvOffset = cell.offset;
    }
    uniforms.textureIndex = animation.textureIndex;
    uniforms.spriteOffset.x = animation.spriteOffset.x;
    uniforms.spriteOffset.y = animation.spriteOffset.y;
    uniforms.spriteScale.x = animation.spriteScale.x;
    uniforms.spriteScale.y = animation.spriteScale.y;
}

CUniformsForward::CUniformsForward() : CUniformsForward(TextureWrapper::DefaultDevice()) {}

CUniformsForward::CUniformsForward(hv::Device& device) : uniformSet(std::make_unique<Uniforms>())
{
    uniformSet->Create(device);
    for (uint32_t binding = 0; binding < kBindingCount; ++binding)
        uniformSet->AddBinding(binding);
    try
    {
        // Other exception types pass through unchanged. The set is already a constructed member,
        // so unwinding destroys it.
        uniformSet->AcquireIndex();
    }
    catch (const std::runtime_error& error)
    {
        throw std::runtime_error(std::string("CUniformsForward: no sprite uniform slot is free (at most 8192 "
                                             "sprites exist at once): ") +
                                 error.what());
    }
}

CUniformsForward::CUniformsForward(CUniformsForward&& other) noexcept
    : ForwardUniformValues(other), uniformSet(std::move(other.uniformSet)), textureName(std::move(other.textureName))
{
}

CUniformsForward& CUniformsForward::operator=(CUniformsForward&& other) noexcept
{
    // Moving a string onto itself would leave textureName unspecified.
    if (this != &other)
    {
        static_cast<ForwardUniformValues&>(*this) = other;
        uniformSet = std::move(other.uniformSet);
        textureName = std::move(other.textureName);
    }
    return *this;
}

CUniformsForward::~CUniformsForward() = default;

void CUniformsForward::Write()
{
    // A moved-from component has no set left, so writing it does nothing.
    if (!uniformSet)
        return;
    const ForwardUniformBytes bytes = EncodeForwardUniforms(*this);
    uniformSet->WriteBuffer(0, bytes.texture.data(), bytes.texture.size());
    uniformSet->WriteBuffer(1, bytes.sprite.data(), bytes.sprite.size());
    uniformSet->WriteBuffer(2, bytes.colours.data(), bytes.colours.size());
    uniformSet->WriteBuffer(3, bytes.camera.data(), bytes.camera.size());
}
