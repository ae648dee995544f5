// What the frame leaves out or merges must not change the picture: the object,
// translucent and text passes drawn as merged instanced runs against one draw
// per sprite or glyph, the idle post effects skipped against run as copies,
// the scene passes with nothing to draw left out against their empty render
// passes, the output pass's copy onto the swapchain image against its draw,
// the particles' copy of their live slots only, and sprites drawn as the
// strips around their texture's transparent interior against drawn whole.
#include "Engine/Source/Assets/Image.h"
#include "Engine/Source/Assets/TextureWrapper.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/Renderer/SharedMeshes.h"
#include "Game/Rendering/CLight.h"
#include "Game/Rendering/CParticleEmitter.h"
#include "Game/Rendering/CRender.h"
#include "Game/Rendering/CRenderDebug.h"
#include "Game/Rendering/CTextBox.h"
#include "Game/Rendering/CTextureRender.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/Rendering/CUniformsDebug.h"
#include "Game/Rendering/ForwardPipeline.h"
#include "Game/Rendering/OutputPipeline.h"
#include "Game/Rendering/PostFX/ChromaticAberration.h"
#include "Game/Rendering/PostFX/PostFXController.h"
#include "Game/Rendering/PostFX/Shockwave.h"
#include "Game/Rendering/Support/SceneCapture.h"
#include "Game/Rendering/TextPipeline.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Rgb = std::array<uint8_t, 3>;

constexpr Rgb kSlate{58, 125, 196};
constexpr Rgb kRed{196, 58, 58};
constexpr Rgb kAmber{232, 176, 56};
constexpr Rgb kGreen{84, 168, 92};
constexpr Rgb kBone{232, 224, 208};

glm::vec4 Colour(Rgb rgb, float alpha = 1.0f)
{
    return {rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, alpha};
}

// A w by h texture of one colour with a transparent left column, so that
// sprites of it show what lies behind them.
Image Swatch(int w, int h, Rgb rgb)
{
    Image image = Image::CreateBlank(w, h, 4);
    for (int y = 0; y < h; ++y)
        for (int x = 1; x < w; ++x)
        {
            uint8_t* p = image.GetPixels() + (static_cast<size_t>(y) * w + x) * 4;
            p[0] = rgb[0];
            p[1] = rgb[1];
            p[2] = rgb[2];
            p[3] = 255;
        }
    return image;
}

size_t DifferingPixels(const Golden::Pixels& a, const Golden::Pixels& b)
{
    if (a.width != b.width || a.height != b.height)
        return size_t(-1);
    size_t differing = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4)
        differing +=
            (a.rgba[i] != b.rgba[i] || a.rgba[i + 1] != b.rgba[i + 1] || a.rgba[i + 2] != b.rgba[i + 2]) ? 1 : 0;
    return differing;
}

class FrameWorkTest : public SceneCapture::SceneCaptureTest
{
  protected:
    void MakeTextures()
    {
        slateImage = Swatch(8, 8, kSlate);
        boneImage = Swatch(4, 8, kBone);
        slate = std::make_unique<TextureWrapper>(slateImage, GetDevice());
        bone = std::make_unique<TextureWrapper>(boneImage, GetDevice());
    }

    X::Entity Sprite(X::Space& space, glm::vec2 position, glm::vec2 scale, float layer, glm::vec4 colour,
                     int32_t texture)
    {
        const X::Entity entity = space.CreateEntity();
        space.AddComponent<CTransform>(entity, position, scale, layer);
        space.AddComponent<CRender>(entity, SharedMeshes::Quad);
        CUniformsForward& uniforms = space.AddComponent<CUniformsForward>(entity);
        uniforms.colour = colour;
        uniforms.textureIndex = texture;
        return entity;
    }

    void Text(X::Space& space, glm::vec2 position, float layer, const char* font, const std::string& text, Rgb rgb)
    {
        const X::Entity entity = space.CreateEntity();
        space.AddComponent<CTransform>(entity, position, glm::vec2(200.0f, 14.0f), layer);
        space.AddComponent<CRender>(entity, SharedMeshes::Quad);
        space.AddComponent<CTextBox>(entity, font, text, 1).SetColour(Colour(rgb));
    }

    Image slateImage;
    Image boneImage;
    std::unique_ptr<TextureWrapper> slate;
    std::unique_ptr<TextureWrapper> bone;
};

