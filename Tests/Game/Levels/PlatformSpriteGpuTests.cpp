// Platforms on the device: with the renderer up, each platform tile is a
// sprite on the shared quad showing its cap of the platform sheet, and the
// arena draws through the object pass without a validation message.

#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/Assets/TextureAsset.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/Renderer/SharedMeshes.h"
#include "Game/Levels/LevelTestSupport.h"
#include "Game/Levels/Tilemap.h"
#include "Game/Rendering/SetTextureFromAsset.h"
#include "Game/Rendering/CRender.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/Rendering/Support/SceneCapture.h"

#include <gtest/gtest.h>
#include <map>

using namespace LevelTests;

namespace
{
class PlatformSpriteTest : public SceneCapture::SceneTest
{
};

TEST_F(PlatformSpriteTest, PlatformsAreSpritesOfTheirCapOnTheSheet)
{
    Tiles::RegisterTileTypes();
    // A lone platform, and a run of three: left end, inner, right end.
    Tiles::Tilemap map(MakeLevel({{0, 0, ColliderId()},
                                  {2, 5, PlatformId()},
                                  {10, 8, PlatformId()},
                                  {11, 8, PlatformId()},
                                  {12, 8, PlatformId()}}));
    X::Space space;
    map.AddToSpace(space);

    std::shared_ptr<TextureAsset> texture = AssetRegistry::GetAsset<TextureAsset>(PlatformTile::kTextureName).lock();
    if (!texture)
        texture = AssetRegistry::GetAsset<TextureAsset>(TextureAsset::kMissingTextureName).lock();
    ASSERT_NE(texture, nullptr);
    const float aspect =
        (static_cast<float>(texture->GetWidth()) / 3.0f) / (static_cast<float>(texture->GetHeight()) * 0.5f);

    const std::map<int32_t, glm::vec2> uvOffsetByColumn{
        {2, {2.0f / 3.0f, 0.5f}}, {10, {0.0f, 0.0f}}, {11, {1.0f / 3.0f, 0.0f}}, {12, {2.0f / 3.0f, 0.5f}}};
    for (const PlatformTile& tile : *map.GetLayerTiles<PlatformTile>().at(0))
    {
        SCOPED_TRACE(tile.cell.x);
        ASSERT_TRUE(space.HasComponent<CRender>(tile.entity));
        EXPECT_EQ(space.GetComponent<CRender>(tile.entity).mesh, SharedMeshes::Quad);
        ASSERT_TRUE(space.HasComponent<CUniformsForward>(tile.entity));
        const CUniformsForward& uniforms = space.GetComponent<CUniformsForward>(tile.entity);
        EXPECT_EQ(uniforms.textureIndex, texture->GetSlot());
        EXPECT_EQ(uniforms.uvScale, glm::vec2(1.0f / 3.0f, 0.5f));
        EXPECT_EQ(uniforms.uvOffset, uvOffsetByColumn.at(tile.cell.x));
        EXPECT_FLOAT_EQ(uniforms.spriteScale.x, aspect);
        EXPECT_EQ(uniforms.textureName, PlatformTile::kTextureName);
    }
    // An empty handle leaves the sprite's texture as it was.
    CUniformsForward& first =
        space.GetComponent<CUniformsForward>(map.GetLayerTiles<PlatformTile>()[0]->front().entity);
    EXPECT_FALSE(SetTextureFromAsset(first, std::weak_ptr<TextureAsset>()));
    EXPECT_EQ(first.textureIndex, texture->GetSlot());

    const X::Entity collider = map.GetLayerTiles<ColliderTile>().at(0)->front().entity;
    EXPECT_FALSE(space.HasComponent<CRender>(collider)); // colliders are invisible

    RenderFrames(2);
}
} // namespace
