/*
 * Builds the plain sprite entity that hazards extend and measures the level they are placed in.
 */
#include "Game/Match/HazardEntity.h"

#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/Renderer/SharedMeshes.h"
#include "Game/Levels/Tilemap.h"
#include "Game/Rendering/CRender.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/Rendering/SetTextureFromAsset.h"

namespace Hazards
{
// The world owns the entity; the caller gets a handle and should test it with IsValid before later
// use. Callers pass the wanted size in world units as the scale.
X::Entity CreateSprite(X::Space& world, const std::string& name, const char* texture, glm::vec2 position,
                       glm::vec2 scale, float layer, bool translucent)
{
    const X::Entity entity = world.CreateEntity();
    world.AddComponent<CTransform>(entity, position, scale, layer);
    world.AddComponent<CRender>(entity, SharedMeshes::Quad).translucent = translucent;
    SetTextureByName(world.AddComponent<CUniformsForward>(entity), texture);
    world.AddComponent<CName>(entity, name);
    return entity;
}

glm::vec2 LevelSize(const Tiles::Tilemap* map)
{
    if (map == nullptr)
        return {0.0f, 0.0f};
    // Grid cells times tile size: 40 cells of 16 units would make 640. DropDebris relies on the
    // zero size returned without a map to spawn nothing.
    return glm::vec2(map->GetGridSize()) * Tiles::Tilemap::GetTileSize();
}
} // namespace Hazards
