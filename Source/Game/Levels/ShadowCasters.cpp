// The shadow geometry pass's tile-map form. It belongs to the pass but is
// built here: reading the platform layers needs the tile classes, and the
// levels library already links the rendering one (ShadowPipeline.h).
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Engine/Source/Physics/AABBCollider.h"
#include "Game/Levels/PlatformTile.h"
#include "Game/Levels/Tilemap.h"
#include "Game/Rendering/Lighting/ShadowGeometry.h"
#include "Game/Rendering/Lighting/ShadowPipeline.h"

namespace Lighting
{
std::vector<BoxCorners> PlatformCasters(X::Space& space, Tiles::Tilemap& map)
{
    std::vector<BoxCorners> casters;
    for (const std::vector<PlatformTile>* tiles : map.GetLayerTiles<PlatformTile>())
        for (const PlatformTile& tile : *tiles)
        {
            if (!space.HasComponent<AABBCollider>(tile.entity) || !space.HasComponent<CTransform>(tile.entity))
                continue;
            const TransformHandle transform = TransformHandle::Make(space, tile.entity);
            casters.push_back(space.GetComponent<AABBCollider>(tile.entity).GetWorldCorners(transform));
        }
    return casters;
}

void ShadowPipeline::BuildShadowGeometry(X::Space& space, Tiles::Tilemap* map)
{
    if (map == nullptr)
    {
        RemoveShadowGeometry();
        return;
    }
    BuildShadowGeometry(PlatformCasters(space, *map));
}
} // namespace Lighting
