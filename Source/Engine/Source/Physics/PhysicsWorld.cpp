#include "Engine/Source/Physics/PhysicsWorld.h"

#include "Engine/Source/Core/IScene.h"
#include "Engine/Source/Core/SceneManager.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/Physics/CPhysics.h"

#include <cmath>
#include <cstdio>

namespace
{
// Holds back the space's component removals for the length of a step, so a
// listener cannot pull a collider or a body out from under the pass running it.
class DeferredRemovals
{
  public:
    explicit DeferredRemovals(X::Space& space) : m_space(space) { m_space.BeginDeferredRemovals(); }
    ~DeferredRemovals() { m_space.EndDeferredRemovals(); }
    DeferredRemovals(const DeferredRemovals&) = delete;
    DeferredRemovals& operator=(const DeferredRemovals&) = delete;

  private:
    X::Space& m_space;
};
} // namespace

PhysicsWorld::PhysicsWorld(float fixedStep, float maxAccumulator) : fixedStep(fixedStep), maxAccumulator(maxAccumulator)
{
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::DestroyTrackedPairs()
{
    trackedPairs.clear();
    m_trackedSpace = nullptr;
}

void PhysicsWorld::Step(X::Space& space, float dt)
{
    // Pairs recorded in another space (the scene below was popped to) name
    // entities of that space; they must not be re-tested against this one.
    if (m_trackedSpace != &space)
        DestroyTrackedPairs();

    // One bad frame time (a clock that jumped back, a NaN from a caller) would
    // stay in the accumulator for good and stop every later step; it stands
    // for no time passing instead.
    if (!(dt >= 0.0f) || !std::isfinite(dt))
    {
#ifndef NDEBUG
        static bool reported = false;
        if (!reported)
            std::fprintf(stderr,
                         "PhysicsWorld::Step: frame time %g is not a finite, non-negative number; taken as 0 "
                         "(reported once)\n",
                         static_cast<double>(dt));
        reported = true;
#endif
        dt = 0.0f;
    }

    DeferredRemovals deferred(space);
    previousAlpha = alpha;
    accumulator += dt;
    if (accumulator > maxAccumulator)
        accumulator = maxAccumulator;
    if (accumulator > fixedStep)
    {
        ApplyFriction(space);
        IntegrateBodies(space, previousAlpha);
        previousAlpha = 0.0f;
        UpdateSweptHulls(space);
        DestroyTrackedPairs();
        m_trackedSpace = &space;
        DetectCollisions(space);
        ApplyGravity(space);
        accumulator -= fixedStep;
    }
    alpha = accumulator / fixedStep;
    AdvanceBodies(space, previousAlpha, alpha);
    ProcessTrackedPairs(space);
}

void PhysicsWorld::SubscribeToSceneChanges(SceneManager& manager)
{
    manager.onScenePushed.Subscribe<PhysicsWorld>(
        this, [](PhysicsWorld* world, IScene* scene) { world->OnScenePushed(scene); }, 0);
}

void PhysicsWorld::OnScenePushed(IScene* scene)
{
    // The displacement of one step, so the pushed scene's bodies move at their
    // velocity until its first step fixes the displacement itself.
    const float step = fixedStep;
    X::Internal::Query<CTransform, CPhysics>::ForEach(scene->world,
                                                      [step](X::Entity, CTransform&, CPhysics& body)
                                                      {
                                                          body.stepDisplacement = body.velocity * step;
                                                          body.stepRotation = body.angularVelocity * step;
                                                      });
    DestroyTrackedPairs();
}
