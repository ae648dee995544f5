// The byte layouts the object, lighting and post-effect passes write (uniform records
// and push-constant blocks) against the blocks their compiled shaders declare:
// every member's offset, and the block's size, as reflection reads them.
#include "Engine/Source/Assets/ReadFileBytes.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/Rendering/Lighting/LightAtlas.h"
#include "Game/Rendering/Lighting/ShadowGeometry.h"
#include "Game/Rendering/PostFX/EffectRecords.h"
#include "Support/TestSupport.h"

#include <cstddef>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <spirv_cross/spirv_cross_c.h>
#include <string>
#include <type_traits>
#include <vector>

namespace
{
// Holds one offset per top-level member, in the order the shader declares them. A failed lookup
// returns it empty with size 0, and since every row of the table expects at least one offset, the
// comparison fails along with the lookup.
struct Block
{
    std::vector<uint32_t> offsets;
    size_t size = 0;
};

// The one uniform block at (set, binding), or the push-constant block when set is -1.
Block ReflectBlock(const std::string& shader, int set, uint32_t binding)
{
    const std::vector<uint8_t> bytes = ReadFileBytes((TestSupport::SourceDir() / "Assets/Shaders" / shader).string());
    // SPIR-V is a stream of 32-bit words, so the bytes are copied into a vector of that type
    // instead of being cast, which gives the parser properly aligned data. The division drops an
    // incomplete word at the end: 10 bytes would give 2 words.
    std::vector<uint32_t> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), words.size() * 4);

    spvc_context context = nullptr;
    spvc_context_create(&context);
    // The parsed IR, the compiler and the resource lists all belong to the context, so this one
    // deleter frees them on every return path. Results therefore have to be copied into a Block
    // before returning.
    std::unique_ptr<std::remove_pointer_t<spvc_context>, decltype(&spvc_context_destroy)> owned(context,
                                                                                                &spvc_context_destroy);
    spvc_parsed_ir ir = nullptr;
    spvc_compiler compiler = nullptr;
    spvc_resources resources = nullptr;
    // Each call needs the handle the one before it filled, so the chain stops at the first
    // failure. No backend is chosen because the module is only reflected, not translated to
    // another language.
    if (spvc_context_parse_spirv(context, words.data(), words.size(), &ir) != SPVC_SUCCESS ||
        spvc_context_create_compiler(context, SPVC_BACKEND_NONE, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP, &compiler) !=
            SPVC_SUCCESS ||
        spvc_compiler_create_shader_resources(compiler, &resources) != SPVC_SUCCESS)
    {
        ADD_FAILURE() << shader << " does not reflect";
        return {};
    }
    const spvc_reflected_resource* list = nullptr;
    size_t count = 0;
    spvc_resources_get_resource_list_for_type(
        resources, set < 0 ? SPVC_RESOURCE_TYPE_PUSH_CONSTANT : SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, &list, &count);
    for (size_t i = 0; i < count; ++i)
    {
        // Push constants have no set or binding to compare, so with a negative set the first
        // listed block is the answer.
        if (set >= 0 &&
            (spvc_compiler_get_decoration(compiler, list[i].id, SpvDecorationDescriptorSet) != uint32_t(set) ||
             spvc_compiler_get_decoration(compiler, list[i].id, SpvDecorationBinding) != binding))
            continue;
        // The base type is the struct itself, without a pointer or array around it, and the member
        // offsets are attached to that struct.
        const spvc_type type = spvc_compiler_get_type_handle(compiler, list[i].base_type_id);
        Block block;
        for (unsigned m = 0; m < spvc_type_get_num_member_types(type); ++m)
        {
            unsigned offset = 0;
            spvc_compiler_type_struct_member_offset(compiler, type, m, &offset);
            block.offsets.push_back(offset);
        }
        // The declared size runs from byte 0 to the end of the last member, so it includes a gap
        // in front of the first one. A block whose single vec4 sits at offset 64 has size 80,
        // which is why the table adds the range offset to the record's size.
        spvc_compiler_get_declared_struct_size(compiler, type, &block.size);
        return block;
    }
    ADD_FAILURE() << shader << " has no such block";
    return {};
}

// Offsets of a record's members as the pass writes them, shifted to where its range starts.
std::vector<uint32_t> At(uint32_t rangeOffset, std::initializer_list<size_t> members)
{
    std::vector<uint32_t> offsets;
    // Shader offsets in a push-constant block count from the start of the whole push-constant
    // space, while offsetof counts from the start of the record. With a range offset of 64,
    // members at 0 and 16 become 64 and 80.
    for (size_t member : members)
        offsets.push_back(rangeOffset + static_cast<uint32_t>(member));
    return offsets;
}