TEST_F(FrameWorkTest, MergedRunsDrawTheSamePictureAsOneDrawPerSpriteAndGlyph)
{
    StartContext();
    MakeTextures();
    X::Space world;
    X::Space overlay; // a second space: its own camera matrix, its own records
    // Rows of overlapping sprites whose layers interleave the two textures and
    // the two lists: opaque slate and bone tiles, translucent red and green
    // panes between them, a mirrored and an offset sprite among them.
    for (int i = 0; i < 24; ++i)
    {
        const float x = 40.0f + 22.0f * float(i);
        const float layer = 0.05f * float(i % 6);
        const int32_t texture = (i / 2) % 2 ? slate->slot : bone->slot;
        const X::Entity tile =
            Sprite(world, {x, 120.0f + 6.0f * float(i % 3)}, {30.0f, 30.0f}, layer, glm::vec4(1.0f), texture);
        if (i % 5 == 0)
            world.GetComponent<CUniformsForward>(tile).flipX = true;
        if (i % 7 == 0)
            world.GetComponent<CUniformsForward>(tile).spriteOffset = glm::vec4(0.25f, -0.25f, 0.0f, 0.0f);
        Sprite(i % 2 ? world : overlay, {x + 9.0f, 130.0f}, {26.0f, 40.0f}, 0.025f + layer,
               Colour(i % 2 ? kRed : kGreen, 0.5f), i % 3 ? slate->slot : bone->slot);
    }
    Sprite(overlay, {320.0f, 240.0f}, {500.0f, 50.0f}, 0.3f, Colour(kAmber), slate->slot);
    // Text in both fonts, over and under each other's layers and the sprites'.
    Text(world, {320.0f, 250.0f}, 0.4f, "Fonts:Vector:SourceCodePro", "INTERLEAVED 0123", kBone);
    Text(overlay, {320.0f, 230.0f}, 0.2f, "Fonts:Vector:OperationalAmplifier", "Layers and fonts", kGreen);
    Text(world, {320.0f, 240.0f}, 0.6f, "Fonts:Vector:SourceCodePro", "over them all", kRed);

    ForwardPipeline& sprites = *context->GetPipeline<ForwardPipeline>();
    TextPipeline& text = *context->GetPipeline<TextPipeline>();
    const Golden::Pixels merged = Capture(2);
    const size_t mergedRuns = sprites.batch.Runs().size();
    const size_t spriteRecords = sprites.batch.Size();
    const size_t mergedTextRuns = text.batch.Runs().size();
    const size_t glyphRecords = text.batch.Size();
    // The scene must give merging something to do, or the comparison shows nothing.
    ASSERT_EQ(spriteRecords, 49u);
    ASSERT_LT(mergedRuns, spriteRecords);
    ASSERT_GT(glyphRecords, 20u);
    ASSERT_LT(mergedTextRuns, glyphRecords);

    sprites.batch.merge = false;
    text.batch.merge = false;
    const Golden::Pixels single = Capture(2);
    EXPECT_EQ(sprites.batch.Runs().size(), spriteRecords);
    EXPECT_EQ(text.batch.Runs().size(), glyphRecords);
    EXPECT_EQ(DifferingPixels(merged, single), 0u);
    // And the scene is drawn at all: the bar, its slate texels tinted amber,
    // shows right of the texts.
    const uint8_t* bar = merged.At(540, merged.height - 1 - 240);
    for (size_t c = 0; c < 3; ++c)
        EXPECT_NEAR(bar[c], kSlate[c] * kAmber[c] / 255, 2) << "channel " << c;
    if (const char* dir = std::getenv("KORVANE_CAPTURE_DIR"))
        Golden::WritePng(std::filesystem::path(dir) / "MergedRunsScene.png", merged);
}

// A 320 x 180 frame of bone texels, 12 thick with notches cut into its inner
// edge, around an interior of alpha 0; one texel of alpha 1 in the interior's
// corner is not transparent and must still be drawn.
Image FramedPanel()
{
    constexpr int w = 320, h = 180;
    Image image = Image::CreateBlank(w, h, 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const bool notch = (x / 20) % 3 == 0 && y >= 12 && y < 16;
            const bool frame = (x < 12 || x >= w - 12 || y < 12 || y >= h - 12) || notch;
            uint8_t* p = image.GetPixels() + (static_cast<size_t>(y) * w + x) * 4;
            const Rgb rgb = notch ? kAmber : kBone;
            p[0] = rgb[0];
            p[1] = rgb[1];
            p[2] = rgb[2];
            p[3] = frame ? 255 : 0;
        }
    image.GetPixels()[(static_cast<size_t>(h - 13) * w + (w - 13)) * 4 + 3] = 1;
    return image;
}

