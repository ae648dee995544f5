#pragma once
// A tile type: what one occupied cell of a level holds. Each type knows its
// names and editor colour, and how to put itself into a space when a level is
// played. A type's id is derived from its display name (TypeIdOf), never
// stored in the tile objects, so renaming a type changes its id and a level
// file keeps the name, not the id.

#include "Engine/Source/ECS/Entity.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <string_view>

namespace X
{
class Space;
}

namespace Tiles
{
// The low 32 bits of the 64-bit FNV-1a hash of the name's bytes.
uint32_t TypeIdOf(std::string_view displayName);

// The grid every level is laid on: columns 16 units apart, rows 360 / 23
// (so 23 rows fill 360 units and neighbouring 16-unit tiles overlap a little),
// both counted from the origin (0, -8).
inline constexpr float kColumnPitch = 16.0f;
inline constexpr float kRowPitch = 15.652174f;
inline constexpr glm::vec2 kGridOrigin{0.0f, -8.0f};
inline constexpr glm::vec2 kTileSize{16.0f, 16.0f};

// The record a layer builds one tile object from.
struct Tile
{
    glm::ivec2 cell{0, 0};
    glm::vec2 size = kTileSize;
    glm::vec2 position{0.0f, 0.0f}; // the cell's corner with the smallest coordinates
    float depth = 0.0f;             // the layer's depth; the entities' transform layer
};

// The record of the cell (x, y) of a layer at `depth`.
Tile MakeTile(glm::ivec2 cell, int32_t depth);

class Preset
{
  public:
    virtual ~Preset() = default;

    // Creates the tile's entities under `parent`.
    virtual void AddToSpace(X::Space& space, X::Entity parent) = 0;
    virtual void OnCreate(void* argument);
    virtual void Update(float dt);

    virtual std::string GetDisplayName() const = 0;
    virtual std::string GetCategory() const = 0;
    virtual glm::vec4 GetEditorColour() const = 0;
    virtual std::string GetDescription() const = 0;

    uint32_t GetTypeId() const;
};

// The level editor's brush while no tile is selected; never registered.
class EmptyTile : public Preset
{
  public:
    void AddToSpace(X::Space& space, X::Entity parent) override;
    std::string GetDisplayName() const override { return "None | Please select a tile"; }
    std::string GetCategory() const override { return {}; }
    glm::vec4 GetEditorColour() const override { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    std::string GetDescription() const override { return {}; }
};
} // namespace Tiles
