#pragma once
// Steps every CParticlePhysics body of every live space against the level's
// solid tiles (platforms and colliders of the first layer). Bodies only probe
// points, or their own box, against the tile grid: they never meet rigid
// bodies or each other.
//
// A step: age and fade, accelerate, then try the whole move. When the target
// is solid the body is walked toward it one world unit at a time, first along
// x and then along y, stopping where the point two units ahead is solid, and
// the velocity is reflected: a floor or ceiling damps the horizontal speed by
// `friction` (a body moving right turns back, one moving left keeps its
// direction, slow ones stop), a wall reverses it by `bounce`.
//
// The body's world position is read and written through its transform handle,
// so a body under a parent moves in world units too. Steps change values only,
// never structure, so they run inside the walk.

#include <glm/vec2.hpp>

namespace X
{
class Space;
struct Entity;
} // namespace X
namespace Tiles
{
class Tilemap;
}
struct CParticlePhysics;
struct CTransform;
struct ForwardUniformValues;

namespace ParticlePhysicsSystem
{
void Update(float dt, const Tiles::Tilemap& map);
// One step of one body. The uniforms are those of CUniformsForward: only its
// colour is written.
void StepParticle(X::Space& space, X::Entity entity, CParticlePhysics& body, ForwardUniformValues& uniforms,
                  CTransform& transform, float dt, const Tiles::Tilemap& map);

// A platform or collider tile in the first layer at the cell of the point;
// never for a point outside the level.
bool IsSolidAt(const Tiles::Tilemap& map, glm::vec2 point);
// The box test: its corners and, for a box larger than a tile, the tile-grid
// lines along its edges. A box reaching past the level's top, bottom, left of
// its last column or right of its first is never solid.
bool BoxHitsSolid(const Tiles::Tilemap& map, glm::vec2 centre, glm::vec2 size);
// The contact walk and reflection of a body about to enter a solid tile. A body
// without speed has nowhere to walk to and stays as it is.
void ResolveContact(X::Space& space, X::Entity entity, float bounce, float friction, float dt,
                    const Tiles::Tilemap& map);
} // namespace ParticlePhysicsSystem
