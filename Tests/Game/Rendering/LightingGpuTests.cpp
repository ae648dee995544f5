// The three lighting passes on the real device, each frame checked by the
// validation layer: lights and their shadows in the picture, depth occlusion,
// the atlas's layouts over frames with and without lights and geometry, and
// the 1,024-slot limit.
#include "Engine/Source/Assets/Image.h"
#include "Engine/Source/Assets/TextureWrapper.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/Renderer/SharedMeshes.h"
#include "Game/Levels/LevelTestSupport.h"
#include "Game/Levels/Tilemap.h"
#include "Game/Rendering/BoxesPass.h"
#include "Game/Rendering/CLight.h"
#include "Game/Rendering/CRender.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/Rendering/Lighting/CompositePipeline.h"
#include "Game/Rendering/Lighting/LightAtlas.h"
#include "Game/Rendering/Lighting/LightPipeline.h"
#include "Game/Rendering/Lighting/ShadowGeometry.h"
#include "Game/Rendering/Lighting/ShadowPipeline.h"
#include "Game/Rendering/Support/SceneCapture.h"

#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
constexpr std::array<float, 4> kBackground{0.039f, 0.035f, 0.054f, 1.0f};
constexpr std::array<float, 4> kStone{0.353f, 0.337f, 0.42f, 1.0f};
const glm::vec4 kWarm(1.0f, 0.8f, 0.45f, 1.0f);

// The RGB of the pixel at a world point (one pixel a unit, y up).
std::array<int, 3> At(const Golden::Pixels& frame, float x, float y)
{
    const uint8_t* p = frame.At(static_cast<uint32_t>(x), static_cast<uint32_t>(359.0f - y));
    return {p[0], p[1], p[2]};
}

int Brightness(const std::array<int, 3>& rgb)
{
    return rgb[0] + rgb[1] + rgb[2];
}

// A flat sprite of the object pass, tinted `colour` over a white texture.
void AddSprite(X::Space& space, uint32_t texture, glm::vec2 position, glm::vec2 size, float layer, glm::vec4 colour)
{
    const X::Entity entity = space.CreateEntity();
    space.AddComponent<CTransform>(entity, position, size, layer);
    space.AddComponent<CRender>(entity, SharedMeshes::Quad);
    CUniformsForward& uniforms = space.AddComponent<CUniformsForward>(entity);
    uniforms.colour = colour;
    uniforms.textureIndex = texture;
}

Image WhiteImage()
{
    Image image = Image::CreateBlank(4, 4, 4);
    std::memset(image.GetPixels(), 255, 4 * 4 * 4);
    return image;
}

class LightingTest : public SceneCapture::SceneTest
{
  protected:
    void StartWithBoxes(std::vector<PaintedBox> painted) { PaintBoxes(std::move(painted), kBackground); }

    X::Entity AddLight(glm::vec2 position, glm::vec4 colour, float radius, int shadows)
    {
        const X::Entity entity = space.CreateEntity();
        space.AddComponent<CTransform>(entity).SetPosition(position);
        space.AddComponent<CLight>(entity, colour, radius, shadows);
        return entity;
    }

    Lighting::ShadowPipeline& Shadows() { return *context->GetPipeline<Lighting::ShadowPipeline>(); }

    X::Space space;
};

TEST_F(LightingTest, PlatformCastsItsShadowOnTheFarSide)
{
    const glm::vec2 platform(320.0f, 180.0f);
    const glm::vec2 platformSize(16.0f, 60.0f);
    StartWithBoxes({{platform, platformSize, kStone, 1.0f}});
    AddLight({250.0f, 180.0f}, kWarm, 110.0f, 1);
    const std::vector<Lighting::BoxCorners> casters = {Lighting::WorldCorners(platform, platformSize)};
    Shadows().BuildShadowGeometry(casters);

    const Golden::Pixels frame = Capture(2);
    const int background = Brightness({10, 9, 14});
    // Near side, 95 units from the light: lit. Far side at the same distance: in shadow.
    EXPECT_GT(Brightness(At(frame, 155, 180)), background + 60);
    EXPECT_LE(Brightness(At(frame, 345, 180)), background + 3);
    // Above the platform's reach the far side is lit again.
    EXPECT_GT(Brightness(At(frame, 330, 240)), background + 30);
    // The platform is on a nearer layer than the lights: not lit.
    const std::array<int, 3> stone = At(frame, 320, 180);
    EXPECT_NEAR(stone[0], 90, 2);
    EXPECT_TRUE(Golden::MatchesGolden(frame, "LightBesidePlatform"));
}

