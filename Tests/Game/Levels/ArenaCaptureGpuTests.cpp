// Every official level as the arena shows it: the Factory backdrop with its
// depth map and lamps, the border over the level's outer tiles, the platforms
// with their shadows, and a robot of each kind in the four players' default
// colours standing at the level's first four spawns. Compared with a golden
// per level, so a change to the art, the grids or the passes that moves what
// a player sees shows up here.

#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/Assets/Image.h"
#include "Engine/Source/Assets/TextureAsset.h"
#include "Engine/Source/Assets/TextureWrapper.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/Renderer/SharedMeshes.h"
#include "Game/Levels/LevelContent.h"
#include "Game/Levels/LevelRegistry.h"
#include "Game/Levels/LevelTestSupport.h"
#include "Game/Levels/SpawnPointTile.h"
#include "Game/Players/PlayerContent.h"
#include "Game/Rendering/ArenaBackdrop.h"
#include "Game/Rendering/CLight.h"
#include "Game/Rendering/CRender.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/Rendering/Lighting/ShadowPipeline.h"
#include "Game/Rendering/Support/SceneCapture.h"
#include "Game/UI/UIPlayerPortrait.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Where a standing robot's sheet cell goes: the body collider's centre lies
// 6 below the player's position, the body fills 40 x 51 of the 105 x 65 cell
// 10 left of its centre, so the cell sits (9.5, -7) from the player, mirrored
// for a robot facing left.
constexpr glm::vec2 kCellSize{105.0f, 65.0f};
constexpr glm::vec2 kCellOffset{9.5f, -7.0f};
constexpr float kStandingHeight = 25.5f + 6.0f; // half the body and its offset above the floor

// The top of the highest collider or platform under a body's width below the
// point: where a robot dropped there comes to stand.
float SurfaceBelow(const Tiles::Tilemap& map, glm::vec2 point)
{
    using namespace LevelTests;
    const int32_t row =
        static_cast<int32_t>((point.y - Tiles::kGridOrigin.y - Tiles::kTileSize.y) / Tiles::kRowPitch + 0.5f);
    const int32_t column = static_cast<int32_t>(point.x / Tiles::kColumnPitch + 0.5f) - 1;
    for (int32_t y = row - 1; y >= 0; --y)
        for (int32_t x = column - 1; x <= column + 2; ++x)
        {
            const uint32_t* type = map.GetTile(0, {x, y});
            if (type != nullptr && (*type == ColliderId() || *type == PlatformId()))
                return Tiles::MakeTile({x, y}, 0).position.y + Tiles::kTileSize.y;
        }
    return point.y;
}

class ArenaCaptureTest : public SceneCapture::SceneCaptureTest
{
  protected:
    void TearDown() override
    {
        robots.clear();
        space.reset();
        SceneCapture::SceneCaptureTest::TearDown();
    }

    void Capture(Tiles::Tilemap& map, const std::string& name);

    X::Entity AddSprite(int32_t texture, glm::vec2 position, glm::vec2 size, float layer)
    {
        const X::Entity entity = space->CreateEntity();
        space->AddComponent<CTransform>(entity, position, size, layer);
        space->AddComponent<CRender>(entity, SharedMeshes::Quad);
        space->AddComponent<CUniformsForward>(entity).textureIndex = texture;
        return entity;
    }

    int32_t Slot(std::string_view name)
    {
        const auto texture = AssetRegistry::GetAsset<TextureAsset>(std::string(name)).lock();
        EXPECT_NE(texture, nullptr) << name;
        return texture ? texture->GetSlot() : 0;
    }

    // A robot's sheet recoloured as the player select does it.
    int32_t Robot(const PlayerContent::RobotSheets& sheets, const Image::PaletteSelection& palette)
    {
        const auto path = [](std::string_view name)
        { return AssetRegistry::GetAsset<AssetRegistry::Asset>(std::string(name)).lock()->GetOSPath(); };
        const Image index = Image::Load(path(sheets.indexed), 4);
        const Image colour = Image::Load(path(sheets.colored), 4);
        Image output = Image::CreateBlank(index.GetWidth(), index.GetHeight(), 4);
        index.ApplyPlayerPalette(colour, output, palette);
        robots.push_back(std::make_unique<TextureWrapper>(output, GetDevice()));
        return robots.back()->GetSlot();
    }

