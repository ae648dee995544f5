/*
 * Moves the light bodies of every space by one frame. Update passes each matching entity to
 * StepParticle, which ages, fades and accelerates it and then tries the full displacement. A free
 * end point is taken at once; a blocked one goes to ResolveContact, which walks up to the obstacle
 * and turns the velocity. Both use the same Probe, so they agree on what counts as solid for that
 * body.
 */
#include "Game/Players/ParticlePhysicsSystem.h"

#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Game/Levels/ColliderTile.h"
#include "Game/Levels/PlatformTile.h"
#include "Game/Levels/PresetRegistry.h"
#include "Game/Levels/Tilemap.h"
#include "Game/Players/CParticlePhysics.h"
#include "Game/Rendering/CUniformsForward.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <typeindex>

namespace ParticlePhysicsSystem
{
namespace
{
// Holds the map by reference and a copy of the box size, so it is meant to live no longer than one
// step.
struct Probe
{
    const Tiles::Tilemap& map;
    bool box;
    glm::vec2 size;

    bool operator()(glm::vec2 point) const { return box ? BoxHitsSolid(map, point, size) : IsSolidAt(map, point); }
};

Probe ProbeOf(const Tiles::Tilemap& map, const CParticlePhysics& body, const TransformHandle& handle)
{
    return {map, body.boxCollision, body.boxCollision ? handle.GetWorldScale() : glm::vec2(0.0f)};
}

// The walk of one axis: at least one step of `unit` when the displacement is
// not zero, as many as the smallest whole number not below it, stopping where
// the point two steps ahead is solid.
template <typename Ahead> void Walk(float& coordinate, float unit, float displacement, const Ahead& solidAhead)
{
    const float distance = std::fabs(displacement);
    // Written as a negated comparison, this also stops on NaN, not just on zero.
    if (!(distance > 0.0f))
        return;
    float steps = 0.0f;
    do
    {
        // Tested before moving, so a body already close to a tile stays where it is on this axis.
        if (solidAhead(coordinate))
            return;
        coordinate += unit;
        steps += 1.0f;
    } while (steps < distance);
}
} // namespace

bool IsSolidAt(const Tiles::Tilemap& map, glm::vec2 point)
{
    // The cell lookup truncates toward zero, which would fold the strip just
    // left of or below the grid onto its first column or row.
    const glm::vec2 origin = Tiles::Tilemap::GetOrigin();
    // The negated form also turns away NaN before it can reach the conversion to a cell.
    if (!(point.x >= origin.x) || !(point.y >= origin.y))
        return false;
    const glm::ivec2 cell = Tiles::Tilemap::WorldToCell(point);
    const glm::ivec2 grid = map.GetGridSize();
    // Outside the grid everything is open, so a body that leaves the map flies on.
    if (cell.x < 0 || cell.y < 0 || cell.x >= grid.x || cell.y >= grid.y)
        return false;
    const uint32_t* tile = map.GetTile(0, cell);
    if (tile == nullptr)
        return false;
    // A tile id without a registered type counts as open, as does a type other than the two below.
    const auto type = Tiles::PresetRegistry::presetTypes.find(*tile);
    if (type == Tiles::PresetRegistry::presetTypes.end())
        return false;
    return type->second == std::type_index(typeid(PlatformTile)) ||
           type->second == std::type_index(typeid(ColliderTile));
}

// Samples the four corners and, on sides longer than a tile, the points where a new tile begins,
// since a tile could fit between two corners. The inside of the box is not sampled.
bool BoxHitsSolid(const Tiles::Tilemap& map, glm::vec2 centre, glm::vec2 size)
{
    const glm::vec2 tileSize = Tiles::Tilemap::GetTileSize();
    const int tw = static_cast<int>(tileSize.x);
    const int th = static_cast<int>(tileSize.y);
    const glm::ivec2 grid = map.GetGridSize();
    // Edges are cut to whole units: centre 100 and size 9 give 95.5 and 104.5, hence 95 and 104.
    const int left = static_cast<int>(centre.x - size.x * 0.5f);
    const int right = static_cast<int>(centre.x + size.x * 0.5f);
    const int bottom = static_cast<int>(centre.y - size.y * 0.5f);
    const int top = static_cast<int>(centre.y + size.y * 0.5f);
    // Dividing as floats keeps small negatives below zero; with 32-unit tiles, -5 gives about
    // -0.16, where integer division would give 0 and pass the check.
    const auto over = [](int value, int by) { return static_cast<float>(value) / static_cast<float>(by); };
    if (over(top, th) >= static_cast<float>(grid.y) || over(bottom, th) < 0.0f ||
        over(left, tw) >= static_cast<float>(grid.x) || over(right, tw) < 0.0f)
        return false;
    const auto solid = [&](int x, int y) { return IsSolidAt(map, {static_cast<float>(x), static_cast<float>(y)}); };
    if (solid(right, bottom) || solid(left, bottom))
        return true;
    // With 32-unit tiles, a side from 20 to 90 is sampled at 32 and 64; its ends are covered by
    // the corner tests.
    if (size.y > static_cast<float>(th))
        for (int y = bottom; y <= top - 1; ++y)
            if (y % th == 0 && (solid(right, y) || solid(left, y)))
                return true;
    if (solid(right, top) || solid(left, top))
        return true;
    if (size.x > static_cast<float>(tw))
        for (int x = left; x <= right - 1; ++x)
            if (x % tw == 0 && (solid(x, top) || solid(x, bottom)))
                return true;
    return false;
}

// Brings a blocked body up to the obstacle, one axis at a time, then changes its velocity
// according to which axis is blocked. Position and velocity are worked on as local copies and
// stored at the end.
void ResolveContact(X::Space& space, X::Entity entity, float bounce, float friction, float dt,
                    const Tiles::Tilemap& map)
{
    CParticlePhysics& body = space.GetComponent<CParticlePhysics>(entity);
    float vx = body.velocity.x;
    float vy = body.velocity.y;
    const float speed = glm::length(glm::vec2(vx, vy));
    // Without speed there is no direction to walk in: the unit direction would
    // be 0 / 0 and carry NaN into the position.
    if (!(speed > 0.0f))
        return;
    TransformHandle handle(space, entity);
    const Probe solid = ProbeOf(map, body, handle);
    glm::vec2 position = handle.GetWorldPosition();
    const glm::vec2 unit = glm::vec2(vx, vy) / speed;
    // Velocity (300, 400) with dt 0.01 gives unit (0.6, 0.8) and displacement (3, 4): at most
    // three x steps of 0.6, then four y steps of 0.8.
    const glm::vec2 displacement(vx * dt, vy * dt);

    Walk(position.x, unit.x, displacement.x, [&](float x) { return solid({x + 2.0f * unit.x, position.y}); });
    // Runs after the x walk because it probes from the x reached there.
    Walk(position.y, unit.y, displacement.y, [&](float y) { return solid({position.x, y + 2.0f * unit.y}); });

    if (solid({position.x, position.y + 2.0f * unit.y}))
    {
        // A bounce of 0.5 turns a fall of -100 into a rise of 50.
        vy = -bounce * vy;
        if (vx > 0.0f && vx - friction > 0.0f)
            vx = -friction * vx;
        else if (vx < 0.0f && vx + friction < 0.0f)
            vx = friction * vx;
        else
            vx = 0.0f;
    }
    // Still probes along the incoming direction, although vx may have changed above; in a corner
    // both contacts apply.
    if (solid({position.x + 2.0f * unit.x, position.y}))
        vx = -bounce * vx;
    body.velocity = {vx, vy};
    handle.SetWorldPosition(position);
}

void StepParticle(X::Space& space, X::Entity entity, CParticlePhysics& body, ForwardUniformValues& uniforms,
                  CTransform& transform, float dt, const Tiles::Tilemap& map)
{
    if (body.paused)
        return;
    body.age += dt;
    // Without fade the opacity stays 1 also for a body given no lifetime,
    // where age / lifetime would be infinite.
    const float opacity = body.fade == 0.0f ? 1.0f : 1.0f - (body.age / body.lifetime) * body.fade;
    uniforms.colour = {1.0f, 1.0f, 1.0f, opacity};
    // Stored before the move, because the displacement uses the new velocity and ResolveContact
    // reads it back from the component.
    body.velocity += body.acceleration * dt;

    TransformHandle handle(space, entity);
    const glm::vec2 candidate = handle.GetWorldPosition() + body.velocity * dt;
    if (!ProbeOf(map, body, handle)(candidate))
        handle.SetWorldPosition(candidate);
    else
        ResolveContact(space, entity, body.bounce, body.friction, dt, map);

    // Comes after the contact, so the turn follows the velocity left by a bounce: 300 units a
    // second over 0.01 s turns it by -0.03.
    if (body.spin)
        transform.SetRotation(transform.GetRotation() - body.velocity.x * dt / 100.0f);
}

void Update(float dt, const Tiles::Tilemap& map)
{
    // The step holds references into the store while the query runs, so it must not add or remove
    // components.
    for (X::Space* space : X::Internal::GetSpaces())
        X::Internal::Query<CParticlePhysics, CUniformsForward, CTransform>::ForEach(
            *space, [&](X::Entity entity, CParticlePhysics& body, CUniformsForward& uniforms, CTransform& transform)
            { StepParticle(*space, entity, body, uniforms, transform, dt, map); });
}
} // namespace ParticlePhysicsSystem