TEST_F(LightingTest, TileMapPlatformsCastTheirShadowsAwayFromTheLight)
{
    using namespace LevelTests;
    Tiles::RegisterTileTypes();
    // The object pass draws the platforms' sprites over a backdrop behind the lights.
    Image whiteImage = WhiteImage();
    TextureWrapper white(whiteImage, GetDevice());
    AddSprite(space, white.slot, {320.0f, 180.0f}, {640.0f, 360.0f}, -1.0f, glm::vec4(0.12f, 0.11f, 0.16f, 1.0f));
    // A run of four platforms, cells 18 to 21 of row 11 (x 288 to 352, y 164.2
    // to 180.2), as the arena adds its map; the collider in the light's reach
    // (x 368 to 384, y 195.5 to 211.5) casts nothing.
    Tiles::Tilemap map(MakeLevel({{18, 11, PlatformId()},
                                  {19, 11, PlatformId()},
                                  {20, 11, PlatformId()},
                                  {21, 11, PlatformId()},
                                  {23, 13, ColliderId()}},
                                 1));
    map.AddToSpace(space);
    Shadows().BuildShadowGeometry(space, &map);
    EXPECT_EQ(Shadows().GetStrip().size(), 4 * Lighting::kVerticesPerBox);
    AddLight({320.0f, 230.0f}, kWarm, 110.0f, 1);

    const Golden::Pixels frame = Capture(2);
    const int background = Brightness(At(frame, 40, 330));
    EXPECT_GT(Brightness(At(frame, 320, 280)), background + 60) << "above the platforms: lit";
    EXPECT_LE(Brightness(At(frame, 328, 140)), background + 3) << "below them: in shadow";
    EXPECT_GT(Brightness(At(frame, 240, 180)), background + 30) << "beside them: lit";
    EXPECT_GT(Brightness(At(frame, 404, 190)), background + 30) << "behind the collider: lit";
    EXPECT_TRUE(Golden::MatchesGolden(frame, "TileMapPlatformShadows"));

    // The arena gone: the next frames record nothing for the pass.
    Shadows().BuildShadowGeometry(space, nullptr);
    EXPECT_EQ(Shadows().Record(), nullptr);
    RenderFrames(2);
}

TEST_F(LightingTest, TwoColouredLightsAddUp)
{
    StartWithBoxes({});
    AddLight({285.0f, 180.0f}, {0.9f, 0.2f, 0.25f, 1.0f}, 80.0f, 0);
    AddLight({355.0f, 180.0f}, {0.25f, 0.45f, 0.95f, 1.0f}, 80.0f, 0);

    const Golden::Pixels frame = Capture(2);
    const std::array<int, 3> red = At(frame, 240, 180);
    const std::array<int, 3> blue = At(frame, 400, 180);
    const std::array<int, 3> both = At(frame, 320, 180);
    EXPECT_GT(red[0], red[2] + 15);
    EXPECT_GT(blue[2], blue[0] + 15);
    // In the overlap red and blue both come through.
    EXPECT_GT(both[0], 60);
    EXPECT_GT(both[2], 60);
    EXPECT_TRUE(Golden::MatchesGolden(frame, "TwoColouredLights"));
}

TEST_F(LightingTest, NearerSpritesHideTheLight)
{
    // A sprite on layer 1 in front of the lights, one on layer -1 behind them.
    StartWithBoxes(
        {{{280.0f, 180.0f}, {40.0f, 40.0f}, kStone, 1.0f}, {{360.0f, 180.0f}, {40.0f, 40.0f}, kStone, -1.0f}});
    AddLight({320.0f, 180.0f}, kWarm, 120.0f, 0);

    const Golden::Pixels frame = Capture(2);
    const std::array<int, 3> front = At(frame, 280, 180);
    const std::array<int, 3> behind = At(frame, 360, 180);
    EXPECT_NEAR(front[0], 90, 2);
    EXPECT_NEAR(front[2], 107, 2);
    EXPECT_GT(behind[0], front[0] + 40);
    EXPECT_TRUE(Golden::MatchesGolden(frame, "DepthOcclusion"));
}

