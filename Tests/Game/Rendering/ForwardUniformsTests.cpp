// The bytes a sprite's uniforms write, and the sprite-sheet cell they select.
#include "Engine/Source/Assets/TextureWrapper.h"
#include "Engine/Source/Core/CAnimation.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/Rendering/CUniformsForward.h"

#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <stdexcept>

namespace
{
// Checks how a sprite's uniform values are encoded into byte blocks for texture, sprite, colours
// and camera, and how an animation picks its sheet cell. SpriteSheetUV writes the animation's
// cell, offset and scale into ForwardUniformValues, and EncodeForwardUniforms then turns those
// values into bytes, applying the flips only there. The tests read the bytes back by offset, so
// they pin the layout itself. A last test checks that a component add which throws leaves the
// entity and its space usable.
template <typename T, size_t N> T Read(const std::array<std::byte, N>& bytes, size_t offset)
{
    T value;
    // The copy avoids reading a T through a pointer into a byte array, which may not be aligned
    // for it. The offset plus the size of T must stay within N; nothing here checks that.
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

TEST(ForwardUniformsTest, WrittenBytesFollowTheElementLayout)
{
    ForwardUniformValues values;
    values.uvScale = {0.25f, 0.5f};
    values.uvOffset = {0.75f, 0.5f};
    values.textureIndex = 9;
    values.spriteOffset = {2.0f, 3.0f, 0.5f, 0.25f};
    values.spriteScale = {1.5f, 1.0f, 1.0f, 1.0f};
    values.colour = {0.1f, 0.2f, 0.3f, 0.4f};
    values.flashColour = {1.0f, 1.0f, 1.0f, 0.35f};
    // These three share one vector, so they get different values: a swap would show.
    values.shade = 0.5f;
    values.fill = 0.25f;
    values.tint = 0.75f;
    values.viewProjection = glm::translate(glm::mat4(1.0f), glm::vec3(4.0f, 5.0f, 6.0f));

    const ForwardUniformBytes bytes = EncodeForwardUniforms(values);
    EXPECT_EQ(Read<glm::vec2>(bytes.texture, 0), values.uvScale);
    EXPECT_EQ(Read<glm::vec2>(bytes.texture, 8), values.uvOffset);
    // The two vec2 before it take 8 bytes each, which puts the index at byte 16.
    EXPECT_EQ(Read<int32_t>(bytes.texture, 16), 9);
    EXPECT_EQ(Read<glm::vec4>(bytes.sprite, 0), values.spriteOffset);
    EXPECT_EQ(Read<glm::vec4>(bytes.sprite, 16), values.spriteScale);
    EXPECT_EQ(Read<glm::vec4>(bytes.colours, 0), values.colour);
    EXPECT_EQ(Read<glm::vec4>(bytes.colours, 16), values.flashColour);
    // Shade, fill and tint are packed into x, y and z of the third vector, and w is written as 0.
    EXPECT_EQ(Read<glm::vec4>(bytes.colours, 32), glm::vec4(0.5f, 0.25f, 0.75f, 0.0f));
    EXPECT_EQ(Read<glm::mat4>(bytes.camera, 0), values.viewProjection);
    // Column-major: the translation is the last 16 bytes of the matrix.
    EXPECT_EQ(Read<float>(bytes.camera, 48), 4.0f);
}

TEST(ForwardUniformsTest, EffectValuesStartAsASpriteIsDrawnPlain)
{
    const ForwardUniformBytes bytes = EncodeForwardUniforms(ForwardUniformValues{});
    // Shade must start at 1, so values that were merely zeroed would fail here.
    EXPECT_EQ(Read<glm::vec4>(bytes.colours, 32), glm::vec4(1.0f, 0.0f, 0.0f, 0.0f)) << "shade 1, fill 0, tint 0";
}

TEST(ForwardUniformsTest, FlipsNegateTheWrittenSpriteVectorsOnly)
{
    struct Case
    {
        bool flipX;
        bool flipY;
        glm::vec4 offset;
        glm::vec4 scale;
    };
    // A flip negates one axis of both the offset and the scale: flipX turns the offset {2, 1, 7,
    // 8} into {-2, 1, 7, 8}. The z and w parts stay as they are.
    for (const Case& c :
         {Case{false, false, {2, 1, 7, 8}, {1.5f, 1, 1, 1}}, Case{true, false, {-2, 1, 7, 8}, {-1.5f, 1, 1, 1}},
          Case{false, true, {2, -1, 7, 8}, {1.5f, -1, 1, 1}}, Case{true, true, {-2, -1, 7, 8}, {-1.5f, -1, 1, 1}}})
    {
        ForwardUniformValues values;
        values.spriteOffset = {2.0f, 1.0f, 7.0f, 8.0f};
        values.spriteScale = {1.5f, 1.0f, 1.0f, 1.0f};
        values.flipX = c.flipX;
        values.flipY = c.flipY;
        const ForwardUniformBytes bytes = EncodeForwardUniforms(values);
        EXPECT_EQ(Read<glm::vec4>(bytes.sprite, 0), c.offset) << c.flipX << c.flipY;
        EXPECT_EQ(Read<glm::vec4>(bytes.sprite, 16), c.scale) << c.flipX << c.flipY;
        // The flip must not be written back, or encoding the same values again would undo it.
        EXPECT_EQ(values.spriteOffset, glm::vec4(2.0f, 1.0f, 7.0f, 8.0f));
        EXPECT_EQ(values.spriteScale, glm::vec4(1.5f, 1.0f, 1.0f, 1.0f));
    }
}

TEST(ForwardUniformsTest, SpriteSheetUVSelectsTheShownCell)
{
    CAnimation animation;
    animation.columns = 4;
    animation.rows = 2;
    // On a grid 4 wide, frame 5 is column 5 % 4 = 1 and row 5 / 4 = 1. With cells of 1/4 by 1/2
    // its corner lies at (0.25, 0.5).
    animation.shownFrame = 5;
    animation.textureIndex = 12;
    animation.spriteScale = {1.5f, 1.0f};
    animation.spriteOffset = {0.25f, -0.5f};

    ForwardUniformValues values;
    // The values in z and w are there to show that the animation replaces x and y only.
    values.spriteOffset = {0.0f, 0.0f, 3.0f, 4.0f};
    values.spriteScale = {1.0f, 1.0f, 5.0f, 6.0f};
    SpriteSheetUV(values, animation);
    EXPECT_EQ(values.uvScale, glm::vec2(0.25f, 0.5f));
    EXPECT_EQ(values.uvOffset, glm::vec2(0.25f, 0.5f));
    EXPECT_EQ(values.textureIndex, 12);
    EXPECT_EQ(values.spriteOffset, glm::vec4(0.25f, -0.5f, 3.0f, 4.0f));
    EXPECT_EQ(values.spriteScale, glm::vec4(1.5f, 1.0f, 5.0f, 6.0f));

    // UV factors and a cell offset scale and shift the cell.
    animation.frameScale = {0.5f, 1.0f};
    animation.cellOffset = {1.0f, 0.0f};
    SpriteSheetUV(values, animation);
    // The factor shrinks the cell's width: 0.25 * 0.5 = 0.125.
    EXPECT_EQ(values.uvScale, glm::vec2(0.125f, 0.5f));
    // The cell offset counts in whole cells, not shrunken ones: column 1 plus 1 is 2, and 2 / 4 =
    // 0.5.
    EXPECT_EQ(values.uvOffset, glm::vec2(0.5f, 0.5f));
}

// z and w are the sprite's second shift (a flipped player's): the animation
// rewrites x and y every frame and the flips negate x and y, and neither may
// reach it.
TEST(ForwardUniformsTest, TheSecondShiftSurvivesTheAnimationAndBothFlips)
{
    CAnimation animation;
    animation.columns = 1;
    animation.rows = 1;
    animation.spriteOffset = {0.25f, -0.5f};
    for (const bool flipX : {false, true})
    {
        for (const bool flipY : {false, true})
        {
            ForwardUniformValues values;
            // The 9s must vanish, as the animation overwrites x and y; the fraction in w must come
            // through exactly.
            values.spriteOffset = {9.0f, 9.0f, 0.0f, 14.0f / 65.0f};
            values.flipX = flipX;
            values.flipY = flipY;
            SpriteSheetUV(values, animation);
            const glm::vec4 written = Read<glm::vec4>(EncodeForwardUniforms(values).sprite, 0);
            EXPECT_EQ(written, glm::vec4(flipX ? -0.25f : 0.25f, flipY ? 0.5f : -0.5f, 0.0f, 14.0f / 65.0f))
                << flipX << flipY;
        }
    }
}

TEST(ForwardUniformsTest, SpriteSheetUVOnAGridWithoutColumnsKeepsTheCell)
{
    CAnimation animation;
    // With no columns there is no cell to work out, and dividing by the count would be a division
    // by zero, so the preset scale has to survive.
    animation.columns = 0;
    ForwardUniformValues values;
    values.uvScale = {0.5f, 0.5f};
    SpriteSheetUV(values, animation);
    EXPECT_EQ(values.uvScale, glm::vec2(0.5f, 0.5f));
}
// Without the renderer's device a sprite's uniforms cannot be made; the add
// fails and leaves the entity with what it had, in the same archetype row.
TEST(ForwardUniformsTest, AnAddThatThrowsLeavesTheEntityAsItWas)
{
    // The default device is set on the class and not on an object, so it is cleared here whatever
    // ran earlier.
    TextureWrapper::SetDefaultDevice(nullptr);
    X::Space space;
    // This neighbour has the same components as the entity under test, so a failed add that
    // disturbed the wrong row would show in its position.
    const X::Entity before = space.CreateEntity();
    space.AddComponent<CTransform>(before, glm::vec2(1.0f, 2.0f));
    const X::Entity entity = space.CreateEntity();
    space.AddComponent<CTransform>(entity, glm::vec2(3.0f, 4.0f));
    // The failure comes while the component is being made, and the space must pass the exception
    // on without keeping a half-added component.
    EXPECT_THROW(space.AddComponent<CUniformsForward>(entity), std::runtime_error);
    EXPECT_FALSE(space.HasComponent<CUniformsForward>(entity));
    // An assert, because reading the transform below makes sense only if it is still there.
    ASSERT_TRUE(space.HasComponent<CTransform>(entity));
    EXPECT_EQ(space.GetComponent<CTransform>(entity).GetPosition(), glm::vec2(3.0f, 4.0f));
    EXPECT_EQ(space.GetComponent<CTransform>(before).GetPosition(), glm::vec2(1.0f, 2.0f));
    // The entity still moves between archetypes normally.
    space.AddComponent<CAnimation>(entity);
    // The position must travel with the entity into the archetype that also holds an animation.
    EXPECT_EQ(space.GetComponent<CTransform>(entity).GetPosition(), glm::vec2(3.0f, 4.0f));
    space.DestroyEntity(entity);
    space.DestroyPendingEntities();
    // The handle is checked after the pending destruction has run, which shows that the failed add
    // does not hinder removal.
    EXPECT_FALSE(space.IsValid(entity));
}
} // namespace
