/*
 * Creates the parent entity that a layer's tiles are attached to, and returns it.
 */
#include "Game/Levels/Layer.h"

#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/Space.h"

#include <string>

namespace Tiles
{
X::Entity CreateLayerEntity(X::Space& space, X::Entity parent)
{
    const X::Entity entity = space.CreateEntity();
    space.AddComponent<CHierarchy>(entity, space, entity, parent);
    // The name contains the entity's index, so the entity must exist before it can be named.
    space.AddComponent<CName>(entity, "TileLayer {" + std::to_string(entity.index) + "}");
    return entity;
}
} // namespace Tiles
