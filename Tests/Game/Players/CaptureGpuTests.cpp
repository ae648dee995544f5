/*
 * Renders two staged arena scenes and compares each with a stored golden image. The fixture adds
 * painted quads for sky, floor and wall to the arena, then each test seeds the random generator,
 * places fighters, advances a fixed number of frames and captures. Seed, frame count and positions
 * together determine the picture, so changing one of them can change the match.
 */
#include "Engine/Source/Assets/Image.h"
#include "Engine/Source/Assets/TextureWrapper.h"
#include "Engine/Source/Renderer/SharedMeshes.h"
#include "Game/Players/ArenaFixture.h"
#include "Game/Players/PlayerEvents.h"
#include "Game/Rendering/CRender.h"
#include "Game/Rendering/CUniformsForward.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace
{
using namespace ArenaTest;

// The level's tiles have no sprites of their own (the arena's backdrop shows
// them); the captures paint the floor and the wall in the palette's slate
// and steel, and the sky in its night blue.
class ArenaCaptures : public Fixture
{
  protected:
    void SetUp() override
    {
        // The base set-up comes first because it creates the space that Paint fills.
        Fixture::SetUp();
        // Plain white leaves the tint in each quad's uniforms as its final colour.
        std::memset(whiteImage.GetPixels(), 255, 4 * 4 * 4);
        white = std::make_unique<TextureWrapper>(whiteImage, GetDevice());
        Paint({320.0f, 180.0f}, {640.0f, 360.0f}, {0x16, 0x16, 0x29}, -0.5f);
        Paint({320.0f, 31.3f}, {640.0f, 16.0f}, {0x2c, 0x31, 0x60}, -0.1f);
        Paint({320.0f, 38.3f}, {640.0f, 2.0f}, {0x41, 0x4b, 0x84}, -0.09f);
        Paint({488.0f, 109.7f}, {16.0f, 141.0f}, {0x2c, 0x31, 0x60}, -0.1f);
        // This strip covers x 480 to 482, the left edge of the wall at 480 to 496, and its
        // slightly higher layer keeps it in front.
        Paint({481.0f, 109.7f}, {2.0f, 141.0f}, {0x41, 0x4b, 0x84}, -0.09f);
    }
    void TearDown() override
    {
        // The quads hold the white texture's slot, so they go before the texture does.
        space->DestroyAllEntities();
        white.reset();
        Fixture::TearDown();
    }
    void Paint(glm::vec2 centre, glm::vec2 size, glm::ivec3 rgb, float layer)
    {
        const X::Entity e = space->CreateEntity();
        space->AddComponent<CTransform>(e, centre, size, layer);
        space->AddComponent<CRender>(e, SharedMeshes::Quad);
        CUniformsForward& uniforms = space->AddComponent<CUniformsForward>(e);
        uniforms.textureIndex = white->GetSlot();
        uniforms.colour = glm::vec4(glm::vec3(rgb) / 255.0f, 1.0f);
    }

    Image whiteImage = Image::CreateBlank(4, 4, 4);
    std::unique_ptr<TextureWrapper> white;
};

TEST_F(ArenaCaptures, FourRecolouredFightersIdleInTheirLights)
{
    std::srand(3);
    const int32_t rows[] = {0, 3, 6, 10};
    for (int i = 0; i < 4; ++i)
        AddPlayer(i, 90.0f + 110.0f * static_cast<float>(i), rows[i]);
    Frames(12);
    const Golden::Pixels frame = Capture(2);
    EXPECT_TRUE(Golden::MatchesGolden(frame, "ArenaFightersIdle", {8, 200}));
}

TEST_F(ArenaCaptures, ADeathBurstBesideAGlowingStuckSword)
{
    std::srand(8);
    const X::Entity thrower = AddPlayer(0, 300.0f, 6);
    const X::Entity victim = AddPlayer(1, 420.0f, 0);
    Player(victim).team = Player(thrower).team; // the sword flies past into the wall
    Player(thrower).hasSword = false;
    SwordThrownEvent.Invoke({space.get(), thrower});
    Frames(30);
    Player(victim).team = 1;
    // Seeded again so that the burst does not depend on how many numbers the thrown sword's 30
    // frames used up.
    std::srand(8);
    CHealth::Damage(*space, thrower, victim);
    Frames(6);
    const Golden::Pixels frame = Capture(2);
    EXPECT_TRUE(Golden::MatchesGolden(frame, "ArenaDeathBurstBySword", {8, 200}));
}
} // namespace
