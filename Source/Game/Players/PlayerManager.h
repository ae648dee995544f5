#pragma once
// The arena's owner of everything that belongs to the fighters: their
// entities and per-player tables, the respawn queue and the player systems.
// The arena scene holds one, destroyed before the scene's spaces, and calls
// Update once per frame.
//
// Update's order is fixed: the state machines' queues and passes, then the
// light and body passes, the respawns, the weapon and effect systems and the
// manager's own queue. Everything in it runs on the main thread; the damage
// path (PlayerDamage.cpp) also runs inside the physics step's collision
// callbacks, where no component of a player entity may be added or removed:
// a kill only queues the entity for the end of the frame and the respawn for
// a later Update.
//
// Tables are keyed by player number, the id of the device the player joined
// with; entity-keyed tables hold the current entity, replaced on every
// respawn. Look-ups never insert.

#include "Engine/Source/Core/Event.h"
#include "Engine/Source/ECS/Entity.h"
#include "Engine/Source/ECS/EntityRef.h"
#include "Game/Levels/SpawnPoint.h"
#include "Game/Players/CHealth.h"
#include "Game/Players/ArenaParticleEffects.h"
#include "Game/Players/CPlayer.h"
#include "Game/Players/EntityHash.h"
#include "Game/Players/PlayerAfterimageSystem.h"
#include "Game/Players/PlayerAnimationController.h"
#include "Game/Players/PlayerAudioEvents.h"
#include "Game/Players/PlayerLifecycleSystem.h"
#include "Game/Players/PlayerStateMachine.h"
#include "Game/Players/ShurikenManager.h"
#include "Game/Players/SwordManager.h"

#include <array>
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct PlayerInfo;
struct CUniformsForward;

namespace X
{
class Space;
}

// The knock-back a damaged player takes: the attacker's motion, or away
// from it, or an attacking player's facing.
struct KnockBack
{
    int32_t direction = 0;
    float speed = 0.0f;
};

class PlayerManager
{
  public:
    struct DeadPlayer
    {
        CPlayer player;
        float remaining = 0.0f;
    };

    // Body pass: gravity in world units per second squared (the world's y
    // axis points up) and the boost while rising.
    static constexpr float kGravity = -981.00006f;
    static constexpr float kRisingGravityFactor = 1.35f;
    static constexpr float kRespawnProtection = 1.0f;
    static constexpr float kDefaultKnockSpeed = 585.0f;

    explicit PlayerManager(X::Space& space);
    ~PlayerManager();
    PlayerManager(const PlayerManager&) = delete;
    PlayerManager& operator=(const PlayerManager&) = delete;

    // Creation (PlayerCreation.cpp). Throws std::runtime_error naming a
    // missing package or image; nothing of the player is left behind then
    // except entities already queued for destruction.
    void CreatePlayer(const PlayerInfo& info, glm::vec2 position);
    void Update(float dt);

    // The live player's machine, or null (a killed player's is gone at once).
    PlayerStateMachine* FindStateMachine(X::Entity entity);

    // NullEntity and a zero colour for a number that has no player.
    X::Entity GetPlayerEntity(int32_t playerId) const;
    glm::vec4 GetPlayerColor(int32_t playerId) const;

    // Damage and kills (PlayerDamage.cpp).
    void RegisterDamageHandlers(CHealth& health);
    void EnterDamagedState(const X::EntityRef& attacker, const X::EntityRef& victim);
    static KnockBack ComputeKnockBack(const X::EntityRef& attacker, const X::EntityRef& victim);

    // Input (PlayerManager.cpp): the device of the player's number; none
    // keeps the last input.
    static void UpdateInput(CPlayer& player);

    // The per-player pass of Update, exposed for the tests of its steps.
    void UpdatePlayerBody(X::Entity entity, float dt);

    X::Space& GetSpace() const { return space; }
    SwordManager& GetSwordManager() { return swordManager; }

    std::vector<Tiles::SpawnPoint> spawnPoints;
    bool respawnEnabled = false;
    float respawnDelay = 3.0f;
    float moveSpeedFactor = 1.0f;
    bool momentumEnabled = false;
    std::unordered_map<int32_t, CPlayer::TextureMap> playerTextures;
    X::Space& space;
    std::unordered_map<int32_t, X::Entity> playerEntities;
    std::unordered_map<int32_t, glm::vec4> playerColors;
    std::unordered_set<X::Entity, EntityHash> activePlayers;
    // Nodes stay put: a machine's states point at it.
    std::unordered_map<X::Entity, PlayerStateMachine, EntityHash> stateMachines;
    // Body controllers by player entity, overlay controllers by overlay
    // entity. A killed player's pair stays until the Update after its entity
    // is gone: its clips' end callbacks call back into them till then.
    std::unordered_map<X::Entity, PlayerAnimationController, EntityHash> animationControllers;
    std::unordered_map<X::Entity, PlayerAnimationController, EntityHash> overlayAnimationControllers;
    std::vector<DeadPlayer> deadPlayers;
    SwordManager swordManager;
    ShurikenManager shurikenManager;
    PlayerAudioEvents playerSound;
    ArenaParticleEffects particleEffects;
    PlayerLifecycleSystem lifecycle;
    PlayerAfterimageSystem afterimages;
    float time = 0.0f;

  private:
    static void OnDeviceConnected(PlayerManager* self, int32_t device);
    static void OnDeviceDisconnected(PlayerManager* self, int32_t device);
    static void OnSwordThrown(PlayerManager* self, X::EntityRef player);
    static void OnSwordPickedUp(PlayerManager* self, X::EntityRef player, X::EntityRef sword);
    static void OnDamage(PlayerManager* self, X::EntityRef attacker, X::EntityRef victim);
    static void OnPlayerKilled(PlayerManager* self, X::EntityRef killer, X::EntityRef victim, int32_t number);

    static void OnShurikenHit(PlayerManager* self, const CHealth::DamageInfo& info);
    static void OnHeavyHit(PlayerManager* self, const CHealth::DamageInfo& info);
    static void OnMeleeHit(PlayerManager* self, const CHealth::DamageInfo& info);

    void DropGoneControllers();
    void UpdateHealthLook(X::Entity entity, const CPlayer& player);
    // The per-player step of a player whose device is gone.
    void UpdateUnsteered(X::Entity entity, const CPlayer& player, float dt);
    void UpdateLights(float dt);
    void UpdateBodies(float dt);
    void UpdateRespawns(float dt);
    void Respawn(const DeadPlayer& dead);
    void SetHeldSwordVisible(const X::EntityRef& player, bool visible);
    void BuildPlayerTextures(const PlayerInfo& info);
    static void InitShieldOverlay(CUniformsForward& uniforms);
    void AddHurtBoxes(X::Entity player);

    Delegate::EventHandle m_deviceConnected;
    Delegate::EventHandle m_deviceDisconnected;
    Delegate::EventHandle m_swordThrown;
    Delegate::EventHandle m_swordPickedUp;
    Delegate::EventHandle m_shurikenHit;
    Delegate::EventHandle m_meleeHit;
    Delegate::EventHandle m_heavyHit;
    Delegate::EventHandle m_playerKilled;
};