TEST_F(LightingTest, AtlasLayoutsHoldOverFramesWithAndWithoutLightsOrGeometry)
{
    StartWithBoxes({{{320.0f, 100.0f}, {200.0f, 16.0f}, kStone, 1.0f}});
    const std::vector<Lighting::BoxCorners> casters = {Lighting::WorldCorners({320.0f, 100.0f}, {200.0f, 16.0f})};

    // No light: none of the three passes records anything; geometry alone changes nothing.
    RenderFrames(1);
    Lighting::LightPipeline& lights = *context->GetPipeline<Lighting::LightPipeline>();
    Lighting::CompositePipeline& composite = *context->GetPipeline<Lighting::CompositePipeline>();
    EXPECT_EQ(lights.Record(), nullptr);
    EXPECT_EQ(Shadows().Record(), nullptr);
    EXPECT_EQ(composite.Record(), nullptr);
    Shadows().BuildShadowGeometry(casters);
    EXPECT_EQ(Shadows().Record(), nullptr);
    Shadows().RemoveShadowGeometry();

    // Lights but no geometry: the shadow pass records nothing, and the
    // compositing pass moves the atlas to the shader-read layout itself.
    const X::Entity light = AddLight({320.0f, 160.0f}, kWarm, 100.0f, 1);
    EXPECT_EQ(Shadows().Record(), nullptr) << "no geometry outside an arena";
    const Golden::Pixels noGeometry = Capture(2);
    EXPECT_GT(Brightness(At(noGeometry, 320, 80)), Brightness({10, 9, 14}) + 30) << "no shadow without geometry";

    Shadows().BuildShadowGeometry(casters);
    const Golden::Pixels shadowed = Capture(2);
    EXPECT_LE(Brightness(At(shadowed, 320, 78)), Brightness({10, 9, 14}) + 3) << "below the platform, in shadow";

    // Geometry, no lights; then lights again; then the geometry gone.
    space.DestroyEntity(light);
    RenderFrames(2);
    AddLight({300.0f, 170.0f}, kWarm, 60.0f, 1);
    AddLight({340.0f, 170.0f}, kWarm, 60.0f, 0);
    RenderFrames(2);
    Shadows().RemoveShadowGeometry();
    RenderFrames(2);
    Shadows().BuildShadowGeometry({});
    RenderFrames(2);
    EXPECT_EQ(grabber->framesGrabbed, 13);
}

TEST_F(LightingTest, TheBackdropsDepthMapDimsLightsOnWhatLiesDeep)
{
    StartWithBoxes({});
    Lighting::CompositePipeline& composite = *context->GetPipeline<Lighting::CompositePipeline>();
    EXPECT_EQ(composite.GetBackdropDepthMapIndex(), 0) << "before any backdrop: no depth map";

    // The event reaches the pass; a depth map that names no texture keeps slot 0.
    testing::internal::CaptureStdout();
    ArenaBackdropSelected.Invoke(ArenaBackdrop{"Dunes", "Arena:Backdrops:Dunes", "Arena:Backdrops:NoSuchDepth", {}});
    ArenaBackdropSelected.Invoke(ArenaBackdrop{"Dunes", "Arena:Backdrops:Dunes", "Arena:Backdrops:NoSuchDepth", {}});
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(composite.GetBackdropDepthMapIndex(), 0);
    EXPECT_NE(said.find("\"Arena:Backdrops:NoSuchDepth\""), std::string::npos) << said;
    EXPECT_EQ(said.find("NoSuchDepth"), said.rfind("NoSuchDepth")) << "said more than once: " << said;

    // A depth map black on the left half (deep), white on the right (near).
    Image depthImage = Image::CreateBlank(2, 1, 4);
    const std::array<uint8_t, 8> texels = {0, 0, 0, 255, 255, 255, 255, 255};
    std::memcpy(depthImage.GetPixels(), texels.data(), texels.size());
    TextureWrapper depthMap(depthImage, GetDevice());
    composite.backdropDepthMap.Select("test depth map", depthMap.slot);
    ASSERT_NE(composite.GetBackdropDepthMapIndex(), 0);
    AddLight({160.0f, 180.0f}, kWarm, 60.0f, 0);
    AddLight({480.0f, 180.0f}, kWarm, 60.0f, 0);
    const Golden::Pixels frame = Capture(2);
    const int deep = Brightness(At(frame, 160, 180)) - Brightness({10, 9, 14});
    const int near = Brightness(At(frame, 480, 180)) - Brightness({10, 9, 14});
    EXPECT_GT(near, 400);
    EXPECT_NEAR(double(deep) / double(near), 0.35, 0.03);
}

