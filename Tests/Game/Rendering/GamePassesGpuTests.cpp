// The object, translucent, particle and text passes on the real device,
// through the game's rendering context, compared with goldens.
#include "Engine/Source/Assets/Image.h"
#include "Engine/Source/Assets/TextureWrapper.h"
#include "Engine/Source/Core/CAnimation.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/Renderer/SharedMeshes.h"
#include "Game/Rendering/CCamera.h"
#include "Game/Rendering/CParticleEmitter.h"
#include "Game/Rendering/CRender.h"
#include "Game/Rendering/CTextBox.h"
#include "Game/Rendering/CTextureRender.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/Rendering/Support/SceneCapture.h"

#include <SDL2/SDL.h>
#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using Rgb = std::array<uint8_t, 3>;

// The game's palette, as far as these scenes use it.
constexpr Rgb kInk{10, 9, 14};
constexpr Rgb kSlate{58, 125, 196};
constexpr Rgb kRed{196, 58, 58};
constexpr Rgb kAmber{232, 176, 56};
constexpr Rgb kGreen{84, 168, 92};
constexpr Rgb kBone{232, 224, 208};
constexpr Rgb kPlum{122, 64, 140};
constexpr Rgb kTeal{48, 156, 148};
// Indexed by sheet cell, row by row: cell 5 is the second cell of the second row and has kPlum.
// The particle test uses the same order for its particles, so a reordering changes what several
// tests and their goldens expect.
constexpr std::array<Rgb, 8> kCells{kSlate, kRed, kAmber, kGreen, kBone, kPlum, kTeal, Rgb{140, 140, 150}};

// Bytes map to 0..1 by dividing by 255, and the colour is not multiplied by alpha. With the white
// texture and alpha 1 the same bytes are expected back in the captured frame.
glm::vec4 Colour(Rgb rgb, float alpha = 1.0f)
{
    return {rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, alpha};
}

// Writes opaque RGBA texels with row 0 first. Nothing is clipped, so the rectangle must lie inside
// the image, and the image must have 4 channels.
void Fill(Image& image, int x0, int y0, int w, int h, Rgb rgb)
{
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
        {
            // In the 32 texel wide sheet, texel (9, 1) starts at byte (1 * 32 + 9) * 4 = 164.
            uint8_t* p = image.GetPixels() + (static_cast<size_t>(y) * image.GetWidth() + x) * 4;
            p[0] = rgb[0];
            p[1] = rgb[1];
            p[2] = rgb[2];
            p[3] = 255;
        }
}

// The scenes' helpers on either fixture: the shared stack, or a stack of the
// test's own for the resize.
template <typename Fixture> class GamePassesScene : public Fixture
{
  protected:
    // A 4 by 2 sheet of 8 by 8 cells, each one colour inside an ink border.
    void MakeTextures()
    {
        sheetImage = Image::CreateBlank(32, 16, 4);
        for (int cell = 0; cell < 8; ++cell)
        {
            // Column from the remainder, row from the quotient: cell 5 starts at texel (8, 8).
            const int x = (cell % 4) * 8;
            const int y = (cell / 4) * 8;
            // The ink goes down first over the whole cell; the colour then covers all but the
            // outermost texel on each side, which leaves the border.
            Fill(sheetImage, x, y, 8, 8, kInk);
            Fill(sheetImage, x + 1, y + 1, 6, 6, kCells[static_cast<size_t>(cell)]);
        }
        sheet = std::make_unique<TextureWrapper>(sheetImage, this->GetDevice());
        // A plain white texture leaves the tint unchanged, so a sprite or particle drawn with it
        // shows exactly the colour it was given.
        whiteImage = Image::CreateBlank(4, 4, 4);
        Fill(whiteImage, 0, 0, 4, 4, Rgb{255, 255, 255});
        white = std::make_unique<TextureWrapper>(whiteImage, this->GetDevice());
    }

    // Makes a quad centred on position, with scale as its full width and height; a higher layer is
    // nearer the viewer. Without a camera the units are those of the 640 by 360 screen, y up.
    // MakeTextures must have run, because the white texture's slot is read here.
    X::Entity Sprite(X::Space& space, glm::vec2 position, glm::vec2 scale, float layer, glm::vec4 colour)
    {
        const X::Entity entity = space.CreateEntity();
        space.AddComponent<CTransform>(entity, position, scale, layer);
        space.AddComponent<CRender>(entity, SharedMeshes::Quad);
        CUniformsForward& uniforms = space.AddComponent<CUniformsForward>(entity);
        uniforms.colour = colour;
        uniforms.textureIndex = white->slot;
        return entity;
    }

    // Compares red, green and blue separately and ignores alpha. The frame's rows run from the top
    // while the tests count y from the bottom, so y 180 in a 360 row frame reads row 179. yUp must
    // be below the frame's height, or the unsigned subtraction wraps.
    static bool Is(const Golden::Pixels& frame, uint32_t x, uint32_t yUp, Rgb rgb, int tolerance = 2)
    {
        const uint8_t* p = frame.At(x, frame.height - 1 - yUp);
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(p[c]) - int(rgb[static_cast<size_t>(c)])) > tolerance)
                return false;
        return true;
    }

    // Members are destroyed in reverse order, so the two textures go before the images they were
    // made from.
    Image sheetImage;
    Image whiteImage;
    std::unique_ptr<TextureWrapper> sheet;
    std::unique_ptr<TextureWrapper> white;
};

