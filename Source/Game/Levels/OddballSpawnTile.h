/*
 * A tile type that marks a cell: it pairs the preset's editor data with a SpawnPoint built from
 * the tile record.
 */
#pragma once
// Where the Oddball mode may put its ball; creates no entity.

#include "Game/Levels/Preset.h"
#include "Game/Levels/SpawnPoint.h"

class OddballSpawnTile : public Tiles::Preset, public Tiles::SpawnPoint
{
  public:
    // TypeOf in LevelSource.cpp needs this constructor to read the type's id.
    OddballSpawnTile() = default;
    explicit OddballSpawnTile(const Tiles::Tile& tile) : Tiles::SpawnPoint(tile) {}

    void AddToSpace(X::Space&, X::Entity) override {}
    std::string GetDisplayName() const override { return "Oddball Spawn"; }
    std::string GetCategory() const override { return "Gameplay"; }
    glm::vec4 GetEditorColour() const override { return {1.0f, 0.353f, 0.0f, 1.0f}; }
    std::string GetDescription() const override { return "Oddballs can spawn here"; }
};
