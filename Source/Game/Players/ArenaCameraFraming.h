#pragma once
// Keeps every player of the arena in view: each frame it fits the smallest
// 640:360 view, at least 640 units wide, around the players' positions plus a
// margin, keeps it inside the level where the level is large enough, and eases
// every camera of the space toward it.
//
// The players' box is first cut to the level; a view larger than the level on
// one axis stays centred on that cut box on that axis, one that reaches past
// only one side slides back until its edge meets the level's. Dead players
// still standing in the space count until their entity goes.

#include <glm/vec2.hpp>

namespace X
{
class Space;
}
namespace Tiles
{
class Tilemap;
}

struct ArenaBounds
{
    glm::vec2 min{0.0f, 0.0f};
    glm::vec2 max{0.0f, 0.0f};
};

struct ArenaView
{
    glm::vec2 lowerLeft{0.0f, 0.0f};
    float width = 640.0f;
};

// The level's bounds as the camera sees them: the grid from its origin, the
// bottom raised by half a tile.
ArenaBounds LevelBoundsOf(const Tiles::Tilemap& map);
// The view that frames the players' box within the level.
ArenaView FitArenaView(ArenaBounds players, float margin, const ArenaBounds& level);

class ArenaCameraFraming
{
  public:
    static constexpr float kMinimumWidth = 640.0f;
    static constexpr float kAspect = 360.0f / 640.0f;

    explicit ArenaCameraFraming(X::Space& space) : m_space(&space) {}

    void SetTileMap(const Tiles::Tilemap& map) { m_map = &map; }
    // Without a tile map nothing is framed.
    void Update(float dt);

    float easing = 5.0f;   // share of the remaining distance covered per second
    float margin = 100.0f; // world units around the players

  private:
    X::Space* m_space;
    const Tiles::Tilemap* m_map = nullptr;
};