using GamePassesTest = GamePassesScene<SceneCapture::SceneTest>;
using GamePassesOwnStackTest = GamePassesScene<SceneCapture::SceneCaptureTest>;

// The cell is read back from the component rather than predicted, then the pixels are compared
// with that cell's colour, so the test does not depend on the exact step count.
TEST_F(GamePassesTest, AnAnimatedSpriteShowsTheCellOfItsCurrentFrame)
{
    MakeTextures();
    X::Space space;
    const X::Entity entity = Sprite(space, {320.0f, 180.0f}, {64.0f, 64.0f}, 0.0f, glm::vec4(1.0f));
    CAnimation& animation = space.AddComponent<CAnimation>(entity);
    // 4 columns by 2 rows, matching MakeTextures. The sprite starts on the white texture, so a
    // cell colour can appear only once the animation has put the sheet in its place.
    animation.SetSpriteSheet(*sheet, 4, 2);
    animation.frameCount = 8;
    animation.frameDurationsMs.fill(50);

    // 8 frames of 1/30 s are about 267 ms. At 50 ms a cell that is time for five steps, short of
    // the 400 ms the eight cells take.
    RenderFrames(8, 1.0f / 30.0f);
    const Golden::Pixels frame = Capture(1);
    // Read after the capture, since the captured frame may itself step the animation.
    const int shown = space.GetComponent<CAnimation>(entity).shownFrame;
    ASSERT_GT(shown, 0) << "the animation did not step";
    ASSERT_LT(shown, 8);
    // The sprite spans x 288 to 352, so its centre is well inside the coloured part of the cell.
    EXPECT_TRUE(Is(frame, 320, 180, kCells[static_cast<size_t>(shown)]));
    // The cell's ink border is one texel, 8 pixels here, at the sprite's edge.
    EXPECT_TRUE(Is(frame, 290, 180, kInk));
    EXPECT_TRUE(Is(frame, 280, 180, kInk)); // outside: the clear colour
    EXPECT_TRUE(Golden::MatchesGolden(frame, "AnimatedSpriteCell"));
}

// Red spans x 140 to 260 and green 200 to 320, so 160 samples red alone, 230 the overlap and 300
// green alone.
TEST_F(GamePassesTest, TranslucentSpritesBlendInKeyOrderAndHideBehindOpaqueOnes)
{
    MakeTextures();
    X::Space space;
    // Two overlapping translucent squares: green (layer 0.2) over red (layer 0).
    Sprite(space, {200.0f, 180.0f}, {120.0f, 120.0f}, 0.0f, Colour(kRed, 0.5f));
    Sprite(space, {260.0f, 180.0f}, {120.0f, 120.0f}, 0.2f, Colour(kGreen, 0.5f));
    // An opaque slate square in front of a translucent amber one.
    Sprite(space, {460.0f, 180.0f}, {100.0f, 100.0f}, 0.5f, Colour(kSlate));
    // Amber spans x 390 to 530 and slate 410 to 510, so amber sticks out by 20 pixels on either
    // side. It must fail the depth test against the slate square in the part they share.
    Sprite(space, {460.0f, 180.0f}, {140.0f, 60.0f}, 0.1f, Colour(kAmber, 0.5f));

    const Golden::Pixels frame = Capture(2);
    auto blend = [](Rgb over, Rgb under)
    {
        // An alpha of 0.5 gives the mean of both colours. The sums are made as int and cannot
        // overflow a byte; the division drops halves, which the tolerance of 3 absorbs.
        return Rgb{static_cast<uint8_t>((over[0] + under[0]) / 2), static_cast<uint8_t>((over[1] + under[1]) / 2),
                   static_cast<uint8_t>((over[2] + under[2]) / 2)};
    };
    EXPECT_TRUE(Is(frame, 160, 180, blend(kRed, kInk), 3));
    // The order shows in the result: green over red over ink is about {93, 100, 64}, while red
    // over green would be about {121, 73, 55}.
    EXPECT_TRUE(Is(frame, 230, 180, blend(kGreen, blend(kRed, kInk)), 3));
    EXPECT_TRUE(Is(frame, 300, 180, blend(kGreen, kInk), 3));
    EXPECT_TRUE(Is(frame, 460, 180, kSlate));                 // the amber one is behind it
    EXPECT_TRUE(Is(frame, 400, 180, blend(kAmber, kInk), 3)); // but shows beside it
    EXPECT_TRUE(Golden::MatchesGolden(frame, "TranslucentSprites"));
}

