// The player manager on the shared rendering stack: creation, the damage path
// and kills, respawns, the per-frame passes, sounds and teardown.

#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/Assets/TextureWrapper.h"
#include "Engine/Source/AudioInterface/AudioEmitter.h"
#include "Engine/Source/Core/CAnimation.h"
#include "Engine/Source/Core/Countdown.h"
#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/Input/InputManager.h"
#include "Engine/Source/Physics/AABBCollider.h"
#include "Engine/Source/Physics/CColliderCollection.h"
#include "Engine/Source/Physics/CPhysics.h"
#include "Game/Match/CBomb.h"
#include "Game/Players/CShuriken.h"
#include "Game/Players/CSword.h"
#include "Game/Players/PlayerColours.h"
#include "Game/Players/PlayerContent.h"
#include "Game/Players/PlayerDamagedState.h"
#include "Game/Players/PlayerEvents.h"
#include "Game/Players/PlayerHitHandlers.h"
#include "Game/Players/PlayerMeleeStates.h"
#include "Game/Players/PlayerMovementStates.h"
#include "Game/Players/PlayerQueues.h"
#include "Game/Players/PlayerStateEvents.h"
#include "Game/Players/Support/ArenaFixture.h"
#include "Game/Rendering/CLight.h"
#include "Game/Rendering/CRender.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/UI/SoundKitSession.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace PlayersTest;

namespace
{
// Records the players' program-wide events while it lives.
struct EventLog
{
    // The arguments of one PlayerKilledEvent. The number is stored apart from the killer, because
    // the credited player can differ from the entity that dealt the damage.
    struct Kill
    {
        X::EntityRef killer;
        X::EntityRef victim;
        int32_t number;
    };

    // Every handler captures this, so the log has to stay at one address while it is subscribed.
    // Create it after the setup of a test, or the setup's own events are counted too.
    EventLog()
    {
        damaged = PlayerDamagedEvent.Subscribe(
            [this](void*, X::EntityRef a, X::EntityRef v) {
                damagedPairs.push_back({a, v});
            });
        killed = PlayerKilledEvent.Subscribe(
            [this](void*, X::EntityRef k, X::EntityRef v, int32_t n) {
                kills.push_back({k, v, n});
            });
        // The three hit events write into one list. A comparison with a one-element list therefore
        // also fails when a hit raises a second event or the wrong one.
        melee = MeleeHitEvent.Subscribe([this](void*, X::EntityRef, X::EntityRef) { hits.push_back("melee"); });
        heavy = HeavyHitEvent.Subscribe([this](void*, X::EntityRef, X::EntityRef) { hits.push_back("heavy"); });
        shuriken =
            ShurikenHitEvent.Subscribe([this](void*, X::EntityRef, X::EntityRef) { hits.push_back("shuriken"); });
    }
    // The events outlive the log. A handler left behind would write through a dangling pointer at
    // the next hit of a later row or test.
    ~EventLog()
    {
        PlayerDamagedEvent.Unsubscribe(damaged);
        PlayerKilledEvent.Unsubscribe(killed);
        MeleeHitEvent.Unsubscribe(melee);
        HeavyHitEvent.Unsubscribe(heavy);
        ShurikenHitEvent.Unsubscribe(shuriken);
    }
    // A copy would hold the same handles and unsubscribe them a second time, while the handlers
    // kept writing to the first object. Deleting the copies also suppresses the implicit moves.
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    // Attacker first, then victim, one pair for each PlayerDamagedEvent.
    std::vector<std::pair<X::EntityRef, X::EntityRef>> damagedPairs;
    std::vector<Kill> kills;
    std::vector<std::string> hits;
    Delegate::EventHandle damaged, killed, melee, heavy, shuriken;
};

class PlayerManagerTest : public ArenaFixture
{
  protected:
    X::EntityRef Ref(X::Entity entity) { return {&space, entity}; }
    // Needs a player that still has its machine. A kill removes the machine at once, before the
    // entity goes, so use IsIn where the player may be dead.
    PlayerStateMachine& Machine(X::Entity player) { return *manager->FindStateMachine(player); }
    template <typename T> bool IsIn(X::Entity player)
    {
        // A player without a machine is in no state, so this gives false instead of failing. The
        // damage table relies on it for the rows that kill.
        const PlayerStateMachine* machine = manager->FindStateMachine(player);
        return machine != nullptr && machine->GetMachine().IsIn<T>();
    }

    // Every player gone at once, as between the rows of a table.
    void RemovePlayers()
    {
        // The machines go first, while the components their states work on still exist. Destroying
        // the entities before them would leave the states' exit code without its player.
        manager->stateMachines.clear();
        for (const auto& [id, entity] : manager->playerEntities)
            space.DestroyEntity(entity);
        // DestroyEntity only queues an entity, so this carries the removal out before the next row
        // spawns the same player numbers. The manager's settings, spawn points, colours and
        // textures are kept.
        space.DestroyPendingEntities();
        manager->playerEntities.clear();
        manager->activePlayers.clear();
        manager->deadPlayers.clear();
        ClearPlayerQueues();
    }

    // A player and each of its three overlays carry a CName, so an abandoned half-built fighter
    // raises this count. Entities without a name, such as those from Weapon, do not show up in it.
    size_t NamedEntities()
    {
        size_t count = 0;
        X::Internal::Query<CName>::ForEach(space, [&](X::Entity, CName&) { ++count; });
        return count;
    }

    // Searches the collection of named boxes, not the body's own AABBCollider component. The name
    // has to exist, since the result is dereferenced unchecked.
    Collider& Named(X::Entity player, const std::string& name) { return *Get<CColliderCollection>(player).Find(name); }

