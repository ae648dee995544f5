/*
 * Holds a tile's placement by value and answers the preset queries with fixed texts and a fixed
 * colour.
 */
#pragma once
// An invisible solid block: a box collider and nothing to draw.

#include "Engine/Source/ECS/Entity.h"
#include "Game/Levels/Preset.h"

class ColliderTile : public Tiles::Preset
{
  public:
    // An object without a tile is enough to ask for the type id, as the level data does.
    ColliderTile() = default;
    explicit ColliderTile(const Tiles::Tile& tile);

    void AddToSpace(X::Space& space, X::Entity parent) override;
    std::string GetDisplayName() const override { return "Collider"; }
    std::string GetCategory() const override { return "Blocks"; }
    glm::vec4 GetEditorColour() const override { return {1.0f, 0.0f, 1.0f, 1.0f}; }
    std::string GetDescription() const override { return "Invisible blocks that can be collided with"; }

    glm::ivec2 cell{0, 0};
    glm::vec2 size = Tiles::kTileSize;
    glm::vec2 position{0.0f, 0.0f};
    float depth = 0.0f;
    // Null until AddToSpace stores the created entity.
    X::Entity entity = X::NullEntity;
};