TEST_F(GamePassesTest, WhatIsBehindAnOpaqueSpriteShowsThroughItsTransparentTexels)
{
    MakeTextures();
    // A bone frame two texels wide round a fully transparent middle.
    Image windowImage = Image::CreateBlank(8, 8, 4);
    // Two full rows at top and bottom, then the sides of the four rows between, leave a 4 by 4
    // middle untouched. At 160 pixels a texel is 20 wide, so the frame is 40 pixels thick round an
    // 80 pixel hole.
    Fill(windowImage, 0, 0, 8, 2, kBone);
    Fill(windowImage, 0, 6, 8, 2, kBone);
    Fill(windowImage, 0, 2, 2, 4, kBone);
    Fill(windowImage, 6, 2, 2, 4, kBone);
    const TextureWrapper windowTexture(windowImage, GetDevice());
    X::Space space;
    // Each opaque frame is drawn before what lies behind it: a translucent
    // sprite (the translucent pass) and a text (the text pass).
    const std::array<glm::vec2, 2> frames{glm::vec2{200.0f, 180.0f}, glm::vec2{440.0f, 180.0f}};
    // Sprite assigns the white texture, so the slot is replaced afterwards. Layer 0.5 puts both
    // frames in front of the things at layer 0.
    for (const glm::vec2 at : frames)
        space.GetComponent<CUniformsForward>(Sprite(space, at, {160.0f, 160.0f}, 0.5f, glm::vec4(1.0f))).textureIndex =
            windowTexture.slot;
    // Spans x 100 to 300 and y 160 to 200: wider than the frame, which starts at x 120, and lower
    // than the hole, which ends at y 220. Hence the samples at x 110 and y 210 below.
    Sprite(space, frames[0], {200.0f, 40.0f}, 0.0f, Colour(kRed, 0.5f));
    const X::Entity label = space.CreateEntity();
    space.AddComponent<CTransform>(label, frames[1], glm::vec2(300.0f, 20.0f), 0.0f);
    space.AddComponent<CRender>(label, SharedMeshes::Quad);
    space.AddComponent<CTextBox>(label, "Fonts:Vector:SourceCodePro", "II", 1);

    const Golden::Pixels frame = Capture(2);
    const Rgb halfRed{static_cast<uint8_t>((kRed[0] + kInk[0]) / 2), static_cast<uint8_t>((kRed[1] + kInk[1]) / 2),
                      static_cast<uint8_t>((kRed[2] + kInk[2]) / 2)};
    EXPECT_TRUE(Is(frame, 200, 180, halfRed, 3)) << "the translucent sprite through the middle";
    EXPECT_TRUE(Is(frame, 200, 210, kInk)) << "the middle above the sprite behind";
    EXPECT_TRUE(Is(frame, 110, 180, halfRed, 3)) << "past the frame";
    // Glyph shapes are not pinned to exact pixels. Near-white ones are counted inside the hole of
    // the second frame, x 400 to 480 and y 140 to 220.
    size_t lit = 0;
    for (uint32_t x = 400; x < 480; ++x)
        for (uint32_t y = 140; y < 220; ++y)
            lit += Is(frame, x, y, {255, 255, 255}, 40) ? 1 : 0;
    EXPECT_GT(lit, 20u) << "the text through the middle";
    for (const glm::vec2 at : frames)
    {
        // The frame's sides cover what is behind.
        EXPECT_TRUE(Is(frame, static_cast<uint32_t>(at.x - 70.0f), 180, kBone));
        // 70 from the centre is inside the 40 pixel sides. The red sprite passes behind both sides
        // of the first frame, so bone there shows that the opaque texels still hide it.
        EXPECT_TRUE(Is(frame, static_cast<uint32_t>(at.x + 70.0f), 180, kBone));
    }
    EXPECT_TRUE(Golden::MatchesGolden(frame, "SpritesThroughTransparentTexels"));
}