    // A thrown weapon or bomb of the thrower's side, or a plain obstacle.
    X::Entity Weapon(const std::string& kind, X::Entity thrower)
    {
        // A kind that matches none of the three, such as "" or "obstacle", gives an entity with a
        // transform alone. It has no thrower, no side and no physics, and it stands at the origin
        // until a test moves it.
        const X::Entity weapon = space.CreateEntity();
        space.AddComponent<CTransform>(weapon, glm::vec2(0.0f));
        if (kind == "shuriken")
            space.AddComponent<CShuriken>(weapon, Ref(weapon), Ref(thrower));
        else if (kind == "sword")
            space.AddComponent<CSword>(weapon, Ref(weapon), Ref(thrower));
        else if (kind == "bomb")
            space.AddComponent<CBomb>(weapon, Ref(thrower));
        return weapon;
    }
};

TEST_F(PlayerManagerTest, CreationBuildsTheFighterAsTheArenaNeedsIt)
{
    // Both settings are made before Spawn, because creation copies them from the manager into the
    // new CPlayer. They are read back below as speedFactor and momentum.
    manager->moveSpeedFactor = 1.5f;
    manager->momentumEnabled = true;
    const X::Entity p = Spawn(2, {200.0f, 80.0f}, true, {5, 1, 2, 7});
    ASSERT_FALSE(p.IsNull());
    EXPECT_EQ(Get<CName>(p).name, "Player2");

    const CPlayer& player = Get<CPlayer>(p);
    EXPECT_EQ(player.playerId, 2);
    EXPECT_EQ(player.team, 2);
    EXPECT_EQ(player.facing, 1);
    EXPECT_TRUE(player.hasSword);
    EXPECT_TRUE(player.canAttack);
    EXPECT_FLOAT_EQ(player.speedFactor, 1.5f);
    EXPECT_TRUE(player.momentum);
    EXPECT_FALSE(player.afterimages);
    EXPECT_EQ(player.throwTimerIds, (std::array<uint64_t, 3>{0, 0, 0})) << "cancelled on every hit: never unset";
    EXPECT_EQ(player.self, Ref(p));
    for (std::string_view key :
         {PlayerContent::kHeldSwordOverlayKey, PlayerContent::kFullHealthKey, PlayerContent::kDamagedKey,
          PlayerContent::kShurikenSheetKey, PlayerContent::kCrownKey})
        EXPECT_TRUE(player.textures.contains(std::string(key))) << key;

    EXPECT_EQ(Get<CHealth>(p).health, 6);
    for (const CHealth::DamageEvent& event : Get<CHealth>(p).events)
        EXPECT_TRUE(event.IsEnabled());
    // The scale is the 65 by which the overlays' pixel offsets are divided further down. The boxes
    // are compared in world size, so this scale is already worked into their numbers.
    EXPECT_EQ(Get<CTransform>(p).GetScale(), glm::vec2(65.0f));
    EXPECT_FLOAT_EQ(Get<CTransform>(p).GetLayer(), -0.001f);
    EXPECT_EQ(Get<CPhysics>(p).GetVelocity(), glm::vec2(0.0f));
    EXPECT_TRUE(space.HasComponent<AudioEmitter>(p));
    EXPECT_TRUE(space.HasComponent<CAnimation>(p));
    EXPECT_TRUE(manager->activePlayers.contains(p));
    EXPECT_TRUE(IsIn<PlayerState::Idle>(p));

    const CLight& light = Get<CLight>(p);
    EXPECT_EQ(light.colour, glm::vec4(0.92f, 0.92f, 0.92f, 0.433f));
    EXPECT_FLOAT_EQ(light.radius, 64.0f);
    EXPECT_EQ(manager->GetPlayerColor(2), glm::vec4(0.0f, 214 / 255.0f, 174 / 255.0f, 1.0f));

    const AABBCollider& body = Get<AABBCollider>(p);
    EXPECT_EQ(body.GetLayer(), 4u);
    EXPECT_EQ(body.GetHitRoles(), 6u);
    EXPECT_TRUE(body.GetTrackContacts());
    EXPECT_EQ(body.GetWorldSize(TransformHandle::Make(space, p)), glm::vec2(40.0f, 51.0f));
    EXPECT_EQ(body.GetOffset(), glm::vec2(0.0f, -6.0f));

    // What one named box should look like. The table is compared by index, so it fixes the order
    // of the boxes as well as their values.
    struct Box
    {
        std::string name;
        uint64_t roles, tag;
        glm::vec2 size, offset;
        bool enabled;
    };
    const std::vector<Box> boxes = {
        {"Hitbox", 2, 2, {24, 50}, {-2, -6}, true},
        {"Slash HurtBox", 6, 4, {50, 26}, {40, -9}, false},
        {"Down Attack HurtBox", 4, 4, {30, 30}, {0, -13}, false},
        {"Momentum HurtBox", 4, 4, {24, 50}, {-2, -6}, true},
    };
    const auto& colliders = Get<CColliderCollection>(p).colliders;
    // An assertion and not an expectation, because the loop indexes both lists by the same number
    // and would run past the shorter one.
    ASSERT_EQ(colliders.size(), boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i)
    {
        SCOPED_TRACE(boxes[i].name);
        // std::get throws if the variant holds another collider shape, so a changed shape fails
        // the test here.
        const auto& box = std::get<AABBCollider>(colliders[i].collider);
        EXPECT_EQ(colliders[i].name, boxes[i].name);
        EXPECT_EQ(box.GetLayer(), 32u);
        EXPECT_TRUE(box.IsTrigger());
        EXPECT_EQ(box.GetHitRoles(), boxes[i].roles);
        EXPECT_EQ(box.GetTag(), boxes[i].tag);
        EXPECT_EQ(box.GetWorldSize(TransformHandle::Make(space, p)), boxes[i].size);
        EXPECT_EQ(box.GetOffset(), boxes[i].offset);
        // The two attack boxes start disabled and have to be switched on for an attack. The Hitbox
        // and the momentum box are enabled from the start.
        EXPECT_EQ(box.IsEnabled(), boxes[i].enabled);
    }
    // The Hitbox takes the default mask of its layer and adds the bits 8 and 16, so it meets two
    // layers more than that default promises.
    EXPECT_EQ(std::get<AABBCollider>(colliders[0].collider).GetMask(), Collider::DefaultMask(32) | 8u | 16u);

    // The order is a contract: other tests reach the overlays as child 0 for the sword, 1 for the
    // shield and 2 for the crown.
    const std::vector<std::string> children = {"Held Sword Overlay", "Shield Overlay", "Crown Overlay"};
    ASSERT_EQ(Get<CHierarchy>(p).GetChildren().size(), children.size());
    for (size_t i = 0; i < children.size(); ++i)
        EXPECT_EQ(Get<CName>(Child(p, i)).name, children[i]);
    EXPECT_TRUE(space.HasComponent<CAnimation>(Child(p, 0)));
    const CUniformsForward& shield = Get<CUniformsForward>(Child(p, 1));
    // The shield and the crown are hidden by an alpha of 0, so showing one means raising its
    // alpha. The held sword is switched by CRender's visible flag instead.
    EXPECT_EQ(shield.colour.a, 0.0f);
    // Offsets are fractions of the sprite's size: 7 units down on a scale of 65 is -7/65, about
    // -0.108. The crown's single unit is 1/65, about 0.015.
    EXPECT_FLOAT_EQ(shield.spriteOffset.y, -7.0f / 65.0f);
    EXPECT_EQ(shield.textureName, "NeoTextures:Shield");
    EXPECT_TRUE(Get<CRender>(Child(p, 1)).translucent);
    const CUniformsForward& crown = Get<CUniformsForward>(Child(p, 2));
    EXPECT_EQ(crown.colour.a, 0.0f);
    EXPECT_FLOAT_EQ(crown.spriteOffset.x, 1.0f / 65.0f);
    EXPECT_FLOAT_EQ(crown.spriteOffset.y, 1.0f / 65.0f);
    // The crown is drawn from the player's own texture map through its slot, while the shield
    // above is looked up by asset name.
    EXPECT_EQ(crown.textureIndex, player.textures.at(std::string(PlayerContent::kCrownKey))->GetSlot());
}

TEST_F(PlayerManagerTest, ARespawnReusesTheTexturesAndTheColourOfTheFirstSpawn)
{
    manager->respawnEnabled = true;
    manager->respawnDelay = 0.1f;
    // A respawn needs at least one spawn point. Without it the dead player would keep waiting and
    // the second entity below would never appear.
    manager->spawnPoints.push_back(Tiles::SpawnPoint());
    manager->spawnPoints[0].point = kStandingAt;
    const X::Entity first = Spawn(2);
    // A copy, because the first entity and its CPlayer are gone by the time the maps are compared.
    const CPlayer::TextureMap before = Get<CPlayer>(first).textures;
    // These changes pull apart the two sources a respawned player could draw on. The afterimages
    // flag sits on the old CPlayer and has to be lost, while the two settings changed on the
    // manager after the first spawn have to be picked up.
    Get<CPlayer>(first).afterimages = true;
    manager->moveSpeedFactor = 1.5f;
    manager->momentumEnabled = true;

    // A player may damage itself, since the own-team rule does not cover that case. Damage kills
    // from full health, unlike ApplyDamage, which takes 3.
    CHealth::Damage(space, first, first);
    // Five frames of 1/30 s are about 0.17 s, enough to pass the delay of 0.1 s.
    Frames(5);
    const X::Entity second = manager->GetPlayerEntity(2);
    ASSERT_NE(second, first);
    const CPlayer& again = Get<CPlayer>(second);
    for (std::string_view key :
         {PlayerContent::kFullHealthKey, PlayerContent::kShurikenSheetKey, PlayerContent::kCrownKey})
        EXPECT_EQ(again.textures.at(std::string(key)), before.at(std::string(key))) << key;
    EXPECT_NE(again.textures.at(std::string(PlayerContent::kHeldSwordOverlayKey)),
              before.at(std::string(PlayerContent::kHeldSwordOverlayKey)))
        << "every CPlayer loads its own overlay";
    EXPECT_TRUE(again.momentum);
    EXPECT_FLOAT_EQ(again.speedFactor, 1.5f);
    EXPECT_FALSE(again.afterimages) << "no trail after a respawn";
}

TEST_F(PlayerManagerTest, LookUpsOfAnUnknownNumberFindNothingAndAddNothing)
{
    // With one player present, a lookup that inserted a default entry for 7 would raise the map
    // sizes from 1 to 2. The returned values alone would not show that.
    Spawn(1);
    EXPECT_EQ(manager->GetPlayerEntity(7), X::NullEntity);
    EXPECT_EQ(manager->GetPlayerColor(7), glm::vec4(0.0f));
    EXPECT_EQ(manager->playerEntities.size(), 1u);
    EXPECT_EQ(manager->playerColors.size(), 1u);
}

TEST_F(PlayerManagerTest, CreationNamesWhatIsMissingAndLeavesNothingBehind)
{
    // One broken setup of the asset registry, together with the asset name that the error has to
    // mention.
    struct Case
    {
        const char* what;
        const char* package; // the entry taken away (or replaced) for the attempt
        const char* entry;
        bool subPackage;
        const char* replacement; // an asset of another size in its place, or null
        const char* named;       // what the error names
    };
    // In the last row the coloured crown is replaced by an image of another size. The error then
    // names its indexed partner, not the image that was swapped.
    const std::vector<Case> cases = {
        {"the player's package", "ClassicMode:Player", "White", true, nullptr, "ClassicMode:Player:White"},
        {"an image", "NeoTextures", "CrownColored", false, nullptr, "NeoTextures:CrownColored"},
        {"sizes that differ", "NeoTextures", "CrownColored", false, "ClassicMode:Ronin:ShurikenColored",
         "NeoTextures:CrownIndexed"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const PlayerInfo info = Info(3);
        // A reference to the live package, not a copy. The edits below are seen by the whole
        // program, so each row has to put back what it took.
        AssetRegistry::Package& package = **AssetRegistry::GetPackage(c.package);
        std::shared_ptr<AssetRegistry::Package> keptPackage;
        std::shared_ptr<AssetRegistry::Asset> keptAsset;
        if (c.subPackage)
        {
            // The shared pointer keeps the sub-package alive while the registry no longer holds
            // it, so that the same object can be returned afterwards.
            keptPackage = package.GetSubPackages().at(c.entry);
            package.GetSubPackages().erase(c.entry);
        }
        else
        {
            keptAsset = package.GetAssets().at(c.entry);
            package.GetAssets().erase(c.entry);
            // With a replacement the entry exists but holds another asset. Without one it stays
            // missing altogether.
            if (c.replacement != nullptr)
                package.GetAssets()[c.entry] = AssetRegistry::GetAsset<AssetRegistry::Asset>(c.replacement).lock();
        }
        const size_t entities = NamedEntities();
        std::string message;
        try
        {
            // If nothing is thrown, the message stays empty and the search for the name below
            // fails the row.
            manager->CreatePlayer(info, kStandingAt);
        }
        catch (const std::runtime_error& error)
        {
            message = error.what();
        }
        // Restored before the checks, so a failed expectation cannot leave the registry changed
        // for the next row. The assignment adds an erased entry again or overwrites the
        // replacement.
        if (c.subPackage)
            package.GetSubPackages()[c.entry] = keptPackage;
        else
            package.GetAssets()[c.entry] = keptAsset;
        EXPECT_NE(message.find(c.named), std::string::npos) << message;
        EXPECT_EQ(manager->GetPlayerEntity(3), X::NullEntity);
        // Later spawns of a number reuse its textures, so an incomplete entry left here would be
        // taken up by the next attempt.
        EXPECT_FALSE(manager->playerTextures.contains(3)) << "no half-built texture entry";
        EXPECT_EQ(NamedEntities(), entities);
    }
    // The same number 3 as in the failed attempts, which shows that none of them left anything
    // that blocks it.
    manager->CreatePlayer(Info(3), kStandingAt);
    EXPECT_NE(manager->GetPlayerEntity(3), X::NullEntity) << "with everything back, the next attempt builds it";
}

TEST_F(PlayerManagerTest, HealthMovedBetweenRowsKeepsItsStateAndItsRelays)
{
    const X::Entity a = Spawn(1);
    const X::Entity b = Spawn(2, kStandingAt + glm::vec2(100.0f, 0.0f));
    const X::Entity c = Spawn(3, kStandingAt + glm::vec2(200.0f, 0.0f));
    // Values that differ from a fresh CHealth, so that a row which was reset instead of moved
    // would be noticed.
    Get<CHealth>(c).shield = true;
    Get<CHealth>(c).invulnerable = true;
    Get<CHealth>(c).health = 5;
    // Kept only to compare addresses. After the move it no longer points to c's health and must
    // not be dereferenced.
    CHealth* before = &Get<CHealth>(c);

    space.DestroyEntity(a); // c's row moves into a's place
    space.DestroyPendingEntities();
    ASSERT_NE(&Get<CHealth>(c), before) << "the test needs the row to move";
    EXPECT_TRUE(Get<CHealth>(c).shield);
    EXPECT_TRUE(Get<CHealth>(c).invulnerable);
    EXPECT_EQ(Get<CHealth>(c).health, 5);

    // Both guards have to go, or the hit would end at one of them and never take health through
    // the relay.
    Get<CHealth>(c).invulnerable = false;
    Get<CHealth>(c).shield = false;
    EventLog log;
    CHealth::ApplyDamage(space, b, c);
    EXPECT_EQ(log.hits, std::vector<std::string>{"melee"}) << "the relay followed the moved health";
    EXPECT_EQ(Get<CHealth>(c).health, 3) << "5 - 3, rounded up to 3 by the relay";
}

// One row of the damage table: who hits, how, and the victim's guards, followed by what is
// expected right after the hit with no frame in between.
struct DamageCase
{
    const char* name;
    const char* attacker; // "player", "shuriken", "sword", "bomb", "obstacle", "self", "mate"
    CHealth::DamageKind kind;
    int32_t health;
    bool shield;
    bool invulnerable;
    int32_t healthAfter;
    // The relayed hit events in order. It is empty where the hit stops before its relay, as with
    // an invulnerable victim or one of the attacker's own team.
    std::vector<std::string> hits;
    bool damaged; // entered the damaged state
    bool showDamaged;
    bool killed;
};

TEST_F(PlayerManagerTest, TheDamageDecisionOverAttackerHealthAndGuards)
{
    using K = CHealth::DamageKind;
    // Full health is 6. A melee hit takes 3 and a remainder of 2 becomes 3, so 5 gives 3 while 3
    // gives 0 and kills. A shuriken takes 1: 6 to 5 does not knock back, 4 to 3 does. A heavy hit
    // kills from 6.
    const std::vector<DamageCase> cases = {
        {"melee on full health knocks back", "player", K::MeleeHit, 6, false, false, 3, {"melee"}, true, true, false},
        {"melee on 3 kills", "player", K::MeleeHit, 3, false, false, 0, {"melee"}, false, false, true},
        {"melee on 5 rounds up to 3", "player", K::MeleeHit, 5, false, false, 3, {"melee"}, true, true, false},
        {"heavy kills", "player", K::HeavyHit, 6, false, false, 0, {"heavy"}, false, false, true},
        {"shuriken to 5: no knock-back",
         "shuriken",
         K::ShurikenHit,
         6,
         false,
         false,
         5,
         {"shuriken"},
         false,
         false,
         false},
        {"shuriken to 3 knocks back", "shuriken", K::ShurikenHit, 4, false, false, 3, {"shuriken"}, true, true, false},
        {"invulnerable: nothing past the event", "player", K::HeavyHit, 6, false, true, 6, {}, false, false, false},
        {"shield: knocked back, shield gone", "player", K::HeavyHit, 6, true, false, 6, {"heavy"}, true, false, false},
        {"own team: nothing", "mate", K::HeavyHit, 6, false, false, 6, {}, false, false, false},
        {"own team's shuriken: nothing", "mate shuriken", K::ShurikenHit, 6, false, false, 6, {}, false, false, false},
        {"self: the own-team rule does not apply",
         "self",
         K::HeavyHit,
         6,
         false,
         false,
         0,
         {"heavy"},
         false,
         false,
         true},
        {"an obstacle has no side", "obstacle", K::HeavyHit, 6, false, false, 0, {"heavy"}, false, false, true},
    };
    for (const DamageCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const X::Entity victim = Spawn(2);
        const X::Entity other = Spawn(1, kStandingAt + glm::vec2(80.0f, 0.0f));
        const std::string kind = c.attacker;
        // The prefix covers both "mate" and "mate shuriken". Putting the other player into team 2
        // makes it the victim's team mate, whether it hits directly or through its weapon.
        if (kind.starts_with("mate"))
            Get<CPlayer>(other).team = 2;
        X::Entity attacker = other;
        // "player" and "mate" match no branch and keep the other player as the attacker. The
        // suffix test catches both "shuriken" and "mate shuriken".
        if (kind == "self")
            attacker = victim;
        else if (kind == "obstacle")
            attacker = Weapon("", other);
        else if (kind.ends_with("shuriken"))
            attacker = Weapon("shuriken", other);
        // Fetched after the row's entities are made, because a component can move in memory when
        // the rows of its table change.
        CHealth& health = Get<CHealth>(victim);
        health.health = c.health;
        health.shield = c.shield;
        health.invulnerable = c.invulnerable;
        // The test sets the shield directly, which does not show its overlay. The alpha is raised
        // by hand so that the hiding can be seen afterwards.
        if (c.shield)
            Get<CUniformsForward>(Child(victim, 1)).colour.a = 1.0f;

        EventLog log;
        CHealth::Hit(space, attacker, victim, c.kind);
        EXPECT_EQ(Get<CHealth>(victim).health, c.healthAfter);
        EXPECT_EQ(log.hits, c.hits);
        EXPECT_EQ(IsIn<PlayerState::Damaged>(victim), c.damaged);
        // No frame has run, so the damage path itself has to make a knocked-back victim
        // invulnerable. It cannot wait for the first update of the damaged state.
        EXPECT_EQ(Get<CHealth>(victim).invulnerable, c.damaged || c.invulnerable);
        // This differs from the damaged column in the shield row, where the victim is knocked back
        // without having lost health.
        EXPECT_EQ(Get<CPlayer>(victim).showDamaged, c.showDamaged);
        EXPECT_EQ(Get<CPlayer>(victim).isDead, c.killed);
        EXPECT_EQ(log.kills.size(), c.killed ? 1u : 0u);
        if (c.shield)
        {
            EXPECT_FALSE(Get<CHealth>(victim).shield);
            EXPECT_EQ(Get<CUniformsForward>(Child(victim, 1)).colour.a, 0.0f) << "the shield overlay is hidden";
        }
        RemovePlayers();
    }
}

TEST_F(PlayerManagerTest, EveryKillIsCreditedByTheKillerTable)
{
    // The expected credit for one kind of attacker: whether the thrower or the attacker itself is
    // named as the killer, and which player number goes with it.
    struct Row
    {
        const char* attacker;
        bool killerIsThrower;
        int32_t number;
    };
    // The obstacle has no thrower, so it is the killer itself and the number falls back to the
    // victim's own, 2.
    const std::vector<Row> rows = {
        {"shuriken", true, 1}, {"sword", true, 1}, {"bomb", true, 1}, {"player", true, 1}, {"obstacle", false, 2},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.attacker);
        const X::Entity thrower = Spawn(1, kStandingAt + glm::vec2(80.0f, 0.0f));
        const X::Entity victim = Spawn(2);
        const X::Entity attacker = std::string(row.attacker) == "player" ? thrower : Weapon(row.attacker, thrower);
        // The number kept in the weapon counts, even once the thrower is renumbered or gone.
        Get<CPlayer>(thrower).playerId = 9;
        EventLog log;
        // The weapons keep the 1 they took from the thrower when they were made. A player
        // attacking directly is read at the moment of the kill and gives the new 9.
        CHealth::Damage(space, attacker, victim);
        ASSERT_EQ(log.kills.size(), 1u);
        const bool fromPlayer = std::string(row.attacker) == "player";
        EXPECT_EQ(log.kills[0].killer, Ref(row.killerIsThrower ? thrower : attacker));
        EXPECT_EQ(log.kills[0].victim, Ref(victim));
        EXPECT_EQ(log.kills[0].number, fromPlayer ? 9 : row.number);
        // A killed player is only queued for removal here. The entity stays valid until the frame
        // below destroys it, so listeners can still read its components.
        EXPECT_TRUE(IsQueued(victim));
        Frame();
        RemovePlayers();
    }
}

TEST_F(PlayerManagerTest, KnockBackFollowsTheAttackersMotionPositionOrFacing)
{
    const X::Entity victim = Spawn(2, {300.0f, 60.0f});
    const X::Entity player = Spawn(1, {400.0f, 60.0f});
    // Facing and velocity disagree on purpose: the player looks left while moving right. The
    // direction has to follow the facing, and the speed is twice the horizontal velocity, 2 * 250
    // = 500.
    Get<CPlayer>(player).facing = -1;
    Get<CPhysics>(player).SetVelocity({250.0f, 0.0f});
    KnockBack knock = PlayerManager::ComputeKnockBack(Ref(player), Ref(victim));
    EXPECT_EQ(knock.direction, -1) << "a player's facing wins";
    EXPECT_FLOAT_EQ(knock.speed, 500.0f);

    // It stands at the origin, left of the victim, so its position would push right. The -1
    // therefore comes from its velocity. The speed uses the horizontal part alone, 2 * 120 = 240,
    // and ignores the 30 upward.
    const X::Entity moving = Weapon("", player);
    space.AddComponent<CPhysics>(moving).SetVelocity({-120.0f, 30.0f});
    knock = PlayerManager::ComputeKnockBack(Ref(moving), Ref(victim));
    EXPECT_EQ(knock.direction, -1);
    EXPECT_FLOAT_EQ(knock.speed, 240.0f);

    // With no physics there is no velocity to read, so the positions decide. The attacker at 350
    // is right of the victim at 300, which pushes left at the fixed speed of 585.
    const X::Entity still = Weapon("", player);
    Get<CTransform>(still).SetPosition({350.0f, 60.0f});
    knock = PlayerManager::ComputeKnockBack(Ref(still), Ref(victim));
    EXPECT_EQ(knock.direction, -1) << "away from the attacker";
    EXPECT_FLOAT_EQ(knock.speed, 585.0f);

    // The same numbers have to reach the Damaged state through the real damage path: the direction
    // and speed worked out for this player above.
    CHealth::ApplyDamage(space, player, victim);
    ASSERT_TRUE(IsIn<PlayerState::Damaged>(victim));
    EXPECT_EQ(Machine(victim).GetMachine().Get<PlayerState::Damaged>().knockDirection, -1);
    EXPECT_FLOAT_EQ(Machine(victim).GetMachine().Get<PlayerState::Damaged>().knockSpeed, 500.0f);
}

TEST_F(PlayerManagerTest, AModeAtPriorityOneHearsTheKillAfterTheVictimIsQueued)
{
    manager->respawnEnabled = true;
    const X::Entity victim = Spawn(2);
    // The flags are filled inside the listener, because looking after Damage returns would not
    // tell whether the manager had finished before the listener ran.
    bool queued = false, respawnQueued = false, machineGone = false;
    const auto mode = PlayerKilledEvent.Subscribe(
        [&](void*, X::EntityRef, X::EntityRef v, int32_t)
        {
            queued = IsQueued(v.entity);
            // The respawn entry is made at the kill even though there are no spawn points yet.
            respawnQueued = manager->deadPlayers.size() == 1;
            machineGone = manager->FindStateMachine(v.entity) == nullptr;
        },
        1);
    // The dispatch runs inside this call, so the listener can be removed straight after it, before
    // the locals it refers to go out of scope.
    CHealth::Damage(space, victim, victim);
    PlayerKilledEvent.Unsubscribe(mode);
    EXPECT_TRUE(queued);
    EXPECT_TRUE(respawnQueued);
    EXPECT_TRUE(machineGone);
}

TEST_F(PlayerManagerTest, AKillDropsTheMachineWhoseStatesListenDuringTheDispatch)
{
    // Each state's exit and the machine's listeners go while the kill is
    // being dispatched; every other listener still runs exactly once.
    const X::Entity victim = Spawn(2);
    const X::Entity bystander = Spawn(1, kStandingAt + glm::vec2(100.0f, 0.0f));
    int exits = 0;
    // Adds 1 only when the victim leaves a state, so a state change of the bystander does not
    // count.
    const auto exited = AnyStateExitedEvent.Subscribe([&](void*, X::EntityRef who) { exits += who.entity == victim; });
    int heard = 0;
    // Priority 5 places this listener late in the dispatch, after the victim's machine has dropped
    // its own listeners. It catches a dispatch that skips or repeats entries when the list changes
    // under it.
    const auto late = PlayerKilledEvent.Subscribe([&](void*, X::EntityRef, X::EntityRef, int32_t) { ++heard; }, 5);
    CHealth::Damage(space, bystander, victim);
    PlayerKilledEvent.Unsubscribe(late);
    AnyStateExitedEvent.Unsubscribe(exited);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(exits, 1) << "the victim's current state left once";
    EXPECT_EQ(manager->FindStateMachine(victim), nullptr);
    EXPECT_NE(manager->FindStateMachine(bystander), nullptr);
    Frame();
    EXPECT_FALSE(space.IsValid(victim));
}

TEST_F(PlayerManagerTest, ADeadShieldedPlayerLosesTheShieldAndNothingElse)
{
    // A Cannibalize killer can be given a shield in the frame it dies.
    const X::Entity p = Spawn(2);
    const X::Entity other = Spawn(1, kStandingAt + glm::vec2(80.0f, 0.0f));
    // The player is dead but no frame runs in this test, so its entity, health and overlay remain
    // and can take another hit.
    CHealth::Damage(space, p, p);
    ASSERT_TRUE(Get<CPlayer>(p).isDead);
    Get<CHealth>(p).shield = true;
    Get<CUniformsForward>(Child(p, 1)).colour.a = 1.0f;
    // Created after the first kill, so the empty lists below speak of the second hit alone.
    EventLog log;
    CHealth::Damage(space, other, p);
    EXPECT_FALSE(Get<CHealth>(p).shield);
    EXPECT_EQ(Get<CUniformsForward>(Child(p, 1)).colour.a, 0.0f);
    EXPECT_TRUE(log.damagedPairs.empty()) << "no damaged state on a destroyed machine";
    EXPECT_TRUE(log.kills.empty());
}

TEST_F(PlayerManagerTest, WithoutRespawnsAKilledPlayerNeverReturns)
{
    // A spawn point is there and respawning is left off, so the player's absence is not explained
    // by having nowhere to return to.
    manager->spawnPoints.resize(1);
    const X::Entity p = Spawn(2);
    CHealth::Damage(space, p, p);
    Frames(100);
    EXPECT_FALSE(space.IsValid(p));
    // Validity is tested instead of null, because the manager may still give the old entity for
    // this number.
    EXPECT_FALSE(space.IsValid(manager->GetPlayerEntity(2)));
    EXPECT_TRUE(manager->deadPlayers.empty());
}

TEST_F(PlayerManagerTest, ARespawnComesBackAfterTheDelayAtTheSeededPickBlinkingAndProtected)
{
    manager->respawnEnabled = true;
    // 0.49 lies between 14/30, about 0.467, and 15/30, which is 0.5. The respawn then falls on the
    // fifteenth frame without resting on an exact comparison of floats.
    manager->respawnDelay = 0.49f;
    // The five points differ in x, from 100 to 500, so the x of the new player tells which one was
    // picked.
    for (int i = 0; i < 5; ++i)
    {
        Tiles::SpawnPoint point;
        point.point = {100.0f + 100.0f * static_cast<float>(i), kStandingAt.y};
        manager->spawnPoints.push_back(point);
    }
    const X::Entity p = Spawn(2);
    int started = 0, ended = 0;
    const auto start = ProtectionStartedEvent.Subscribe([&](void*, X::EntityRef) { ++started; });
    const auto end = ProtectionEndedEvent.Subscribe([&](void*, X::EntityRef) { ++ended; });

    CHealth::Damage(space, p, p);
    Frames(14); // 14/30 s: still waiting
    EXPECT_FALSE(space.IsValid(manager->GetPlayerEntity(2)));
    // The expected pick is drawn first from a known seed, and the seed is set again so the respawn
    // draws the same values. Four draws modulo 255 fill the bytes of a 32-bit number, lowest
    // first, and the remainder by 5 selects the point. Another use of rand before the pick would
    // break the match.
    std::srand(41);
    uint32_t pick = 0;
    for (int i = 0; i < 4; ++i)
        pick += static_cast<uint32_t>(std::rand() % 255) << (8 * i);
    std::srand(41);
    Frame(); // 15/30 s
    const X::Entity back = manager->GetPlayerEntity(2);
    ASSERT_TRUE(space.IsValid(back));
    EXPECT_FLOAT_EQ(Get<CTransform>(back).GetPosition().x, manager->spawnPoints[pick % 5].point.x);
    EXPECT_TRUE(Get<CHealth>(back).invulnerable);
    EXPECT_EQ(started, 1);

    float lowest = 1.0f;
    // The protection lasts 1.0 s, which is 30 frames, so its timer still has to be in the queue
    // through these 29.
    for (int frame = 0; frame < 29; ++frame)
    {
        Frame();
        const auto* entry = Delegate::GetCountdownQueue(PlayerQueues::kStateMachinePostUpdate)
                                .Find(Get<CPlayer>(back).protectionTimerId);
        ASSERT_NE(entry, nullptr) << frame;
        // The countdown is stored by its base type. The cast holds because the protection uses a
        // TimeCountDown.
        const float r = static_cast<const Delegate::TimeCountDown&>(*entry->countdown).remaining;
        // The alpha is |sin(10 r)| for r seconds left, capped at 0.75. With 0.5 s left |sin 5| is
        // 0.96 and gives 0.75, with 0.3 s left |sin 3| gives 0.14.
        const float alpha = Get<CUniformsForward>(back).colour.a;
        // The queue ticks before the body pass reads what is left.
        EXPECT_NEAR(alpha, std::min(0.75f, std::abs(std::sin(10.0f * r))), 1e-4f) << frame;
        lowest = std::min(lowest, alpha);
        EXPECT_TRUE(Get<CHealth>(back).invulnerable);
    }
    EXPECT_LT(lowest, 0.5f) << "it blinks";
    const int32_t health = Get<CHealth>(back).health;
    EventLog log;
    // The player attacks itself, so the own-team rule cannot be what stops the hit and the
    // protection has to.
    CHealth::ApplyDamage(space, back, back);
    EXPECT_EQ(Get<CHealth>(back).health, health) << "protected: no damage";
    EXPECT_TRUE(log.hits.empty());
    // 31 frames since the respawn pass the 1.0 s with one to spare, which leaves room for rounding
    // in the summed steps.
    Frames(2);
    EXPECT_FALSE(Get<CHealth>(back).invulnerable);
    EXPECT_EQ(ended, 1);
    // One more frame lets the body pass run with the protection over and set the alpha back to 1.
    Frame();
    EXPECT_EQ(Get<CUniformsForward>(back).colour.a, 1.0f);
    ProtectionStartedEvent.Unsubscribe(start);
    ProtectionEndedEvent.Unsubscribe(end);
}

TEST_F(PlayerManagerTest, RespawnsKeepActivityComeTogetherAndWaitForSpawnPoints)
{
    manager->respawnEnabled = true;
    manager->respawnDelay = 0.2f;
    // The false makes this player inactive from the start, as if its device were gone. The respawn
    // has to carry that over.
    const X::Entity a = Spawn(1, kStandingAt, false);
    const X::Entity b = Spawn(2, kStandingAt + glm::vec2(100.0f, 0.0f));
    CHealth::Damage(space, a, a);
    CHealth::Damage(space, b, b);
    // One second is well past the delay of 0.2 s, so both respawns are overdue and wait for
    // nothing but a spawn point.
    Frames(30);
    EXPECT_EQ(manager->deadPlayers.size(), 2u) << "no spawn point: they wait, nothing divides by zero";

    // A single point has to serve both players, so a point is not used up by the first respawn.
    manager->spawnPoints.resize(1);
    manager->spawnPoints[0].point = kStandingAt;
    Frame();
    EXPECT_TRUE(manager->deadPlayers.empty()) << "both in the same frame";
    const X::Entity a2 = manager->GetPlayerEntity(1);
    const X::Entity b2 = manager->GetPlayerEntity(2);
    ASSERT_TRUE(space.IsValid(a2));
    ASSERT_TRUE(space.IsValid(b2));
    EXPECT_FALSE(manager->activePlayers.contains(a2)) << "inactive at death, inactive again";
    EXPECT_TRUE(manager->activePlayers.contains(b2));
    EXPECT_EQ(manager->activePlayers.size(), 1u) << "the old entities are gone from the set";
}

TEST_F(PlayerManagerTest, ADisconnectedPlayerFallsButItsInputAndStateFreeze)
{
    // High above the floor, so that there is room to fall during the frames below.
    const X::Entity p = Spawn(2, {320.0f, 200.0f});
    // Written by hand to see whether it survives. It also gives the machine a reason to leave
    // Idle, so staying in Idle proves that the machine did not run.
    Get<CPlayer>(p).Input(PlayerAction::MoveRight).held = true;
    // The id of the device is the number of the player. The event belongs to the program and not
    // to this manager, so invoking it stands for a real disconnection.
    Input::InputManager::OnDeviceDisconnected.Invoke(2);
    EXPECT_FALSE(manager->activePlayers.contains(p));
    Frames(3);
    EXPECT_TRUE(Get<CPlayer>(p).Input(PlayerAction::MoveRight).held) << "the last input is kept";
    EXPECT_TRUE(IsIn<PlayerState::Idle>(p)) << "its machine does not run";
    EXPECT_LT(Get<CPhysics>(p).GetVelocity().y, 0.0f) << "but it falls";
    EXPECT_EQ(Get<CPhysics>(p).GetVelocity().x, 0.0f);
    Input::InputManager::OnDeviceConnected.Invoke(2);
    EXPECT_TRUE(manager->activePlayers.contains(p));
    Input::InputManager::OnDeviceConnected.Invoke(5);
    EXPECT_EQ(manager->activePlayers.size(), 1u) << "a device of no player changes nothing";
}

// A run under way when the device goes does not carry on by itself: the
// states that would slow the body stop with the device.
TEST_F(PlayerManagerTest, APlayerRunningWhenItsDeviceGoesStopsWhereItIsAndStillFalls)
{
    const X::Entity p = Spawn(2, {320.0f, 200.0f});
    Get<CPlayer>(p).Input(PlayerAction::MoveRight).held = true;
    // Running right and still rising. The check two lines down runs before any frame, so the
    // horizontal part has to be cleared by the disconnect itself.
    Get<CPhysics>(p).SetVelocity({292.5f, 40.0f});
    Input::InputManager::OnDeviceDisconnected.Invoke(2);
    EXPECT_EQ(Get<CPhysics>(p).GetVelocity(), glm::vec2(0.0f, 40.0f)) << "the fall it had is kept";
    const float x = Get<CTransform>(p).GetPosition().x;
    // Gravity still acts: the first frame takes 40 to about -4.1, and the later ones make the fall
    // faster. With no horizontal velocity x can be compared exactly.
    Frames(10);
    EXPECT_EQ(Get<CTransform>(p).GetPosition().x, x);
    EXPECT_LT(Get<CPhysics>(p).GetVelocity().y, 0.0f) << "it falls";
}

TEST_F(PlayerManagerTest, TheBodyPassGravityAndTheLightEasing)
{
    struct Case
    {
        bool flipped;
        float vy, after;
    };
    const X::Entity p = Spawn(2, {320.0f, 250.0f});
    // At 1/30 s a positive vy changes by 44.145 and a negative one by 32.7, which is 1.35 times
    // less. The sign of vy picks the amount and the flip turns its direction: 100 becomes 55.855,
    // or 144.145 when flipped.
    for (const Case& c : {Case{false, 100.0f, 55.855f}, Case{false, -100.0f, -132.7f}, Case{true, 100.0f, 144.145f},
                          Case{true, -100.0f, -67.3f}})
    {
        SCOPED_TRACE(c.vy);
        Get<CPlayer>(p).gravityFlipped = c.flipped;
        Get<CPhysics>(p).SetVelocity({0.0f, c.vy});
        // Called directly, so neither the state machine nor the physics step can touch the
        // velocity between setting and reading it.
        manager->UpdatePlayerBody(p, kDt);
        EXPECT_NEAR(Get<CPhysics>(p).GetVelocity().y, c.after, 1e-3f);
        // Holds the velocity from before gravity was added in the same call.
        EXPECT_EQ(Get<CPlayer>(p).lastVelocity.y, c.vy);
    }

    // The light eases by 0.1^dt toward its target; the player stands still
    // (its device gone) so no state turns the jetpack off.
    Input::InputManager::OnDeviceDisconnected.Invoke(2);
    Get<CPlayer>(p).jetpackActive = true;
    manager->Update(kDt);
    // With k = 0.1^(1/30), about 0.926, the radius goes from 64 toward 128: 64 * 0.926 + 128 *
    // 0.074 gives 68.728.
    EXPECT_NEAR(Get<CLight>(p).radius, 68.728f, 1e-3f);
    const glm::vec3 accent = PlayerColours::AccentLight(0);
    const float k = std::pow(0.1f, kDt);
    EXPECT_NEAR(Get<CLight>(p).colour.r, k * 0.92f + (1 - k) * accent.r, 1e-5f);
    // The alpha eases by the same factor from 0.433 toward 0.6 and reaches about 0.445 after one
    // step.
    EXPECT_NEAR(Get<CLight>(p).colour.a, k * 0.433f + (1 - k) * 0.6f, 1e-5f);
}

TEST_F(PlayerManagerTest, FacingFlipsTheSpriteItsOverlaysAndTheSlashBox)
{
    const X::Entity p = Spawn(2);
    CPlayer& player = Get<CPlayer>(p);
    player.Input(PlayerAction::MoveLeft).held = true;
    // The held direction and the velocity agree here, both to the left, which turns the player
    // around.
    Get<CPhysics>(p).SetVelocity({-50.0f, 0.0f});
    manager->UpdatePlayerBody(p, kDt);
    EXPECT_EQ(Get<CPlayer>(p).facing, -1);
    EXPECT_TRUE(Get<CUniformsForward>(p).flipX);
    for (uint64_t i = 0; i < 3; ++i)
        EXPECT_TRUE(Get<CUniformsForward>(Child(p, i)).flipX) << i;
    // The slash box alone changes sides, from 40 to -40. The other two keep their offsets, even
    // the momentum box with its -2.
    EXPECT_EQ(Named(p, "Slash HurtBox").GetOffset(), glm::vec2(-40.0f, -9.0f));
    EXPECT_EQ(Named(p, "Down Attack HurtBox").GetOffset(), glm::vec2(0.0f, -13.0f));
    EXPECT_EQ(Named(p, "Momentum HurtBox").GetOffset(), glm::vec2(-2.0f, -6.0f));

    // Both directions held, or attacking: the facing stays.
    Get<CPlayer>(p).Input(PlayerAction::MoveRight).held = true;
    Get<CPhysics>(p).SetVelocity({50.0f, 0.0f});
    manager->UpdatePlayerBody(p, kDt);
    EXPECT_EQ(Get<CPlayer>(p).facing, -1);
    // With left released, right alone is held and matches the velocity. The attack is then the one
    // thing left that can keep the facing at -1.
    Get<CPlayer>(p).Input(PlayerAction::MoveLeft).held = false;
    Get<CPlayer>(p).isAttacking = true;
    manager->UpdatePlayerBody(p, kDt);
    EXPECT_EQ(Get<CPlayer>(p).facing, -1);
}

TEST_F(PlayerManagerTest, TwoPlayersSlashEachOtherInOnePhysicsStep)
{
    const X::Entity a = Spawn(1, {300.0f, kStandingAt.y});
    const X::Entity b = Spawn(2, {340.0f, kStandingAt.y});
    Frames(10); // settle on the floor
    // Both players spawn facing right. The test sets the facings and mirrors b's box itself,
    // because it steps the physics without the body pass that would do it.
    Get<CPlayer>(a).facing = 1;
    Get<CPlayer>(b).facing = -1;
    Named(a, "Slash HurtBox").SetEnabled(true);
    Named(b, "Slash HurtBox").SetEnabled(true);
    // a at 300 with an offset of 40 reaches b's 340, and b at 340 with -40 reaches a's 300, so
    // each box lies on the other player.
    Named(a, "Slash HurtBox").SetOffset({40.0f, -9.0f});
    Named(b, "Slash HurtBox").SetOffset({-40.0f, -9.0f});
    EventLog log;
    // One physics step without the manager's update. Both hits have to land even though the first
    // already puts its victim into the damaged state.
    world.Step(space, kDt);
    EXPECT_EQ(Get<CHealth>(a).health, 3);
    EXPECT_EQ(Get<CHealth>(b).health, 3);
    EXPECT_EQ(log.damagedPairs.size(), 2u);
    ASSERT_TRUE(IsIn<PlayerState::Damaged>(a));
    ASSERT_TRUE(IsIn<PlayerState::Damaged>(b));
    EXPECT_EQ(Machine(a).GetMachine().Get<PlayerState::Damaged>().knockDirection, -1) << "b's facing";
    EXPECT_EQ(Machine(b).GetMachine().Get<PlayerState::Damaged>().knockDirection, 1) << "a's facing";
}

TEST_F(PlayerManagerTest, ABodyPushedHeadOnIntoAWallIsCrushedAndAMomentumBodyBounces)
{
    // The contact as the player's body collider hears it: `normal` moves the
    // player out, `oppositeNormal` the wall.
    struct Case
    {
        const char* what;
        uint64_t layer;
        glm::vec2 push;
        glm::vec2 oppositeNormal;
        bool fromPusher;
        bool momentum;
        bool killed;
        float vxAfter;
    };
    // A crush needs the wall's normal to equal the negated push exactly: (1, 0) against (-1, 0).
    // The second row is under one degree off and does not count. With no push both vectors are
    // zero and would match, so a zero push has to be ruled out separately.
    const std::vector<Case> cases = {
        {"head on", 2, {1.0f, 0.0f}, {-1.0f, 0.0f}, false, false, true, 300.0f},
        {"the exact opposite only", 2, {1.0f, 0.0f}, {-0.9999f, 0.0141f}, false, false, false, 300.0f},
        {"no push", 2, {0.0f, 0.0f}, {0.0f, 0.0f}, false, false, false, 300.0f},
        {"the pusher itself", 2, {1.0f, 0.0f}, {-1.0f, 0.0f}, true, false, false, 300.0f},
        {"not a level block", 8, {1.0f, 0.0f}, {-1.0f, 0.0f}, false, false, false, 300.0f},
        {"momentum bounces off a wall", 2, {0.0f, 0.0f}, {-1.0f, 0.0f}, false, true, false, -300.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const X::Entity p = Spawn(2);
        const X::Entity wall = space.CreateEntity();
        space.AddComponent<CTransform>(wall, glm::vec2(400.0f, kStandingAt.y), glm::vec2(16.0f));
        // A local collider, not a component of the wall. The collision info refers to it by
        // pointer, so it has to outlive the handler call.
        AABBCollider collider(TransformHandle::Make(space, wall), c.layer, Collider::kHittable);
        const X::Entity pusher = Weapon("", p);
        CPlayer& player = Get<CPlayer>(p);
        player.crushDirection = c.push;
        // In the pusher row the wall is also the source of the push, and a body is not crushed
        // against the thing that moves it.
        player.crushSource = c.fromPusher ? wall : pusher;
        player.momentum = c.momentum;
        Get<CPhysics>(p).SetVelocity({300.0f, 0.0f});
        EventLog log;
        const ContactInfo contact(true, -c.oppositeNormal, c.oppositeNormal, 1.0f);
        // The handler is called directly with a made-up contact, so the normals are exact and no
        // solver changes the velocity.
        PlayerHitHandlers::OnBodyContact(space, p, Physics::CollisionInfo(&space, wall, &collider, contact));
        EXPECT_EQ(Get<CPlayer>(p).isDead, c.killed);
        if (c.killed)
        {
            ASSERT_EQ(log.kills.size(), 1u);
            EXPECT_EQ(log.kills[0].killer, Ref(wall)) << "the wall has no side: the victim's own number";
            EXPECT_EQ(log.kills[0].number, 2);
        }
        // Only the momentum row turns the velocity, from 300 to -300. A kill leaves it as it was.
        EXPECT_FLOAT_EQ(Get<CPhysics>(p).GetVelocity().x, c.vxAfter);
        RemovePlayers();
    }
}

TEST_F(PlayerManagerTest, SwordEventsHideAndShowTheHeldSword)
{
    const X::Entity p = Spawn(2);
    // The events are raised directly, without throwing a real sword, so the test covers the
    // listeners and not the throw. The pick-up passes a null sword, and the overlay comes back all
    // the same.
    SwordThrownEvent.Invoke(Ref(p));
    EXPECT_FALSE(Get<CRender>(Child(p, 0)).visible);
    SwordPickedUpEvent.Invoke(Ref(p), Ref(X::NullEntity));
    EXPECT_TRUE(Get<CRender>(Child(p, 0)).visible);
}

TEST_F(PlayerManagerTest, AHitDropsPendingThrowsAndAKillEveryTimerOfThePlayer)
{
    const X::Entity p = Spawn(2);
    const X::Entity other = Spawn(1, kStandingAt + glm::vec2(80.0f, 0.0f));
    int ran = 0;
    // Queues a 5 s countdown whose callback counts. No frame runs in this test, so a count above 0
    // would mean that cancelling had called the callbacks.
    auto queue = [&](std::string_view name)
    { return Delegate::AppendCountdown(name, std::make_unique<Delegate::TimeCountDown>(5.0f), [&] { ++ran; }); };
    CPlayer& player = Get<CPlayer>(p);
    for (uint64_t& id : player.throwTimerIds)
        id = queue(PlayerQueues::kManagerPostUpdate);
    player.isAttacking = true;
    player.canAttack = false;
    // The first hit takes health from 6 to 3, so the player survives. It drops the three throws
    // and resets the attack flags.
    CHealth::ApplyDamage(space, other, p);
    EXPECT_EQ(Delegate::GetCountdownQueue(PlayerQueues::kManagerPostUpdate).Size(), 0u);
    EXPECT_FALSE(Get<CPlayer>(p).isAttacking);
    EXPECT_TRUE(Get<CPlayer>(p).canAttack);

    // Two timers of another kind are queued for the second half, where the hit kills and has to
    // clear these too.
    Get<CPlayer>(p).slashTimerId = queue(PlayerQueues::kManagerPostUpdate);
    const uint64_t slash = Get<CPlayer>(p).slashTimerId;
    Get<CPlayer>(p).attackCooldownTimerId = queue(PlayerQueues::kManagerPostUpdate);
    // The first hit left the player protected. Without this line the second would be ignored and
    // health would not go from 3 to 0.
    Get<CHealth>(p).invulnerable = false;
    CHealth::ApplyDamage(space, other, p);
    EXPECT_EQ(Delegate::GetCountdownQueue(PlayerQueues::kManagerPostUpdate).Find(slash), nullptr);
    EXPECT_EQ(Delegate::GetCountdownQueue(PlayerQueues::kManagerPostUpdate).Size(), 0u);
    EXPECT_EQ(ran, 0) << "cancelled, not run";
}

TEST_F(PlayerManagerTest, EachGameplayEventPostsItsSound)
{
    // Declared before the player, so the sound session is running when the emitter is made and
    // outlives the posts made below.
    SoundKitSession kit;
    const X::Entity p = Spawn(2);
    const KSound::GameObjectId emitter = Get<AudioEmitter>(p).GetGameObjectId();
    struct Row
    {
        Delegate::Event<X::EntityRef>* event;
        uint32_t sound;
    };
    const std::vector<Row> rows = {
        {&AttackShurikenEnteredEvent, 2379528121u},
        {&SlashStartedEvent, 1334360969u},
        {&SwordThrownEvent, 533587015u},
        {&DiveStartedEvent, 724850719u},
        {&JetpackStartedEvent, 2851882444u},
        {&JetpackStoppedEvent, 2710867010u},
        {&JumpedEvent, 3689126666u},
        {&RunStartedEvent, 2822207957u},
        {&RunStoppedEvent, 841243055u},
    };
    // Returns the events posted on one emitter since the last call, then clears the log. Each
    // check therefore starts afresh, and a post on another object shows up as missing.
    auto postedOn = [](KSound::GameObjectId object)
    {
        std::vector<uint64_t> ids;
        for (const KSound::ActivityRecord& record : KSound::GetActivityLog())
            if (record.kind == KSound::Activity::PostEvent && record.target == object)
                ids.push_back(record.id);
        KSound::ClearActivityLog();
        return ids;
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.sound);
        KSound::ClearActivityLog();
        row.event->Invoke(Ref(p));
        // Compared as a whole list, so a sound posted twice fails just like a wrong one.
        EXPECT_EQ(postedOn(emitter), std::vector<uint64_t>{row.sound});
    }
    // The impact event has two sounds, chosen by diveKilled at the moment it is raised, so the
    // flag is set before each invocation.
    Get<CPlayer>(p).diveKilled = true;
    DownAttackImpactEvent.Invoke(Ref(p));
    EXPECT_EQ(postedOn(emitter), std::vector<uint64_t>{2269205841u});
    Get<CPlayer>(p).diveKilled = false;
    DownAttackImpactEvent.Invoke(Ref(p));
    EXPECT_EQ(postedOn(emitter), std::vector<uint64_t>{3085474771u});

    const X::Entity shuriken = Weapon("shuriken", Spawn(1, kStandingAt + glm::vec2(80.0f, 0.0f)));
    // Creating the thrower may have posted sounds of its own, so the log is emptied right before
    // the hit that is measured.
    KSound::ClearActivityLog();
    CHealth::Hit(space, shuriken, p, CHealth::HeavyHit);
    EXPECT_EQ(SoundKitSession::TakePostedEvents(), std::vector<uint64_t>{1835085974u}) << "once, globally";
}

TEST_F(PlayerManagerTest, TeardownAfterABusyFightLeavesNoQueueEntryAndNoListener)
{
    // The fixture's manager is removed first, so the counts below are a baseline without a
    // manager's listeners. Taken while it lived, they would hide listeners that the new manager
    // leaves behind.
    manager.reset();
    const size_t connected = Input::InputManager::OnDeviceConnected.ListenerCount();
    const size_t exited = AnyStateExitedEvent.ListenerCount();
    const size_t impacts = DownAttackImpactEvent.ListenerCount();
    const size_t jumps = JumpedEvent.ListenerCount();
    manager = std::make_unique<PlayerManager>(space);
    manager->respawnEnabled = true;
    // A delay of 0.1 s is a few frames, so the players killed around frame 30 return and fight on
    // long before frame 90. The teardown then also covers respawned players.
    manager->respawnDelay = 0.1f;
    manager->spawnPoints.resize(2);
    manager->spawnPoints[0].point = {200.0f, kStandingAt.y};
    manager->spawnPoints[1].point = {440.0f, kStandingAt.y};
    const X::Entity a = Spawn(1, {300.0f, kStandingAt.y});
    const X::Entity b = Spawn(2, {340.0f, kStandingAt.y});
    Spawn(3, {500.0f, kStandingAt.y});
    // A fixed seed makes the choice of spawn points the same in every run.
    std::srand(7);
    for (int frame = 0; frame < 90; ++frame)
    {
        for (int id = 1; id <= 3; ++id)
        {
            // Looked up again in every frame, since a respawn gives the number a new entity. A
            // player waiting for its respawn is skipped.
            const X::Entity e = manager->GetPlayerEntity(id);
            if (!space.IsValid(e))
                continue;
            CPlayer& player = Get<CPlayer>(e);
            // Cleared each frame so that a press lasts one frame. The directions change every 10
            // frames, and the remainders spread the rest: player 1 attacks at 1, 8, 15 and jumps
            // at 1, 12, 23.
            player.input = {};
            player.Input(frame % 20 < 10 ? PlayerAction::MoveRight : PlayerAction::MoveLeft).held = true;
            player.Input(PlayerAction::Attack).pressed = frame % 7 == id;
            player.Input(PlayerAction::Jump).pressed = frame % 11 == id;
        }
        // Kills in two neighbouring frames, so both players wait for their respawn at once. The
        // handles are those of the first spawns and are skipped if the fight has already removed
        // them.
        if (frame == 30 && space.IsValid(a))
            CHealth::Damage(space, b, a);
        if (frame == 31 && space.IsValid(b))
            CHealth::Damage(space, b, b);
        Frame();
    }
    // Taken down in the middle of the action, with timers pending and states entered. The entities
    // are still there, so the states' exits can reach their players.
    manager.reset();
    EXPECT_EQ(PlayerQueueEntries(), 0u);
    EXPECT_EQ(PlayerEventListeners(), 0u);
    // These four events are compared with their baselines and not with 0, because listeners other
    // than the manager's may be subscribed to them.
    EXPECT_EQ(Input::InputManager::OnDeviceConnected.ListenerCount(), connected);
    EXPECT_EQ(AnyStateExitedEvent.ListenerCount(), exited);
    EXPECT_EQ(DownAttackImpactEvent.ListenerCount(), impacts);
    EXPECT_EQ(JumpedEvent.ListenerCount(), jumps);
}
} // namespace
