// A sprite split around its texture's transparent interior puts every pixel
// on the texel the whole quad put it on, and leaves out only pixels on
// transparent texels; off the pixel grid it stays whole.
#include "Game/Rendering/GameRenderingContext.h"
#include "Game/Rendering/InteriorSplit.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace
{
constexpr vk::Extent2D kExtent{1280, 720};

// Where an instance's quad covers the screen (pixel rectangle, half-open) and
// the texel its uv gives a pixel centre, as the vertex shader and the
// rasteriser compute them for an axis-aligned quad.
struct Footprint
{
    glm::vec2 corner0; // screen position of uv (0, 0)
    glm::vec2 corner1; // of uv (1, 1)
    glm::vec4 uv;
    glm::ivec2 textureSize;

    static Footprint Of(const SpriteInstance& sprite, glm::ivec2 size)
    {
        const glm::mat4 toScreen = GameRenderingContext::ScreenProjection() * sprite.viewProjection * sprite.model;
        const auto screen = [&](float ax, float ay)
        {
            const glm::vec4 clip = toScreen * glm::vec4(ax * sprite.spriteScale.x + sprite.spriteOffset.x +
                                                            sprite.spriteOffset.z,
                                                        ay * sprite.spriteScale.y + sprite.spriteOffset.y +
                                                            sprite.spriteOffset.w,
                                                        0.0f, 1.0f);
            return glm::vec2((clip.x + 1.0f) * 0.5f * float(kExtent.width),
                             (clip.y + 1.0f) * 0.5f * float(kExtent.height));
        };
        // The shared quad's corner (-0.5, 0.5) has uv (0, 0), (0.5, -0.5) has (1, 1).
        return {screen(-0.5f, 0.5f), screen(0.5f, -0.5f), sprite.uv, size};
    }

    // The texel at a pixel centre, or nothing where the quad does not cover it.
    std::optional<glm::ivec2> TexelAt(glm::vec2 centre) const
    {
        const glm::vec2 share = (centre - corner0) / (corner1 - corner0);
        if (share.x < 0.0f || share.x >= 1.0f || share.y < 0.0f || share.y >= 1.0f)
            return std::nullopt;
        const glm::vec2 uv = share * glm::vec2(this->uv.x, this->uv.y) + glm::vec2(this->uv.z, this->uv.w);
        return glm::clamp(glm::ivec2(glm::floor(uv * glm::vec2(textureSize))), glm::ivec2(0), textureSize - 1);
    }
};

SpriteInstance Sprite(glm::vec2 centre, glm::vec2 size, float layer = 0.2f)
{
    SpriteInstance sprite;
    sprite.model = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(centre, layer)), glm::vec3(size, 1.0f));
    return sprite;
}

struct SplitCase
{
    const char* name;
    SpriteInstance sprite;
    hv::TransparentInterior interior;
    bool splits;
};

SplitCase Case(const char* name, SpriteInstance sprite, bool splits,
               hv::TransparentInterior interior = {{6, 8, 154, 84}, 160, 90})
{
    return {name, sprite, interior, splits};
}

SpriteInstance Mirrored(SpriteInstance sprite)
{
    sprite.spriteScale.x = -sprite.spriteScale.x;
    return sprite;
}

SpriteInstance Cell(SpriteInstance sprite, glm::vec4 uv)
{
    sprite.uv = uv;
    return sprite;
}

SpriteInstance Filling(SpriteInstance sprite)
{
    sprite.effects.y = 0.4f;
    return sprite;
}

SpriteInstance Shaken(SpriteInstance sprite)
{
    sprite.viewProjection = glm::translate(glm::mat4(1.0f), glm::vec3(0.3f, 0.0f, 0.0f));
    return sprite;
}

SpriteInstance Turned(SpriteInstance sprite)
{
    sprite.model = glm::rotate(sprite.model, 0.01f, glm::vec3(0.0f, 0.0f, 1.0f));
    return sprite;
}

class InteriorSplitTest : public testing::TestWithParam<SplitCase>
{
};

