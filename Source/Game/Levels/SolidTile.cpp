/*
 * Builds a solid tile's entity in two halves, so that the caller's decoration can run in between.
 * The first half makes the entity and its transform; the second reads that transform for the
 * collider, so it cannot run first.
 */
#include "Game/Levels/SolidTile.h"

#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Engine/Source/Physics/AABBCollider.h"

#include <string>

namespace Tiles::Internal
{
X::Entity CreateSolidTileEntity(X::Space& space, const Tile& tile)
{
    const X::Entity entity = space.CreateEntity();
    CTransform& transform = space.AddComponent<CTransform>(entity);
    transform.SetLayer(tile.depth);
    // Adds half the size to get from the cell's corner to its centre: a 16 x 16 tile at (32, 0) is
    // placed at (40, 8).
    transform.SetPosition(tile.position + tile.size * 0.5f);
    transform.SetScale(tile.size);
    return entity;
}

void FinishSolidTileEntity(X::Space& space, X::Entity entity, X::Entity parent, std::string_view namePrefix)
{
    // No explicit size: the box takes the transform's scale, the tile's size.
    space.AddComponent<AABBCollider>(entity, TransformHandle::Make(space, entity), kTileCollisionLayer, kTileHitRoles);
    space.AddComponent<CName>(entity, std::string(namePrefix) + "{" + std::to_string(entity.index) + "}");
    space.AddComponent<CHierarchy>(entity, space, entity, parent);
}
} // namespace Tiles::Internal