TEST_F(GamePassesTest, ParticlesAreDrawnWhereTheirCallbackPutsThem)
{
    MakeTextures();
    X::Space space;
    const X::Entity entity = space.CreateEntity();
    space.AddComponent<CTransform>(entity, glm::vec2(0.0f), glm::vec2(1.0f), 0.0f);
    space.AddComponent<CTextureRender>(entity, SharedMeshes::ScreenQuad);
    const int whiteSlot = white->slot;
    // The callback is stored by value, so the counter is shared: the test reads the same int that
    // the emitter's copy increments.
    auto placed = std::make_shared<int>(0);
    CParticleEmitter::Add(space, entity, 10.0f, 300,
                          [whiteSlot, placed](const int* slots, int count, ParticleData& data, ParticleArchetype&,
                                              CParticleEmitter::Info&)
                          {
                              for (int i = 0; i < count; ++i)
                              {
                                  // Counts across calls, so the particles get successive places
                                  // even if they are spawned in several batches. The slots come
                                  // from the list, with no assumption that they are consecutive.
                                  const int n = (*placed)++;
                                  const int slot = slots[i];
                                  // Particles 0 to 4 land at x 100, 210, 320, 430 and 540.
                                  data.position[slot] = {100.0f + 110.0f * static_cast<float>(n), 180.0f, 0.0f, 0.0f};
                                  data.size[slot] = {24.0f, 24.0f};
                                  data.colour[slot] = Colour(kCells[static_cast<size_t>(n % 8)]);
                                  data.textureIndex[slot] = whiteSlot;
                              }
                          },
                          {});

    // Every block's staging arrays start zeroed: no stale lifetime makes a ring look full.
    for (size_t block = 1; block < ParticleDataPool::kBlocks; ++block)
        for (size_t slot : {size_t{0}, size_t{999}, ParticleData::kSlots - 1})
            ASSERT_EQ(ParticleDataPool::instance->Block(block).lifetime[slot], 0.0f) << block << " " << slot;

    // 300 a second over one frame of 1/60 s: five particles.
    const Golden::Pixels frame = Capture(1);
    ASSERT_EQ(*placed, 5);
    for (int n = 0; n < 5; ++n)
        EXPECT_TRUE(Is(frame, static_cast<uint32_t>(100 + 110 * n), 180, kCells[static_cast<size_t>(n)])) << n;
    EXPECT_TRUE(Is(frame, 100, 200, kInk)); // 24 units wide and tall: nothing 20 above the centre
    EXPECT_TRUE(Golden::MatchesGolden(frame, "Particles"));

    space.GetComponent<CTextureRender>(entity).visible = false;
    const Golden::Pixels hidden = Capture(1);
    EXPECT_TRUE(Is(hidden, 80, 120, kInk));
}