struct Case
{
    const char* shader;
    int set; // -1: push constants
    uint32_t binding;
    // Listed in the shader's declaration order. The whole vectors are compared, so a member added
    // to the shader alone fails by its count.
    std::vector<uint32_t> offsets;
    size_t size; // the record's size plus its range offset
};

TEST(ShaderBlockLayout, RecordsMatchTheReflectedBlocks)
{
    using namespace Lighting;
    using namespace PostFX;
    // Rows built with offsetof follow the C++ record, so reordering it without recompiling the
    // shader makes them fail. Rows with literal offsets have no named members to refer to. The
    // reserved1 member of PixelExplosionRecord stands against three shader members, 4 bytes apart.
    const std::vector<Case> cases = {
        {"Lighting/Light/Light.vert.spv", -1, 0, At(kLightVertexPushOffset, {offsetof(LightVertexPush, size)}),
         kLightVertexPushOffset + sizeof(LightVertexPush)},
        {"Lighting/Light/Light.frag.spv", -1, 0, At(0, {offsetof(LightFragmentPush, channelMask)}),
         sizeof(LightFragmentPush)},
        {"Lighting/Shadow/Shadow.vert.spv", -1, 0,
         At(kShadowVertexPushOffset, {offsetof(ShadowVertexPush, lightOffset), offsetof(ShadowVertexPush, size),
                                      offsetof(ShadowVertexPush, world)}),
         kShadowVertexPushOffset + sizeof(ShadowVertexPush)},
        {"Lighting/Shadow/Shadow.frag.spv", -1, 0, {0}, sizeof(glm::vec4)},
        {"Lighting/Composite/Composite.vert.spv", -1, 0,
         At(kCompositeVertexPushOffset, {offsetof(CompositeVertexPush, position), offsetof(CompositeVertexPush, size),
                                         offsetof(CompositeVertexPush, atlasIndex)}),
         kCompositeVertexPushOffset + sizeof(CompositeVertexPush)},
        {"Lighting/Composite/Composite.frag.spv", -1, 0,
         At(0, {offsetof(CompositeFragmentPush, channelMask), offsetof(CompositeFragmentPush, colour),
                offsetof(CompositeFragmentPush, depthMapIndex)}),
         sizeof(CompositeFragmentPush)},
        // The sprite's colours and effect values, as EncodeForwardUniforms lays them out.
        {"Forward/Forward.frag.spv", 3, 2, {0, 16, 32}, sizeof(ForwardUniformBytes::colours)},
        {"Lighting/Shadow/Shadow.vert.spv", 3, 0, {0}, sizeof(glm::mat4)},
        {"Lighting/Composite/Composite.vert.spv", 3, 0, {0}, sizeof(glm::mat4)},
        {"PostFX/Shockwave.frag.spv", 1, 1,
         At(0, {offsetof(ShockwaveRecord, transform), offsetof(ShockwaveRecord, positions),
                offsetof(ShockwaveRecord, slotFactors), offsetof(ShockwaveRecord, elapsed),
                offsetof(ShockwaveRecord, durations)}),
         sizeof(ShockwaveRecord)},
        {"PostFX/ChromaticAberration.frag.spv", 1, 1, At(0, {offsetof(ChromaticAberrationRecord, value)}),
         sizeof(ChromaticAberrationRecord)},
        {"PostFX/PixelExplosion.frag.spv", 1, 1,
         At(0, {offsetof(PixelExplosionRecord, transform), offsetof(PixelExplosionRecord, reserved0),
                offsetof(PixelExplosionRecord, elapsed), offsetof(PixelExplosionRecord, reserved1),
                offsetof(PixelExplosionRecord, reserved1) + 4, offsetof(PixelExplosionRecord, reserved1) + 8,
                offsetof(PixelExplosionRecord, reserved2)}),
         sizeof(PixelExplosionRecord)},
    };
    for (const Case& c : cases)
    {
        const Block block = ReflectBlock(c.shader, c.set, c.binding);
        EXPECT_EQ(block.offsets, c.offsets) << c.shader << " set " << c.set;
        // Offsets alone miss a change in the last member's type: growing it from vec2 to vec4
        // moves no offset and shows only in the size.
        EXPECT_EQ(block.size, c.size) << c.shader << " set " << c.set;
    }
}
} // namespace
