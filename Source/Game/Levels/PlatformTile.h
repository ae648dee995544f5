#pragma once
// A solid block players stand on, drawn from a three-by-two sprite sheet of
// platform pieces. A platform's look depends on its row neighbours in its own
// level layer: open on the left makes a left end, open on the right a right
// end; the right test comes last, so a lone platform is a right end. The sheet
// is three frames wide and two high.

#include "Engine/Source/ECS/Entity.h"
#include "Game/Levels/Preset.h"

#include <cstdint>

namespace Tiles
{
class Tilemap;
}
struct CUniformsForward;

class PlatformTile : public Tiles::Preset
{
  public:
    enum CapState : int32_t
    {
        kInner = 0,
        kLeftEnd = 1,
        kRightEnd = 2,
    };

    static constexpr const char* kTextureName = "ClassicMode:Environment:Textures:TilemapEditCaps";

    PlatformTile() = default;
    // capState from the neighbours of the tile's cell in `map`'s level layer `layerIndex`.
    PlatformTile(const Tiles::Tile& tile, const Tiles::Tilemap& map, int32_t layerIndex);

    static int32_t CapStateAt(const Tiles::Tilemap& map, int32_t layerIndex, glm::ivec2 cell);
    // The sheet cell (column, row) that shows a cap state.
    static glm::ivec2 SheetCellOf(int32_t capState);

    // The sheet cell of capState on kTextureName (or, when that texture is not
    // registered, the missing-texture image, so the platform still shows).
    void SetSprite(CUniformsForward& uniforms) const;

    // The solid tile and, while a renderer is up, its sprite: a space built
    // without one (the level tools, headless checks) gets the solid tile alone.
    void AddToSpace(X::Space& space, X::Entity parent) override;
    std::string GetDisplayName() const override { return "Platform"; }
    std::string GetCategory() const override { return "Blocks"; }
    glm::vec4 GetEditorColour() const override { return {0.6f, 0.6f, 0.6f, 1.0f}; }
    std::string GetDescription() const override { return "Players stand on these"; }

    int32_t capState = kInner;
    glm::ivec2 cell{0, 0};
    glm::vec2 size = Tiles::kTileSize;
    glm::vec2 position{0.0f, 0.0f};
    float depth = 0.0f;
    X::Entity entity = X::NullEntity;
};
