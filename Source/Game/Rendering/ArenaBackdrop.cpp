/*
 * Turns a backdrop into one textured quad entity in the given space, then lets the backdrop add
 * its own extras; it also defines the process-wide selection event, which Apply itself does not
 * raise.
 */
#include "Game/Rendering/ArenaBackdrop.h"

#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/Renderer/SharedMeshes.h"
#include "Game/Rendering/CRender.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/Rendering/SetTextureFromAsset.h"

Delegate::Event<const ArenaBackdrop&> ArenaBackdropSelected;

void ArenaBackdrop::Apply(X::Space& world) const
{
    const X::Entity entity = world.CreateEntity();
    world.AddComponent<CTransform>(entity, glm::vec2(320.0f, 180.0f), glm::vec2(640.0f, 360.0f), -0.5f, 0.0f);
    world.AddComponent<CRender>(entity, SharedMeshes::Quad);
    SetTextureByName(world.AddComponent<CUniformsForward>(entity), backgroundName);
    world.AddComponent<CName>(entity, name + " Background");
    // setUp may be left unset, and calling an empty std::function would throw.
    if (setUp)
        setUp(world);
}
