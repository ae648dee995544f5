#pragma once
// What collider and platform tiles share when they enter a space: one entity at
// the cell's centre, scaled to the tile, with a box collider on the level-tile
// collision layer, named and parented under its layer.

#include "Engine/Source/ECS/Entity.h"
#include "Engine/Source/Physics/Collider.h"
#include "Game/Levels/Preset.h"

#include <string_view>

namespace X
{
class Space;
}

namespace Tiles
{
// The collision layer of level tiles; tiles can be hit and hit nothing.
inline constexpr uint64_t kTileCollisionLayer = 2;
inline constexpr uint64_t kTileHitRoles = Collider::kHittable;

// Makes the entity (transform, then `decorate`, then the collider, the name
// `namePrefix` + "{index}" and the hierarchy under `parent`) and returns it.
template <typename Decorate>
X::Entity AddSolidTileEntity(X::Space& space, X::Entity parent, const Tile& tile, std::string_view namePrefix,
                             Decorate&& decorate);

namespace Internal
{
X::Entity CreateSolidTileEntity(X::Space& space, const Tile& tile);
void FinishSolidTileEntity(X::Space& space, X::Entity entity, X::Entity parent, std::string_view namePrefix);
} // namespace Internal

template <typename Decorate>
X::Entity AddSolidTileEntity(X::Space& space, X::Entity parent, const Tile& tile, std::string_view namePrefix,
                             Decorate&& decorate)
{
    const X::Entity entity = Internal::CreateSolidTileEntity(space, tile);
    decorate(entity);
    Internal::FinishSolidTileEntity(space, entity, parent, namePrefix);
    return entity;
}
} // namespace Tiles
