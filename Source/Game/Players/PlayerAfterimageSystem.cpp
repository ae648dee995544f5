/*
 * Leaves fading copies behind the players whose `afterimages` flag is set. Update walks the
 * players, counts down one spawn timer per player id and calls Spawn when it runs out; then it
 * ages the entries of `afterimages`. An entry and its copy entity go together: Update drops both
 * when the lifetime is over, OnPlayerKilled as soon as the source player is killed. The kill
 * subscription lasts as long as the system, because the event holds the system's address.
 */
#include "Game/Players/PlayerAfterimageSystem.h"

#include "Engine/Source/Core/CAnimation.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/Renderer/SharedMeshes.h"
#include "Game/Players/CPlayer.h"
#include "Game/Players/PlayerEvents.h"
#include "Game/Rendering/CRender.h"
#include "Game/Rendering/CUniformsForward.h"

#include <algorithm>

namespace
{
void KilledListener(PlayerAfterimageSystem* system, X::EntityRef, X::EntityRef victim, int32_t)
{
    system->OnPlayerKilled(victim);
}
} // namespace

PlayerAfterimageSystem::PlayerAfterimageSystem(X::Space& space) : space(&space)
{
    killedToken = PlayerKilledEvent.Subscribe(this, &KilledListener, 0);
}

PlayerAfterimageSystem::~PlayerAfterimageSystem()
{
    PlayerKilledEvent.Unsubscribe(killedToken);
}

void PlayerAfterimageSystem::Spawn(X::Entity player)
{
    X::Space& world = *space;
    const X::Entity copy = world.CreateEntity();
    world.AddComponent<CRender>(copy, SharedMeshes::Quad).translucent = true;
    CUniformsForward& uniforms = world.AddComponent<CUniformsForward>(copy);
    const CUniformsForward& source = world.GetComponent<CUniformsForward>(player);
    // Only the colour is halved: (0.8, 0.4, 0.2, 1) becomes (0.4, 0.2, 0.1, 1). The copied alpha
    // lasts until the ageing pass in Update overwrites it.
    uniforms.colour = glm::vec4(glm::vec3(source.colour) * 0.5f, source.colour.a);
    uniforms.uvScale = source.uvScale;
    uniforms.uvOffset = source.uvOffset;
    uniforms.flipX = source.flipX;
    // The flip shift: the sheet's cells are drawn off centre, and a mirrored
    // player is shifted back by it.
    uniforms.spriteOffset.w = source.spriteOffset.w;
    CAnimation& animation = world.AddComponent<CAnimation>(copy, world.GetComponent<CAnimation>(player));
    animation.paused = true;
    CTransform& transform = world.AddComponent<CTransform>(copy, world.GetComponent<CTransform>(player));
    transform.SetLayer(transform.GetLayer() - kLayerBehind);
    afterimages.push_back({space, player, kLifetime, kLifetime, copy});
}

void PlayerAfterimageSystem::Update(float dt)
{
    X::Internal::Query<CPlayer>::ForEach(*space,
                                         [&](X::Entity entity, CPlayer& player)
                                         {
                                             // The first lookup of an id creates its timer with a
                                             // full interval. While the flag is off the timer
                                             // keeps its value and does not count.
                                             SpawnTimer& timer = spawnTimers[player.playerId];
                                             if (!player.afterimages)
                                                 return;
                                             timer.remaining -= dt;
                                             if (timer.remaining > 0.0f)
                                                 return;
                                             Spawn(entity);
                                             // The overshoot is dropped, so a player gets at most
                                             // one copy per frame: with a dt of 0.02 the timer
                                             // goes 0.025, 0.005, -0.015 and a copy appears every
                                             // second frame.
                                             timer.remaining = timer.interval;
                                         });
    // Runs after the walk, so a copy made above already loses dt in this frame, and entities are
    // destroyed outside the walk.
    for (size_t i = 0; i < afterimages.size();)
    {
        Afterimage& image = afterimages[i];
        image.remaining -= dt;
        if (image.remaining <= 0.0f)
        {
            image.space->DestroyEntity(image.entity);
            afterimages.erase(afterimages.begin() + static_cast<std::ptrdiff_t>(i));
            // The next entry has moved into slot i, so i must not advance.
            continue;
        }
        // With 0.175 s of 0.35 s left the share is 0.5 and the alpha 0.25.
        const float share = image.remaining / image.lifetime;
        image.space->GetComponent<CUniformsForward>(image.entity).colour.a = share * share;
        ++i;
    }
}

void PlayerAfterimageSystem::OnPlayerKilled(const X::EntityRef& victim)
{
    std::erase_if(afterimages,
                  [&](const Afterimage& image)
                  {
                      // Entity and space are compared together, since a copy's source is
                      // identified by the pair.
                      if (image.source != victim.entity || image.space != victim.space)
                          return false;
                      image.space->DestroyEntity(image.entity);
                      return true;
                  });
}