TEST_F(FrameWorkTest, SpritesDrawnAroundTheirTransparentInteriorLeaveThePictureAsItWas)
{
    StartContext();
    MakeTextures();
    Image panelImage = FramedPanel();
    TextureWrapper panel(panelImage, GetDevice());
    X::Space world;
    // What the interiors show: slate under the view-wide frame, a red pane
    // between it and the others, a bone tile over them all.
    Sprite(world, {320.0f, 180.0f}, {600.0f, 320.0f}, 0.1f, glm::vec4(1.0f), slate->slot);
    Sprite(world, {320.0f, 180.0f}, {640.0f, 360.0f}, 0.2f, glm::vec4(1.0f), panel.slot);
    Sprite(world, {260.0f, 200.0f}, {200.0f, 120.0f}, 0.25f, Colour(kRed), bone->slot);
    // On the grid: mirrored, and translucent (the second list) one texel per pixel.
    const X::Entity mirrored = Sprite(world, {240.0f, 150.0f}, {320.0f, 180.0f}, 0.3f, glm::vec4(1.0f), panel.slot);
    world.GetComponent<CUniformsForward>(mirrored).flipX = true;
    Sprite(world, {400.0f, 200.0f}, {320.0f, 180.0f}, 0.35f, Colour(kGreen, 0.5f), panel.slot);
    // Off the grid by a third of a pixel, and three pixels to two texels: drawn whole.
    Sprite(world, {330.33f, 170.0f}, {320.0f, 180.0f}, 0.4f, Colour(kAmber), panel.slot);
    Sprite(world, {300.0f, 190.0f}, {480.0f, 270.0f}, 0.45f, Colour(kSlate), panel.slot);
    Sprite(world, {320.0f, 180.0f}, {40.0f, 40.0f}, 0.5f, glm::vec4(1.0f), bone->slot);

    ForwardPipeline& sprites = *context->GetPipeline<ForwardPipeline>();
    const Golden::Pixels split = Capture(2);
    const size_t splitRecords = sprites.batch.Size();
    sprites.splitAroundInteriors = false;
    const Golden::Pixels whole = Capture(2);
    const size_t wholeRecords = sprites.batch.Size();
    // The scene must give splitting something to do, or the comparison shows nothing.
    ASSERT_EQ(wholeRecords, 8u);
    ASSERT_GT(splitRecords, wholeRecords);
    EXPECT_EQ(DifferingPixels(split, whole), 0u);
    // And the interiors show what lies behind them: slate through the view-wide
    // frame, left of every other sprite.
    const uint8_t* behind = split.At(120, split.height - 1 - 180);
    for (size_t c = 0; c < 3; ++c)
        EXPECT_NEAR(behind[c], kSlate[c], 2) << "channel " << c;
    if (const char* dir = std::getenv("KORVANE_CAPTURE_DIR"))
        Golden::WritePng(std::filesystem::path(dir) / "InteriorSplitScene.png", split);
}