TEST_F(LightingTest, SpritesOfTheObjectPassCastAndCatchTheLight)
{
    Image whiteImage = WhiteImage();
    TextureWrapper white(whiteImage, GetDevice());
    auto sprite = [&](glm::vec2 position, glm::vec2 size, float layer, glm::vec4 colour)
    { AddSprite(space, white.slot, position, size, layer, colour); };
    // A backdrop behind the lights, a row of platform tiles in front of them.
    const glm::vec4 stone(0.353f, 0.337f, 0.42f, 1.0f);
    sprite({320.0f, 180.0f}, {640.0f, 360.0f}, -1.0f, glm::vec4(0.12f, 0.11f, 0.16f, 1.0f));
    std::vector<Lighting::BoxCorners> casters;
    for (int column = 14; column < 26; ++column)
    {
        const glm::vec2 centre(16.0f * float(column) + 8.0f, 150.0f);
        sprite(centre, glm::vec2(16.0f), 1.0f, stone);
        casters.push_back(Lighting::WorldCorners(centre, glm::vec2(16.0f)));
    }
    Shadows().BuildShadowGeometry(casters);
    AddLight({320.0f, 210.0f}, kWarm, 120.0f, 1);
    AddLight({200.0f, 110.0f}, {0.25f, 0.45f, 0.95f, 1.0f}, 70.0f, 0);

    const Golden::Pixels frame = Capture(2);
    const int backdrop = Brightness(At(frame, 40, 330));
    EXPECT_GT(Brightness(At(frame, 320, 250)), backdrop + 60) << "lit above the platforms";
    EXPECT_LE(Brightness(At(frame, 320, 110)), backdrop + 3) << "in the platforms' shadow";
    EXPECT_GT(Brightness(At(frame, 170, 110)), backdrop + 20) << "the blue light casts no shadow";
    EXPECT_TRUE(Golden::MatchesGolden(frame, "SpritesUnderLights"));
}

// Each light draws only the casters that can shadow its square: the picture
// must be the one that drawing every caster for every light gives.
TEST_F(LightingTest, DrawingOnlyTheNearCastersLeavesThePictureAsItWas)
{
    // Small casters all over the view, and shadow-casting lights among them:
    // the largest radius, a small one, one inside a caster, one on a corner.
    std::vector<PaintedBox> painted;
    std::vector<Lighting::BoxCorners> casters;
    for (float x = 20.0f; x < 640.0f; x += 46.0f)
        for (float y = 20.0f; y < 360.0f; y += 38.0f)
        {
            painted.push_back({{x, y}, {10.0f, 6.0f}, kStone, 1.0f});
            casters.push_back(Lighting::WorldCorners({x, y}, {10.0f, 6.0f}));
        }
    StartWithBoxes(painted);
    Shadows().BuildShadowGeometry(casters);
    const std::vector<std::pair<glm::vec2, float>> lights = {
        {{160.0f, 130.0f}, CLight::kMaxRadius}, {{470.0f, 250.0f}, 60.0f}, {{343.0f, 211.0f}, 90.0f},
        {{117.0f, 99.0f}, 70.0f}};
    const std::vector<Lighting::CasterBounds> bounds = Lighting::BoundsOf(casters);
    for (const auto& [position, radius] : lights)
    {
        AddLight(position, kWarm, radius, 1);
        uint32_t drawn = 0;
        Lighting::ForEachCasterRun(bounds, position, Lighting::ShadowReach(radius),
                                   [&](uint32_t, uint32_t count) { drawn += count; });
        EXPECT_LT(drawn, casters.size()) << "the light at " << position.x << ", " << position.y << " leaves some out";
    }

    const Golden::Pixels nearOnly = Capture(2);
    Shadows().drawNearCastersOnly = false;
    const Golden::Pixels every = Capture(2);
    Shadows().drawNearCastersOnly = true;
    Shadows().RemoveShadowGeometry();
    const Golden::Pixels unshadowed = Capture(2);

    const auto differing = [](const Golden::Pixels& a, const Golden::Pixels& b)
    {
        size_t count = 0;
        for (size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i)
            count += a.rgba[i] != b.rgba[i];
        return count;
    };
    ASSERT_EQ(nearOnly.rgba.size(), every.rgba.size());
    EXPECT_EQ(differing(nearOnly, every), 0u);
    EXPECT_GT(differing(every, unshadowed), 1000u) << "the casters do shadow the lights";
}

TEST_F(LightingTest, LightsPastTheAtlasGetNoSlot)
{
    StartWithBoxes({});
    std::vector<X::Entity> lights;
    for (int i = 0; i < Lighting::kMaxLights + 6; ++i)
        lights.push_back(AddLight({float(i % 64) * 10.0f, float(i / 64) * 20.0f}, kWarm, 3.0f, 1));
    Shadows().BuildShadowGeometry({});
    RenderFrames(1);
    EXPECT_EQ(space.GetComponent<CLight>(lights[0].index).atlasIndex, 0);
    EXPECT_EQ(space.GetComponent<CLight>(lights[1023].index).atlasIndex, 1023);
    for (size_t i = Lighting::kMaxLights; i < lights.size(); ++i)
        EXPECT_EQ(space.GetComponent<CLight>(lights[i].index).atlasIndex, Lighting::kNoSlot) << "light " << i;
}
} // namespace
