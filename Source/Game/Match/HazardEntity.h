#pragma once
// What every hazard entity of the arena shares: a textured quad of the world
// space at a position, scale and layer, white, with its name. The hazards'
// own files add bodies and colliders.

#include "Engine/Source/ECS/Entity.h"

#include <glm/vec2.hpp>
#include <string>

namespace X
{
class Space;
}
namespace Tiles
{
class Tilemap;
}

namespace Hazards
{
X::Entity CreateSprite(X::Space& world, const std::string& name, const char* texture, glm::vec2 position,
                       glm::vec2 scale, float layer, bool translucent);

// The level's width and height in world units; (0, 0) without a level.
glm::vec2 LevelSize(const Tiles::Tilemap* map);
} // namespace Hazards