TEST_F(FrameWorkTest, SkippedIdleEffectsLeaveThePictureTheirPassesWouldCopy)
{
    StartContext();
    MakeTextures();
    X::Space space;
    Sprite(space, {200.0f, 180.0f}, {160.0f, 90.0f}, 0.1f, glm::vec4(1.0f), slate->slot);
    Sprite(space, {300.0f, 200.0f}, {120.0f, 120.0f}, 0.3f, Colour(kRed, 0.5f), bone->slot);
    Text(space, {420.0f, 120.0f}, 0.5f, "Fonts:Vector:OperationalAmplifier", "IDLE EFFECTS", kBone);
    const X::Entity light = space.CreateEntity();
    space.AddComponent<CTransform>(light).SetPosition({260.0f, 160.0f});
    space.AddComponent<CLight>(light, glm::vec4(1.0f, 0.8f, 0.45f, 1.0f), 140.0f, 0);

    PostFX::Shockwave& shockwave = *context->GetPipeline<PostFX::Shockwave>();
    PostFX::ChromaticAberration& aberration = *context->GetPipeline<PostFX::ChromaticAberration>();
    ASSERT_TRUE(PostFXController::SkipsPass(*context, PassSlot::Shockwave));
    ASSERT_TRUE(PostFXController::SkipsPass(*context, PassSlot::ChromaticAberration));
    const Golden::Pixels skipped = Capture(2);
    EXPECT_TRUE(Golden::MatchesGolden(skipped, "IdleEffectsSkipped"));

    PostFXController::instance->skipIdleEffects = false;
    ASSERT_FALSE(PostFXController::SkipsPass(*context, PassSlot::Shockwave));
    const Golden::Pixels copied = Capture(2);
    EXPECT_TRUE(Golden::MatchesGolden(copied, "IdleEffectsSkipped"));
    EXPECT_EQ(DifferingPixels(skipped, copied), 0u);

    // A running effect is never skipped, and the aberration runs with it
    // (it reads what the shockwave wrote): the picture then changes.
    PostFXController::instance->skipIdleEffects = true;
    ASSERT_TRUE(shockwave.SpawnAt(1, 10.0f, {260.0f, 180.0f}));
    RenderFrames(20, 1.0f / 60.0f);
    EXPECT_FALSE(PostFXController::SkipsPass(*context, PassSlot::Shockwave));
    EXPECT_FALSE(PostFXController::SkipsPass(*context, PassSlot::ChromaticAberration));
    const Golden::Pixels rippled = Capture(1);
    EXPECT_GT(DifferingPixels(rippled, skipped), 100u);

    // The wave over, the aberration alone runs both passes.
    shockwave.record.durations = glm::vec4(0.0f);
    aberration.duration = aberration.remaining = 10.0f;
    aberration.strength = 0.5f;
    RenderFrames(1);
    EXPECT_FALSE(PostFXController::SkipsPass(*context, PassSlot::Shockwave));
    EXPECT_FALSE(PostFXController::SkipsPass(*context, PassSlot::ChromaticAberration));
    EXPECT_GT(DifferingPixels(Capture(1), skipped), 100u);
}
TEST_F(FrameWorkTest, TheOutputCopyPresentsThePictureTheOutputDrawPresents)
{
    StartContext();
    MakeTextures();
    X::Space space;
    Sprite(space, {160.0f, 120.0f}, {200.0f, 120.0f}, 0.1f, glm::vec4(1.0f), slate->slot);
    Sprite(space, {250.0f, 180.0f}, {90.0f, 160.0f}, 0.2f, Colour(kGreen, 0.5f), bone->slot);
    Text(space, {420.0f, 260.0f}, 0.5f, "Fonts:Vector:SourceCodePro", "COPY OR DRAW", kBone);

    OutputPipeline& output = *context->GetPipeline<OutputPipeline>();
    ASSERT_TRUE(output.CanCopy()) << "lavapipe's swapchain takes transfers: the copy must be what is measured";
    const Golden::Pixels copied = Capture(2);
    output.copyWhenPossible = false;
    const Golden::Pixels drawn = Capture(2);
    EXPECT_EQ(DifferingPixels(copied, drawn), 0u);
    const uint8_t* sprite = copied.At(100, copied.height - 1 - 120);
    EXPECT_EQ((Rgb{sprite[0], sprite[1], sprite[2]}), kSlate);
}
TEST_F(FrameWorkTest, ScenePassesWithNothingToDrawLeaveThePictureTheirEmptyRenderPassesLeave)
{
    StartContext();
    MakeTextures();
    X::Space space;
    Sprite(space, {220.0f, 180.0f}, {160.0f, 90.0f}, 0.1f, glm::vec4(1.0f), slate->slot);
    Sprite(space, {400.0f, 160.0f}, {60.0f, 120.0f}, 0.2f, Colour(kAmber), bone->slot);
    const X::Entity light = space.CreateEntity();
    space.AddComponent<CTransform>(light).SetPosition({260.0f, 160.0f});
    space.AddComponent<CLight>(light, glm::vec4(1.0f, 0.8f, 0.45f, 1.0f), 140.0f, 1);
    // No translucent sprite, text box, emitter or debug shape: their passes
    // record no render pass (the debug pass only moves the picture into the
    // layout the output pass reads).
    const Golden::Pixels skipped = Capture(2);

    // One of each that draws nothing, so every such pass records its render
    // pass again, with no draw in it.
    const X::Entity pane = Sprite(space, {300.0f, 200.0f}, {80.0f, 80.0f}, 0.3f, Colour(kRed, 0.5f), bone->slot);
    space.GetComponent<CRender>(pane).visible = false;
    const X::Entity box = space.CreateEntity();
    space.AddComponent<CTransform>(box, glm::vec2(320.0f, 100.0f), glm::vec2(200.0f, 14.0f), 0.5f);
    space.AddComponent<CRender>(box, SharedMeshes::Quad).visible = false;
    space.AddComponent<CTextBox>(box, "Fonts:Vector:SourceCodePro", "UNSEEN", 1);
    const X::Entity emitter = space.CreateEntity();
    space.AddComponent<CTransform>(emitter, glm::vec2(0.0f), glm::vec2(1.0f), 0.0f);
    space.AddComponent<CTextureRender>(emitter, SharedMeshes::ScreenQuad).visible = false;
    CParticleEmitter::Add(
        space, emitter, 1.0f, 8, [](const int*, int, ParticleData&, ParticleArchetype&, CParticleEmitter::Info&) {},
        {});
    const X::Entity shape = space.CreateEntity();
    space.AddComponent<CTransform>(shape);
    space.AddComponent<CRenderDebug>(shape);
    space.AddComponent<CUniformsDebug>(shape);
    const Golden::Pixels recorded = Capture(2);

    EXPECT_EQ(DifferingPixels(skipped, recorded), 0u);
    // And the picture is the scene's: the slate sprite shows over the clear colour.
    const uint8_t* sprite = skipped.At(220, skipped.height - 1 - 180);
    EXPECT_GT(int(sprite[2]), 100);
    if (const char* dir = std::getenv("KORVANE_CAPTURE_DIR"))
        Golden::WritePng(std::filesystem::path(dir) / "EmptyScenePassesSkipped.png", skipped);
}