TEST_F(GamePassesTest, TextInBothFontsWithAlignmentsAndColours)
{
    X::Space space;
    auto text = [&](const std::string& font, const std::string& string, int alignment, glm::vec2 position)
    {
        const X::Entity entity = space.CreateEntity();
        space.AddComponent<CTransform>(entity, position, glm::vec2(300.0f, 20.0f), 0.0f);
        space.AddComponent<CRender>(entity, SharedMeshes::Quad);
        // The pointer is for setting colours straight away; this test uses it before the next box
        // is added, so it does not depend on the component staying where it is.
        return &space.AddComponent<CTextBox>(entity, font, string, alignment);
    };
    const std::string mono = "Fonts:Vector:SourceCodePro";
    const std::string display = "Fonts:Vector:OperationalAmplifier";
    text(mono, "Left edge", 0, {320.0f, 320.0f});
    text(mono, "Centred", 1, {320.0f, 280.0f});
    text(mono, "From here", 2, {320.0f, 240.0f});
    CTextBox* colours = text(display, "RED AMBER", 1, {320.0f, 180.0f});
    // Characters are indexed from 0 with the space included: 0 to 2 are RED, 3 is the space, 4 to
    // 8 are AMBER.
    for (int i = 0; i < 3; ++i)
        colours->SetCharColour(i, Colour(kRed));
    for (int i = 4; i < 9; ++i)
        colours->SetCharColour(i, Colour(kAmber));
    // Glyphs not yet in the atlas: they must show in the first frame that draws them.
    text(mono,
         "\xC3\x9Cn\xC3\xAF"
         "c\xC3\xB6"
         "d\xC3\xA9",
         1, {320.0f, 100.0f});

    // The literal above is split because a hex escape swallows every hex digit after it: joined
    // up, the c and the d would become part of the escapes before them.
    const Golden::Pixels frame = Capture(1);
    size_t lit = 0;
    for (uint32_t x = 220; x < 420; ++x)
        for (uint32_t y = 85; y < 115; ++y)
            lit += Is(frame, x, y, {255, 255, 255}, 40) ? 1 : 0;
    EXPECT_GT(lit, 100u) << "the non-ASCII line is missing from its first frame";
    EXPECT_GT(frame.Count(kRed[0], kRed[1], kRed[2], 8), 30u);
    EXPECT_GT(frame.Count(kAmber[0], kAmber[1], kAmber[2], 8), 30u);
    EXPECT_TRUE(Golden::MatchesGolden(frame, "TextFontsAlignmentsColours", Golden::Tolerance{8, 40}));
}

// An unknown font name must neither throw nor draw: all 640 * 360 pixels keep the clear colour.
TEST_F(GamePassesTest, ATextBoxWithoutAFontIsSkipped)
{
    X::Space space;
    const X::Entity entity = space.CreateEntity();
    space.AddComponent<CTransform>(entity, glm::vec2(320.0f, 180.0f), glm::vec2(300.0f, 20.0f), 0.0f);
    space.AddComponent<CRender>(entity, SharedMeshes::Quad);
    space.AddComponent<CTextBox>(entity, "Fonts:Vector:NoSuchFont", "never drawn", 1);
    const Golden::Pixels frame = Capture(1);
    EXPECT_EQ(frame.Count(kInk[0], kInk[1], kInk[2], 1), size_t(640 * 360));
}

