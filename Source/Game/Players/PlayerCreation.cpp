// A fighter from a joined-player record: the player entity, its three
// overlay children (held sword, shield, crown: other code finds the shield
// and the crown by their place, the sword by its name), its recoloured
// textures (built on the first creation of a number and reused by every
// respawn), its colour (never replaced), its hurt boxes and their handlers.

#include "Game/Players/PlayerManager.h"

#include "Engine/Source/AudioInterface/AudioEmitter.h"
#include "Engine/Source/Core/CAnimation.h"
#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Engine/Source/Physics/AABBCollider.h"
#include "Engine/Source/Physics/CColliderCollection.h"
#include "Engine/Source/Physics/CPhysics.h"
#include "Engine/Source/Renderer/SharedMeshes.h"
#include "Game/Players/PlayerColours.h"
#include "Game/Players/PlayerContent.h"
#include "Game/Players/PlayerHitHandlers.h"
#include "Game/Players/PlayerInfo.h"
#include "Game/Players/RecolouredTexture.h"
#include "Game/Rendering/CLight.h"
#include "Game/Rendering/CRender.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/Rendering/SetTextureFromAsset.h"

#include "Engine/Source/Assets/TextureWrapper.h"

#include <string>

namespace
{
// The sprite is the unit quad at this size; the overlays' sprite offsets are
// in quad units, so their world offsets are divided by it.
constexpr float kPlayerSize = 65.0f;
constexpr float kPlayerLayer = -0.001f;
// Single bits, so layers can be joined in a mask. The value 32 of kHurtBoxLayer is written again
// in PlayerHitHandlers.cpp, where FindHitVictim tests a collider's mask for it; change both
// together.
constexpr uint64_t kBodyLayer = 4;
constexpr uint64_t kHurtBoxLayer = 32;
constexpr uint64_t kSwordLayer = 8;
constexpr uint64_t kShurikenLayer = 16;
constexpr glm::vec4 kPlayerLight{0.92f, 0.92f, 0.92f, 0.433f};
constexpr float kPlayerLightRadius = 64.0f;
constexpr float kShieldOffsetY = -7.0f;
constexpr glm::vec2 kCrownOffset{1.0f, 1.0f};

// One row of the table that AddHurtBoxes turns into colliders. The handler decides the kind: a
// null one marks the box that receives weapon hits, any other is called when the box hits
// something.
struct HurtBox
{
    const char* name;
    uint64_t roles;
    uint64_t tag;
    // Passed to the collider as they stand, not divided by kPlayerSize as the sprite offsets are.
    glm::vec2 size;
    glm::vec2 offset;
    bool enabled;
    PlayerHitHandlers::Handler handler;
};

// Tag 2 marks the one box FindHitVictim accepts as a victim; the attack boxes carry 4, and 4 & 2
// is 0, so touching another player's attack box hurts nobody. The slash and down-attack boxes
// start disabled. The momentum box starts enabled, and its handler checks the speed at each hit
// instead.
constexpr HurtBox kHurtBoxes[] = {
    {"Hitbox", Collider::kHittable, 2, {24.0f, 50.0f}, {-2.0f, -6.0f}, true, nullptr},
    {"Slash HurtBox", Collider::kHittable | Collider::kHitter, 4, {50.0f, 26.0f}, {40.0f, -9.0f}, false,
     &PlayerHitHandlers::OnSlashHit},
    {"Down Attack HurtBox", Collider::kHitter, 4, {30.0f, 30.0f}, {0.0f, -13.0f}, false,
     &PlayerHitHandlers::OnDownAttackHit},
    {"Momentum HurtBox", Collider::kHitter, 4, {24.0f, 50.0f}, {-2.0f, -6.0f}, true,
     &PlayerHitHandlers::OnMomentumHit},
};

// The overlay sits at local position zero with scale one, and callers shift it through
// spriteOffset. The CHierarchy hangs it under the parent, so the order of calls decides each
// overlay's place among the children.
X::Entity CreateOverlay(X::Space& space, X::Entity parent, const char* name, bool translucent)
{
    const X::Entity overlay = space.CreateEntity();
    space.AddComponent<CName>(overlay, name);
    space.AddComponent<CRender>(overlay, SharedMeshes::Quad).translucent = translucent;
    space.AddComponent<CUniformsForward>(overlay);
    space.AddComponent<CTransform>(overlay, glm::vec2(0.0f), glm::vec2(1.0f));
    space.AddComponent<CHierarchy>(overlay, space, overlay, parent);
    return overlay;
}
} // namespace