TEST_P(InteriorSplitTest, StripsPutEveryPixelOnTheTexelOfTheWholeQuadOrStayWhole)
{
    const SplitCase& c = GetParam();
    std::array<SpriteInstance, 4> strips;
    const int count =
        Rendering::SplitAroundInterior(c.sprite, c.interior, GameRenderingContext::ScreenProjection(), kExtent, strips);
    if (!c.splits)
    {
        EXPECT_EQ(count, 0);
        return;
    }
    ASSERT_GT(count, 0);
    const glm::ivec2 size(c.interior.width, c.interior.height);
    const Footprint whole = Footprint::Of(c.sprite, size);
    std::vector<Footprint> parts;
    for (int s = 0; s < count; ++s)
        parts.push_back(Footprint::Of(strips[size_t(s)], size));
    const hv::TexelRect& hole = c.interior.rect;
    size_t covered = 0, leftOut = 0;
    for (int y = 0; y < int(kExtent.height); ++y)
        for (int x = 0; x < int(kExtent.width); ++x)
        {
            const glm::vec2 centre(float(x) + 0.5f, float(y) + 0.5f);
            const std::optional<glm::ivec2> texel = whole.TexelAt(centre);
            int hits = 0;
            for (size_t s = 0; s < parts.size(); ++s)
                if (const std::optional<glm::ivec2> part = parts[s].TexelAt(centre))
                {
                    ++hits;
                    ASSERT_TRUE(texel.has_value()) << "a strip covers pixel " << x << ", " << y << " outside the sprite";
                    ASSERT_EQ(*part, *texel) << "pixel " << x << ", " << y << " of strip " << s;
                }
            ASSERT_LE(hits, 1) << "strips overlap at pixel " << x << ", " << y;
            if (texel && hits == 0)
            {
                ++leftOut;
                ASSERT_TRUE(texel->x >= hole.x0 && texel->x < hole.x1 && texel->y >= hole.y0 && texel->y < hole.y1)
                    << "pixel " << x << ", " << y << " on texel " << texel->x << ", " << texel->y
                    << " outside the interior is left out";
            }
            covered += hits;
        }
    EXPECT_GT(leftOut, covered) << "the interior should be most of the sprite";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InteriorSplitTest,
    testing::Values(
        // The arena's border: the whole view, 4 pixels per texel.
        Case("WholeView", Sprite({320.0f, 180.0f}, {640.0f, 360.0f}), true),
        Case("OnePixelPerTexel", Sprite({100.0f, 100.0f}, {80.0f, 45.0f}), true),
        Case("MirroredOnTheGrid", Mirrored(Sprite({320.0f, 180.0f}, {320.0f, 180.0f})), true),
        // The right cell of a sheet of two, the interior in the right cell.
        Case("SheetCell", Cell(Sprite({200.0f, 100.0f}, {160.0f, 90.0f}), {0.5f, 1.0f, 0.5f, 0.0f}), true,
             {{166, 8, 314, 84}, 320, 90}),
        // The interior's rectangle reaching past the cell is cut to it.
        Case("InteriorPastTheCell", Cell(Sprite({200.0f, 100.0f}, {160.0f, 90.0f}), {0.5f, 1.0f, 0.0f, 0.0f}),
             true, {{6, 8, 314, 84}, 320, 90}),
        Case("HalfAPixelOff", Sprite({320.25f, 180.0f}, {640.0f, 360.0f}), false),
        Case("ShakenCamera", Shaken(Sprite({320.0f, 180.0f}, {640.0f, 360.0f})), false),
        Case("ThreePixelsPerTwoTexels", Sprite({320.0f, 180.0f}, {120.0f, 67.5f}), false),
        Case("Turned", Turned(Sprite({320.0f, 180.0f}, {640.0f, 360.0f})), false),
        Case("Filling", Filling(Sprite({320.0f, 180.0f}, {640.0f, 360.0f})), false),
        Case("SmallInterior", Sprite({320.0f, 180.0f}, {640.0f, 360.0f}), false, {{10, 10, 40, 40}, 160, 90}),
        Case("NoInterior", Sprite({320.0f, 180.0f}, {640.0f, 360.0f}), false, {{}, 160, 90})),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });
} // namespace