TEST_F(FrameWorkTest, AParticleRingThatWrappedIsDrawnFromBothOfItsLiveParts)
{
    StartContext();
    MakeTextures();
    X::Space space;
    const X::Entity entity = space.CreateEntity();
    space.AddComponent<CTransform>(entity, glm::vec2(0.0f), glm::vec2(1.0f), 0.0f);
    space.AddComponent<CTextureRender>(entity, SharedMeshes::ScreenQuad);
    const int slot = bone->slot;
    auto spawned = std::make_shared<int>(0);
    // Two particles a frame that live three frames: the ring of a few slots
    // wraps after a handful of frames, and its live range comes in two parts.
    CParticleEmitter& emitter = CParticleEmitter::Add(
        space, entity, 0.05f, 120,
        [slot, spawned](const int* slots, int count, ParticleData& data, ParticleArchetype&, CParticleEmitter::Info&)
        {
            for (int i = 0; i < count; ++i)
            {
                const int n = (*spawned)++;
                data.position[slots[i]] = {20.0f + 40.0f * float(n % 15), 60.0f + 60.0f * float(n / 15 % 4), 0.0f,
                                           0.0f};
                data.size[slots[i]] = {16.0f, 16.0f};
                data.colour[slots[i]] = Colour(kGreen);
                data.textureIndex[slots[i]] = slot;
            }
        },
        {});

    for (int frame = 0; frame < 40; ++frame)
    {
        const Golden::Pixels picture = Capture(1);
        CParticleEmitter::Range ranges[2];
        if (emitter.LiveRanges(ranges) != 2 || ranges[0].count == 0 || ranges[1].count == 0)
            continue;
        const auto liveIn = [&](const CParticleEmitter::Range& range)
        {
            std::vector<int32_t> slots;
            for (int32_t s = range.first; s < range.first + range.count; ++s)
                if (emitter.data->lifetime[s] > 0.0f)
                    slots.push_back(s);
            return slots;
        };
        const std::vector<int32_t> upper = liveIn(ranges[0]);
        const std::vector<int32_t> lower = liveIn(ranges[1]);
        if (upper.empty() || lower.empty())
            continue; // the part before the wrap holds only expired slots yet
        for (const std::vector<int32_t>* part : {&upper, &lower})
            for (const int32_t s : *part)
            {
                const glm::vec4 at = emitter.data->position[s];
                // The swatch's right half is opaque bone, tinted green.
                const uint8_t* p = picture.At(uint32_t(at.x + 4.0f), picture.height - 1 - uint32_t(at.y));
                for (size_t c = 0; c < 3; ++c)
                    EXPECT_NEAR(p[c], kBone[c] * kGreen[c] / 255, 2) << "slot " << s << ", channel " << c;
            }
        return;
    }
    FAIL() << "the ring never wrapped into two live parts";
}
} // namespace
