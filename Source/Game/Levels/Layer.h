#pragma once
// The layer objects of a tile map: one per tile class present in one level
// layer, holding that class's tile objects by value.
//
// A layer keeps a pointer to the map that owns it; the map is neither copied
// nor moved (Tilemap.h), so the pointer stays good for the layer's life.

#include "Engine/Source/ECS/Entity.h"
#include "Game/Levels/Preset.h"

#include <cstdint>
#include <type_traits>
#include <vector>

namespace X
{
class Space;
}

namespace Tiles
{
class Tilemap;

class BaseLayer
{
  public:
    BaseLayer() = default;
    virtual ~BaseLayer() = default;
    BaseLayer(const BaseLayer&) = delete;
    BaseLayer& operator=(const BaseLayer&) = delete;

    // Appends one tile object per record, in record order.
    virtual void Build(const std::vector<Tile>& records) = 0;
    // Creates the layer's entity under `parent` and the tiles' entities under it.
    virtual void AddToSpace(X::Space& space, X::Entity parent) = 0;
    virtual void OnCreate(void* argument) = 0;
    virtual void Update(float dt) = 0;
};

// The "TileLayer {index}" entity under `parent`.
X::Entity CreateLayerEntity(X::Space& space, X::Entity parent);

template <typename T> class Layer final : public BaseLayer
{
  public:
    Layer(Tilemap& owner, int32_t depth, int32_t index) : layerIndex(index), zDepth(depth), map(&owner) {}

    void Build(const std::vector<Tile>& records) override
    {
        tiles.reserve(tiles.size() + records.size());
        for (const Tile& record : records)
        {
            // Tiles whose look depends on their neighbours ask the map.
            if constexpr (std::is_constructible_v<T, const Tile&, const Tilemap&, int32_t>)
                tiles.emplace_back(record, *map, layerIndex);
            else
                tiles.emplace_back(record);
        }
    }

    void AddToSpace(X::Space& space, X::Entity parent) override
    {
        entity = CreateLayerEntity(space, parent);
        for (T& tile : tiles)
            tile.AddToSpace(space, entity);
    }

    void OnCreate(void* argument) override
    {
        for (T& tile : tiles)
            tile.OnCreate(argument);
    }

    void Update(float dt) override
    {
        for (T& tile : tiles)
            tile.Update(dt);
    }

    int32_t layerIndex = 0;
    int32_t zDepth = 0;
    X::Entity entity = X::NullEntity;
    std::vector<T> tiles;
    Tilemap* map = nullptr;
};
} // namespace Tiles
