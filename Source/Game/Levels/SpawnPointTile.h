/*
 * Holds one spawn position taken from its tile, which ArenaScene::SpawnPlayers collects through
 * Tilemap::GetLayerTiles.
 */
#pragma once
// Where players appear at the start of a round; creates no entity.

#include "Game/Levels/Preset.h"
#include "Game/Levels/SpawnPoint.h"

class SpawnPointTile : public Tiles::Preset, public Tiles::SpawnPoint
{
  public:
    SpawnPointTile() = default;
    explicit SpawnPointTile(const Tiles::Tile& tile) : Tiles::SpawnPoint(tile) {}

    // Empty because the point is read straight from the tile object, so no entity is needed.
    void AddToSpace(X::Space&, X::Entity) override {}
    std::string GetDisplayName() const override { return "Spawn Point"; }
    std::string GetCategory() const override { return "Gameplay"; }
    glm::vec4 GetEditorColour() const override { return {0.427f, 0.506f, 0.89f, 1.0f}; }
    std::string GetDescription() const override { return "Players spawn here"; }
};
