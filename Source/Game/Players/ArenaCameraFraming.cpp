/*
 * Turns player positions into a camera view and moves the cameras part of the way there on each
 * update. Update gathers the box around the players, FitArenaView widens it to a view of fixed
 * shape within the bounds from LevelBoundsOf, and the result is blended into each camera. The
 * fitting functions keep no state; the only memory between frames is the cameras' own position and
 * zoom.
 */
#include "Game/Players/ArenaCameraFraming.h"

#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Game/Levels/Tilemap.h"
#include "Game/Players/CPlayer.h"
#include "Game/Rendering/CCamera.h"

#include <algorithm>
#include <glm/common.hpp>

namespace
{
// The centre on one axis of a view of half-size `half` around `centre`.
float KeepInside(float centre, float half, float low, float high)
{
    const bool pastLow = centre - half < low;
    const bool pastHigh = centre + half > high;
    // With low = 0, half = 320 and centre = 200 the view starts at -120, so the centre moves up by
    // 120 to 320. A view past both ends is left alone, as moving it would only uncover more on one
    // side.
    if (pastLow && !pastHigh)
        return centre + (low - (centre - half));
    if (pastHigh && !pastLow)
        return centre - ((centre + half) - high);
    return centre;
}
} // namespace

ArenaBounds LevelBoundsOf(const Tiles::Tilemap& map)
{
    const glm::vec2 origin = Tiles::Tilemap::GetOrigin();
    const glm::vec2 tile = Tiles::Tilemap::GetTileSize();
    const glm::vec2 grid(map.GetGridSize());
    // With origin (0, 0), tiles of 16 by 16 and a grid of 100 by 50 this gives (0, 8) to (1600,
    // 800).
    return {{origin.x, origin.y + tile.y * 0.5f}, {origin.x + grid.x * tile.x, origin.y + grid.y * tile.y}};
}

ArenaView FitArenaView(ArenaBounds players, float margin, const ArenaBounds& level)
{
    glm::vec2 low = glm::max(players.min - margin, level.min);
    glm::vec2 high = glm::min(players.max + margin, level.max);
    const glm::vec2 size = high - low;
    // The height is converted to the width that would show it, and the largest demand wins. A box
    // 400 wide and 720 high needs 720 / 0.5625 = 1280, so the view is 1280 by 720.
    const float width =
        std::max(ArenaCameraFraming::kMinimumWidth, std::max(size.x, size.y / ArenaCameraFraming::kAspect));
    const glm::vec2 half(width * 0.5f, width * ArenaCameraFraming::kAspect * 0.5f);
    glm::vec2 centre = (low + high) * 0.5f;
    centre.x = KeepInside(centre.x, half.x, level.min.x, level.max.x);
    centre.y = KeepInside(centre.y, half.y, level.min.y, level.max.y);
    return {centre - half, width};
}

void ArenaCameraFraming::Update(float dt)
{
    if (m_map == nullptr)
        return;
    bool any = false;
    ArenaBounds players;
    X::Space& space = *m_space;
    X::Internal::Query<CTransform, CPlayer>::ForEach(space,
                                                     [&](X::Entity entity, CTransform&, CPlayer&)
                                                     {
                                                         const glm::vec2 p =
                                                             TransformHandle(space, entity).GetWorldPosition();
                                                         // The first player seeds the box; otherwise its
                                                         // default corners would stretch it to the world
                                                         // origin.
                                                         players.min = any ? glm::min(players.min, p) : p;
                                                         players.max = any ? glm::max(players.max, p) : p;
                                                         any = true;
                                                     });
    if (!any)
        return;
    const ArenaView view = FitArenaView(players, margin, LevelBoundsOf(*m_map));
    // At the default easing of 5 and a step of 1/60 s, k is about 0.083, so a camera 120 units
    // away moves 10.
    const float k = easing * dt;
    X::Internal::Query<CCamera>::ForEach(space,
                                         [&](X::Entity, CCamera& camera)
                                         {
                                             const glm::vec2 old(camera.position);
                                             const glm::vec2 eased = k * view.lowerLeft + (1.0f - k) * old;
                                             // Only x and y are eased, so the camera keeps its
                                             // depth. Zoom is treated as the width of the view in
                                             // world units.
                                             camera.position.x = eased.x;
                                             camera.position.y = eased.y;
                                             camera.SetZoom(k * view.width + (1.0f - k) * camera.zoom);
                                             camera.dirty = true;
                                         });
}