    std::unique_ptr<X::Space> space = std::make_unique<X::Space>();
    std::vector<std::unique_ptr<TextureWrapper>> robots;
};

// One level in a space of its own, drawn and compared with its golden.
void ArenaCaptureTest::Capture(Tiles::Tilemap& map, const std::string& name)
{
    space = std::make_unique<X::Space>();
    robots.clear();
    AddSprite(Slot(LevelContent::kFactoryBackground), {320.0f, 180.0f}, {640.0f, 360.0f}, -0.5f);
    AddSprite(Slot(LevelContent::kBorderTexture), {320.0f, 180.0f}, {640.0f, 360.0f}, -0.4f);
    ArenaBackdropSelected.Invoke(ArenaBackdrop{
        "Factory", std::string(LevelContent::kFactoryBackground), std::string(LevelContent::kFactoryDepthMap), {}});
    // The Factory's three lamps.
    for (const auto& [position, colour] : {std::pair{glm::vec2(90.0f, 317.0f), glm::vec4(0.21f, 0.6f, 0.42f, 0.8f)},
                                           std::pair{glm::vec2(460.0f, 317.0f), glm::vec4(0.21f, 0.6f, 0.42f, 0.8f)},
                                           std::pair{glm::vec2(360.0f, 317.0f), glm::vec4(0.81f, 0.13f, 0.22f, 0.8f)}})
    {
        const X::Entity lamp = space->CreateEntity();
        space->AddComponent<CTransform>(lamp).SetPosition(position);
        space->AddComponent<CLight>(lamp, colour, 16.0f, 1);
    }
    map.AddToSpace(*space);
    context->GetPipeline<Lighting::ShadowPipeline>()->BuildShadowGeometry(*space, &map);

    // The first four spawns in tile order, each robot dropped onto the surface
    // under it and facing the middle; idle cells 0, 4, 8 and 12 so they differ.
    std::vector<glm::vec2> spawns;
    for (const std::vector<SpawnPointTile>* layer : map.GetLayerTiles<SpawnPointTile>())
        for (const SpawnPointTile& tile : *layer)
            spawns.push_back(tile.point);
    ASSERT_GE(spawns.size(), 4u) << name;
    const std::array sheets = {PlayerContent::kRonin, PlayerContent::kShinobi, PlayerContent::kOni,
                               PlayerContent::kRonin};
    for (size_t k = 0; k < 4; ++k)
    {
        const glm::vec2 feet{spawns[k].x, SurfaceBelow(map, spawns[k])};
        const bool facingLeft = feet.x > 320.0f;
        const glm::vec2 player{feet.x, feet.y + kStandingHeight};
        const X::Entity robot =
            AddSprite(Robot(sheets[k], GetDefaultPaletteChoices()[k]),
                      player + glm::vec2(facingLeft ? -kCellOffset.x : kCellOffset.x, kCellOffset.y), kCellSize, 0.1f);
        CUniformsForward& uniforms = space->GetComponent<CUniformsForward>(robot);
        const int cell = static_cast<int>(4 * k);
        uniforms.uvScale = {1.0f / PlayerContent::kSheetColumns, 1.0f / PlayerContent::kSheetRows};
        uniforms.uvOffset = {static_cast<float>(cell % PlayerContent::kSheetColumns) / PlayerContent::kSheetColumns,
                             static_cast<float>(cell / PlayerContent::kSheetColumns) / PlayerContent::kSheetRows};
        uniforms.flipX = facingLeft;
    }

    const Golden::Pixels frame = SceneCaptureTest::Capture(2);
    EXPECT_TRUE(Golden::MatchesGolden(frame, "Arena" + name));
    context->GetPipeline<Lighting::ShadowPipeline>()->BuildShadowGeometry(*space, nullptr);
}

TEST_F(ArenaCaptureTest, EveryOfficialLevelInTheFactoryWithFourRobotsAtItsSpawns)
{
    Tiles::RegisterTileTypes();
    StartContext();
    LevelRegistry registry;
    registry.LoadLevels();
    for (const char* name : {"Ascent", "Bastion", "Canopy", "Crossroads", "Foundry", "Ziggurat"})
    {
        SCOPED_TRACE(name);
        Capture(registry.categories.at("Official").at(name), name);
    }
}

} // namespace