// The limit is 8192 live components. The fixture's stack is shared, so this also relies on earlier
// tests having given theirs back.
TEST_F(GamePassesTest, The8193rdSpriteUniformIsRefusedAndLeavesItsEntityIntact)
{
    X::Space space;
    std::vector<X::Entity> entities;
    for (int i = 0; i < 8192; ++i)
    {
        entities.push_back(space.CreateEntity());
        space.AddComponent<CUniformsForward>(entities.back());
    }
    const X::Entity refused = space.CreateEntity();
    // Added before the refusal, to show that the failed call leaves the entity's other components
    // in place.
    space.AddComponent<CTransform>(refused);
    try
    {
        space.AddComponent<CUniformsForward>(refused);
        FAIL() << "an 8193rd CUniformsForward was made";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_NE(std::string(error.what()).find("CUniformsForward"), std::string::npos) << error.what();
    }
    EXPECT_FALSE(space.HasComponent<CUniformsForward>(refused));
    EXPECT_TRUE(space.HasComponent<CTransform>(refused));
    // Indices are handed out in order from 0, so the last of 8192 has 8191, and entities[100]
    // below holds index 100.
    EXPECT_EQ(space.GetComponent<CUniformsForward>(entities[8191]).uniformSet->index, 8191u);

    // Giving one back makes room for exactly one, which takes that index.
    space.DestroyEntity(entities[100]);
    // DestroyEntity merely queues the entity; its uniform index is returned when the pending ones
    // are destroyed.
    space.DestroyPendingEntities();
    EXPECT_EQ(space.AddComponent<CUniformsForward>(refused).uniformSet->index, 100u);
}
// Uses its own stack, so the changed window size does not reach the tests that share one.
TEST_F(GamePassesOwnStackTest, AfterAResizeEveryScenePassDrawsAtTheNewSize)
{
    StartContext();
    MakeTextures();
    X::Space space;
    Sprite(space, {320.0f, 180.0f}, {80.0f, 80.0f}, 0.0f, Colour(kSlate));
    Sprite(space, {480.0f, 180.0f}, {80.0f, 80.0f}, 0.0f, Colour(kRed, 0.5f));
    const X::Entity emitter = space.CreateEntity();
    space.AddComponent<CTransform>(emitter);
    space.AddComponent<CTextureRender>(emitter, SharedMeshes::ScreenQuad);
    const int whiteSlot = white->slot;
    // Every particle goes to the same spot, so the number spawned by the time of the capture does
    // not matter.
    CParticleEmitter::Add(
        space, emitter, 100.0f, 60,
        [whiteSlot](const int* slots, int count, ParticleData& data, ParticleArchetype&, CParticleEmitter::Info&)
        {
            for (int i = 0; i < count; ++i)
            {
                data.position[slots[i]] = {160.0f, 180.0f, 0.0f, 0.0f};
                data.size[slots[i]] = {40.0f, 40.0f};
                data.colour[slots[i]] = Colour(kGreen);
                data.textureIndex[slots[i]] = whiteSlot;
            }
        },
        {});
    const X::Entity label = space.CreateEntity();
    space.AddComponent<CTransform>(label, glm::vec2(320.0f, 300.0f), glm::vec2(300.0f, 20.0f), 0.0f);
    space.AddComponent<CRender>(label, SharedMeshes::Quad);
    space.AddComponent<CTextBox>(label, "Fonts:Vector:SourceCodePro", "RESIZED", 1);
    // Frames at the old size first, so the passes have already drawn with targets that the resize
    // must replace.
    RenderFrames(2);

    ASSERT_TRUE(window->SetSize(800, 450));
    // The new size may take some frames to arrive. Events are pumped before each one, and six
    // tries bound the wait so that a missing rebuild fails instead of hanging.
    for (int frame = 0; frame < 6 && context->GetTargetExtent() != vk::Extent2D(800, 450); ++frame)
    {
        SDL_PumpEvents();
        RenderFrames(1);
    }
    ASSERT_EQ(context->GetTargetExtent(), vk::Extent2D(800, 450)) << "the swapchain was never rebuilt";
    const Golden::Pixels frame = Capture(2);
    ASSERT_EQ(frame.width, 800u);
    // The 640 by 360 view fills the new size: x and y scale by 1.25.
    EXPECT_TRUE(Is(frame, 400, 225, kSlate));
    EXPECT_TRUE(Is(frame, 600, 225, Rgb{103, 34, 36}, 3)); // half red over the clear colour
    EXPECT_TRUE(Is(frame, 200, 225, kGreen));
    size_t lit = 0;
    // The text's centre moves from (320, 300) to (400, 375), and the scan covers 100 pixels either
    // side and 15 above and below.
    for (uint32_t x = 300; x < 500; ++x)
        for (uint32_t y = 360; y < 390; ++y)
            lit += Is(frame, x, y, {255, 255, 255}, 40) ? 1 : 0;
    EXPECT_GT(lit, 100u) << "the text is missing after the resize";
}
// Both spaces are drawn in the same frame, so a camera leaking from one into the other would move
// or resize a square.
TEST_F(GamePassesTest, SpritesAreDrawnThroughTheCameraOfTheirOwnSpace)
{
    MakeTextures();
    X::Space zoomed;
    X::Space plain;
    const X::Entity camera = zoomed.CreateEntity();
    ASSERT_TRUE(zoomed.AddComponent<CCamera>(camera).SetZoom(320.0f)); // twice the default scale
    Sprite(zoomed, {100.0f, 90.0f}, {40.0f, 40.0f}, 0.0f, Colour(kSlate));
    Sprite(plain, {500.0f, 300.0f}, {40.0f, 40.0f}, 0.0f, Colour(kAmber));
    // An invisible sprite is collected but not drawn.
    const X::Entity hidden = Sprite(plain, {500.0f, 100.0f}, {40.0f, 40.0f}, 0.0f, Colour(kRed));
    plain.GetComponent<CRender>(hidden).visible = false;

    const Golden::Pixels frame = Capture(1);
    // Doubling takes the centre from (100, 90) to (200, 180) and the width from 40 to 80, so the
    // square spans x 160 to 240. Ink at (100, 90) shows that it was not drawn at its unscaled
    // place.
    EXPECT_TRUE(Is(frame, 200, 180, kSlate));
    EXPECT_TRUE(Is(frame, 235, 180, kSlate)); // 80 pixels wide under the camera
    EXPECT_TRUE(Is(frame, 100, 90, kInk));
    EXPECT_TRUE(Is(frame, 500, 300, kAmber)); // the space without a camera: screen units
    // The amber square is still 40 wide and ends at x 520.
    EXPECT_TRUE(Is(frame, 525, 300, kInk));
    EXPECT_TRUE(Is(frame, 500, 100, kInk));
}
} // namespace