void PlayerManager::BuildPlayerTextures(const PlayerInfo& info)
{
    // Built in full before it is stored, so a missing image leaves no half entry.
    CPlayer::TextureMap textures;
    textures[std::string(PlayerContent::kFullHealthKey)] = info.fullHealthTexture;
    textures[std::string(PlayerContent::kDamagedKey)] = info.damagedTexture;
    textures[std::string(PlayerContent::kShurikenSheetKey)] =
        MakeRecolouredTexture(PlayerContent::kShurikenIndexed, PlayerContent::kShurikenColored, info.colourSlots)
            .texture;
    textures[std::string(PlayerContent::kCrownKey)] =
        MakeRecolouredTexture(PlayerContent::kCrownIndexed, PlayerContent::kCrownColored, info.colourSlots).texture;
    // emplace would leave an existing entry untouched, so the caller asks for a build only when
    // the number has none.
    playerTextures.emplace(info.id, std::move(textures));
}

// Alpha 0 keeps the shield hidden at first; OnDamage sets the same value once a shield is used up.
// The offset is -7 / 65, about -0.108 of the quad.
void PlayerManager::InitShieldOverlay(CUniformsForward& uniforms)
{
    uniforms.colour.a = 0.0f;
    uniforms.spriteOffset.y = kShieldOffsetY / kPlayerSize;
    SetTextureByName(uniforms, PlayerContent::kShield);
}

// Needs the player's CTransform, because each collider is built on a handle to it. The handlers
// keep the space's address and the entity by value, nothing that ends with this call.
void PlayerManager::AddHurtBoxes(X::Entity player)
{
    X::Space* world = &space;
    const TransformHandle transform = TransformHandle::Make(space, player);
    CColliderCollection collection;
    for (const HurtBox& box : kHurtBoxes)
    {
        AABBCollider collider(transform, kHurtBoxLayer, box.roles, box.size, box.offset);
        collider.SetTrigger(true);
        collider.SetTag(box.tag);
        collider.SetEnabled(box.enabled);
        // The receiving box gets 8 | 16 = 24 added to its mask, so swords and shurikens can reach
        // it. The attack boxes get no such bits, only a subscription.
        if (box.handler == nullptr)
            collider.AddToMask(kSwordLayer | kShurikenLayer);
        else
            collider.GetTriggerHitEvent().Subscribe(
                [handler = box.handler, world, player](void*, const Physics::CollisionInfo& info)
                { handler(*world, player, info); },
                0);
        collection.Add(box.name, collider);
    }
    space.AddComponent<CColliderCollection>(player, std::move(collection));
}

