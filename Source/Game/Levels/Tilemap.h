#pragma once
// A level ready to be played: the stored level's layers plus, per tile class,
// the layer objects holding the tile objects. Adding the map to a space makes
// the entity tree "TileMap" > "TileLayer {n}" > one entity per solid tile; the
// entities belong to the space, so one map serves round after round, each
// AddToSpace overwriting the entity fields with the newest ones.
//
// The layers point back at their map, so a map is built in place and never
// copied or moved; Build rebuilds it where it stands. Cell queries check the
// layer index and the cell, so callers may ask about any cell.

#include "Game/Levels/Layer.h"
#include "Game/Levels/LevelFile.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace X
{
class Space;
}

namespace Tiles
{
class Tilemap
{
  public:
    static constexpr glm::ivec2 kDefaultGridSize{40, 23};

    Tilemap() = default;
    explicit Tilemap(const LevelFile::Level& level);
    ~Tilemap();
    Tilemap(const Tilemap&) = delete;
    Tilemap& operator=(const Tilemap&) = delete;
    Tilemap(Tilemap&&) = delete;
    Tilemap& operator=(Tilemap&&) = delete;

    // Replaces the whole content. Throws std::invalid_argument for a game-mode
    // text that is not binary, before anything is replaced.
    void Build(const LevelFile::Level& level);
    // Deletes every layer object.
    void Clear();

    void AddToSpace(X::Space& space);
    void Update(float dt);

    // The stored tile type id of the cell in level layer `layerIndex`, or null
    // when the layer does not exist or the cell is empty.
    const uint32_t* GetTile(int32_t layerIndex, glm::ivec2 cell) const;

    // The cell under a world position (each axis truncated toward zero).
    static glm::ivec2 WorldToCell(glm::vec2 position);
    glm::ivec2 GetGridSize() const { return gridSize; }
    static glm::vec2 GetOrigin() { return kGridOrigin; }
    static glm::vec2 GetTileSize() { return kTileSize; }

    // The tile vectors of every layer of class T, in layer order; empty when
    // the map has no tile of T.
    template <typename T> std::vector<std::vector<T>*> GetLayerTiles()
    {
        std::vector<std::vector<T>*> lists;
        const auto found = layersByType.find(typeid(T));
        if (found == layersByType.end())
            return lists;
        for (const std::unique_ptr<BaseLayer>& layer : found->second)
            lists.push_back(&static_cast<Layer<T>&>(*layer).tiles);
        return lists;
    }

    std::string name;
    std::string category;
    std::unordered_map<std::type_index, std::vector<std::unique_ptr<BaseLayer>>> layersByType;
    std::vector<LevelFile::Layer> layers;
    glm::ivec2 gridSize = kDefaultGridSize;
    uint32_t gameModes = 0;
};
} // namespace Tiles
