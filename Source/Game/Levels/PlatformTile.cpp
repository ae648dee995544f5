/*
 * Chooses the look of a platform tile and puts it into a space. The constructor works out the cap
 * state once from the map, so a later change to a neighbour does not alter the tile. AddToSpace
 * builds the solid entity and, when it can draw, adds the render components and lets SetSprite
 * turn the cap state into a part of the sheet texture.
 */
#include "Game/Levels/PlatformTile.h"

#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/Assets/TextureAsset.h"
#include "Engine/Source/Assets/TextureWrapper.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/Renderer/SharedMeshes.h"
#include "Game/Levels/SolidTile.h"
#include "Game/Levels/Tilemap.h"
#include "Game/Rendering/SetTextureFromAsset.h"
#include "Game/Rendering/CRender.h"
#include "Game/Rendering/CUniformsForward.h"

#include <cstdio>
#include <limits>
#include <memory>

PlatformTile::PlatformTile(const Tiles::Tile& tile, const Tiles::Tilemap& map, int32_t layerIndex)
    : capState(CapStateAt(map, layerIndex, tile.cell)), cell(tile.cell), size(tile.size), position(tile.position),
      depth(tile.depth)
{
}

int32_t PlatformTile::CapStateAt(const Tiles::Tilemap& map, int32_t layerIndex, glm::ivec2 cell)
{
    // Cells come from files and may sit at the ends of the int32 range, where
    // there is no neighbour to look at.
    const bool hasLeft =
        cell.x != std::numeric_limits<int32_t>::min() && map.GetTile(layerIndex, {cell.x - 1, cell.y}) != nullptr;
    // Without the limit test, cell.x + 1 would overflow at the largest int32, which is undefined
    // behaviour. The type of the neighbour is not looked at, just whether GetTile returns one.
    const bool hasRight =
        cell.x != std::numeric_limits<int32_t>::max() && map.GetTile(layerIndex, {cell.x + 1, cell.y}) != nullptr;
    int32_t state = kInner;
    if (!hasLeft)
        state = kLeftEnd;
    if (!hasRight)
        state = kRightEnd;
    return state;
}

glm::ivec2 PlatformTile::SheetCellOf(int32_t capState)
{
    switch (capState)
    {
    case kLeftEnd:
        return {0, 0};
    case kRightEnd:
        return {2, 1};
    default:
        return {1, 0};
    }
}

void PlatformTile::SetSprite(CUniformsForward& uniforms) const
{
    const glm::ivec2 sheetCell = SheetCellOf(capState);
    std::shared_ptr<TextureAsset> texture = AssetRegistry::GetAsset<TextureAsset>(kTextureName).lock();
    if (!texture)
    {
        // Static, so the warning appears once per run and not once for each platform.
        static bool warned = false;
        if (!warned)
            std::printf("Warning: the platform texture \"%s\" is not registered; platforms show \"%s\"\n", kTextureName,
                        TextureAsset::kMissingTextureName);
        warned = true;
        texture = AssetRegistry::GetAsset<TextureAsset>(TextureAsset::kMissingTextureName).lock();
    }
    // The width scale is the aspect ratio of one frame: a 192 by 64 sheet has frames of 64 by 32,
    // giving 2. A height of 0 would divide by zero, so it leaves the scale as it was.
    if (SetTextureFromAsset(uniforms, texture) && texture->GetHeight() > 0)
        uniforms.spriteScale.x =
            (static_cast<float>(texture->GetWidth()) / 3.0f) / (static_cast<float>(texture->GetHeight()) * 0.5f);
    uniforms.uvScale = {1.0f / 3.0f, 0.5f};
    // A right end, cell (2, 1), starts at u = 2/3 and v = 0.5.
    uniforms.uvOffset = {static_cast<float>(sheetCell.x) / 3.0f, static_cast<float>(sheetCell.y) * 0.5f};
    uniforms.textureName = kTextureName;
}

void PlatformTile::AddToSpace(X::Space& space, X::Entity parent)
{
    // The constructor kept the fields and not the record, so the record is put together again
    // here.
    const Tiles::Tile tile{cell, size, position, depth};
    entity = Tiles::AddSolidTileEntity(space, parent, tile, "Platform ",
                                       [&](X::Entity made)
                                       {
                                           if (!TextureWrapper::HasDefaultDevice() || SharedMeshes::Quad == nullptr)
                                               return;
                                           space.AddComponent<CRender>(made, SharedMeshes::Quad);
                                           SetSprite(space.AddComponent<CUniformsForward>(made));
                                       });
}