// Runs for a first creation and for a respawn alike. What is kept by number (textures, colour)
// survives from the first run; what is kept by entity is made anew.
void PlayerManager::CreatePlayer(const PlayerInfo& info, glm::vec2 position)
{
    const int32_t n = info.id;
    // Everything that can fail (the assets) comes before the entity is made.
    CPlayer record(n, info.colourSlots, space, X::NullEntity);
    if (!playerTextures.contains(n))
        BuildPlayerTextures(info);

    const X::Entity entity = space.CreateEntity();
    // The record was made with NullEntity, so the real entity has to go in before the record is
    // moved into the space.
    record.self.entity = entity;
    space.AddComponent<CName>(entity, "Player" + std::to_string(n));
    CPlayer& player = space.AddComponent<CPlayer>(entity, std::move(record));
    player.speedFactor = moveSpeedFactor;
    player.momentum = momentumEnabled;
    // Each number starts as its own team. OnDownAttackHit compares teams, so players with
    // different numbers can hurt each other until something changes this.
    player.team = n;

    space.AddComponent<CLight>(entity, kPlayerLight, kPlayerLightRadius, 1);
    // The number is sure to be in the map here: it was there already or was built above.
    for (const auto& [name, texture] : playerTextures.at(n))
        space.GetComponent<CPlayer>(entity).textures[name] = texture;

    space.AddComponent<CRender>(entity, SharedMeshes::Quad);
    // No parent is given: the player is the root that the overlays below are attached to.
    space.AddComponent<CHierarchy>(entity, space, entity);
    space.AddComponent<AudioEmitter>(entity);
    space.AddComponent<CUniformsForward>(entity);
    // On a respawn emplace finds the number and does nothing, so the first colour stays even if
    // colourSlots has changed since.
    playerColors.emplace(n, glm::vec4(PlayerColours::PlayerColour(info.colourSlots[0]), 1.0f));
    space.AddComponent<CAnimation>(entity);
    space.AddComponent<CPhysics>(entity);
    RegisterDamageHandlers(space.AddComponent<CHealth>(entity));
    // Has to come before the body collider and AddHurtBoxes, which both make a TransformHandle for
    // this entity.
    space.AddComponent<CTransform>(entity, position, glm::vec2(kPlayerSize), kPlayerLayer);

    AABBCollider body(TransformHandle::Make(space, entity), kBodyLayer, Collider::kHittable | Collider::kHitter,
                      {40.0f, 51.0f}, {0.0f, -6.0f});
    body.SetTrackContacts(true);
    // Inside the handler, info is the collision and hides the PlayerInfo of the same name.
    X::Space* world = &space;
    body.GetHitEvent().Subscribe([world, entity](void*, const Physics::CollisionInfo& info)
                                 { PlayerHitHandlers::OnBodyContact(*world, entity, info); },
                                 0);
    space.AddComponent<AABBCollider>(entity, std::move(body));
    // Assigned, not emplaced: after a respawn the number must lead to the new entity, not the
    // destroyed one.
    playerEntities[n] = entity;

    // The order sword, shield, crown is fixed: OnDamage reaches the shield with GetChild(1), so an
    // overlay created before it would be hidden in its place.
    const X::Entity sword = CreateOverlay(space, entity, "Held Sword Overlay", false);
    space.AddComponent<CAnimation>(sword);
    overlayAnimationControllers.try_emplace(sword, X::EntityRef{&space, sword},
                                            std::string(PlayerContent::kHeldSwordOverlayKey));
    InitShieldOverlay(space.GetComponent<CUniformsForward>(CreateOverlay(space, entity, "Shield Overlay", true)));
    // Hidden by alpha 0 like the shield, and shifted by 1 / 65, about 0.015 of the quad, on both
    // axes.
    CUniformsForward& crown = space.GetComponent<CUniformsForward>(CreateOverlay(space, entity, "Crown Overlay", true));
    crown.colour.a = 0.0f;
    crown.spriteOffset.x = kCrownOffset.x / kPlayerSize;
    crown.spriteOffset.y = kCrownOffset.y / kPlayerSize;
    // The crown is recoloured per player, so it comes from this number's own textures, while the
    // shield's is set by a shared name. The uniforms take only the slot; playerTextures keeps
    // holding the texture.
    const auto& crownTexture = playerTextures.at(n).at(std::string(PlayerContent::kCrownKey));
    crown.textureIndex = crownTexture->GetSlot();

    AddHurtBoxes(entity);

    // A player who is not present still gets its entity, controllers and state machine, but is
    // left out of activePlayers.
    if (info.present)
        activePlayers.insert(entity);
    // The controller and the state machine come last, when the components added above are in
    // place. OnPlayerKilled erases the machine by this same entity key.
    animationControllers.try_emplace(entity, X::EntityRef{&space, entity}, std::string(PlayerContent::kFullHealthKey));
    stateMachines.try_emplace(entity, X::EntityRef{&space, entity});
}
