/*
 * Throws shurikens and swords through their managers in a small arena and follows them to a hit, a
 * wall, a rebound or a pick-up. Some tests run whole frames, so that the physics finds the
 * contacts; others hand a made-up collision straight to a state's handler, which leaves positions
 * and timing out of the case. A flying weapon's handler just records what it met in its state, and
 * a later manager update acts on it, so those tests call the handler first and Update after. State
 * is reached through the manager's machines, keyed by the weapon's entity, and an entry goes when
 * its weapon is removed.
 */
#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/Physics/AABBCollider.h"
#include "Engine/Source/Physics/CColliderCollection.h"
#include "Engine/Source/Physics/CGravity.h"
#include "Engine/Source/Physics/OBBCollider.h"
#include "Game/Players/ArenaFixture.h"
#include "Game/Players/CShuriken.h"
#include "Game/Players/CSword.h"
#include "Game/Players/PlayerAction.h"
#include "Game/Players/PlayerEvents.h"
#include "Game/Players/ShurikenManager.h"
#include "Game/Players/SwordManager.h"
#include "Game/Rendering/CLight.h"
#include "Game/Rendering/CRender.h"
#include "Game/Rendering/CUniformsForward.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
using namespace ArenaTest;

class Shurikens : public Fixture
{
  protected:
    // The spawn's result is found by walking the shurikens and keeping the last one visited, which
    // is exact while a single shuriken exists. A test that throws twice would need another way to
    // tell them apart.
    X::Entity Throw(X::Entity thrower)
    {
        manager->shurikenManager.SpawnShuriken({space.get(), thrower});
        X::Entity newest = X::NullEntity;
        X::Internal::Query<CShuriken>::ForEach(*space, [&](X::Entity e, CShuriken&) { newest = e; });
        return newest;
    }
    bool Alive(X::Entity e) { return space->IsValid(e); }
    // Call this while the shuriken still exists: its machine is erased with it, and at() throws
    // for a missing key.
    ShurikenState::Fly& FlyOf(X::Entity shuriken)
    {
        return manager->shurikenManager.stateMachines.at(shuriken).machine.Get<ShurikenState::Fly>();
    }
};

TEST_F(Shurikens, AHitOnAnotherTeamTakesOnePointThroughTheBodyAndRemovesTheShurikenAFrameLater)
{
    const X::Entity thrower = AddPlayer(0, 100.0f);
    const X::Entity victim = AddPlayer(1, 220.0f);
    int hits = 0;
    // A wrong damage adds 100 instead of 1, so the one counter checks both the number of hits and
    // the amount of each.
    Health(victim)
        .GetEvent(CHealth::ShurikenHit)
        .Subscribe([&](void*, const CHealth::DamageInfo& info) { hits += info.damage == 1 ? 1 : 100; });
    const X::Entity shuriken = Throw(thrower);
    EXPECT_EQ(space->GetComponent<CName>(shuriken).name, "Shuriken {thrown by P0}");
    EXPECT_EQ(Body(shuriken).velocity, glm::vec2(650.0f, 0.0f));
    int frames = 0;
    // At 650 units per second a frame covers about 21.7 units, so the gap of 120 takes some six
    // frames. The limit of 20 turns a miss into a failure instead of an endless loop.
    while (hits == 0 && frames < 20)
    {
        Frame();
        ++frames;
    }
    ASSERT_EQ(hits, 1) << "the shuriken never reached the second player";
    EXPECT_EQ(Health(victim).health, 5);
    EXPECT_EQ(Health(thrower).health, 6);
    // The hit marks the shuriken and leaves the entity in place; the next frame destroys it.
    EXPECT_TRUE(FlyOf(shuriken).removed);
    ASSERT_TRUE(Alive(shuriken)) << "still shown for one more frame";
    Frame();
    EXPECT_FALSE(Alive(shuriken));
    EXPECT_TRUE(manager->shurikenManager.stateMachines.empty());
    // The extra frame on show must not count as a second hit.
    EXPECT_EQ(hits, 1);
}

TEST_F(Shurikens, TeamMatesLetItPassThenItSticksAndFadesOverFourSeconds)
{
    const X::Entity thrower = AddPlayer(0, 100.0f);
    const X::Entity mate = AddPlayer(1, 220.0f);
    // The players start on different teams, so sharing one has to be set up by hand.
    Player(mate).team = Player(thrower).team;
    const X::Entity shuriken = Throw(thrower);
    auto& machine = manager->shurikenManager.stateMachines.at(shuriken).machine;
    int frames = 0;
    while (!machine.IsIn<ShurikenState::Stuck>() && frames < 40)
    {
        Frame();
        ++frames;
    }
    ASSERT_TRUE(machine.IsIn<ShurikenState::Stuck>()) << "never reached the wall";
    EXPECT_EQ(Health(mate).health, 6);
    EXPECT_GT(Position(shuriken).x, 460.0f) << "stuck in the wall";
    EXPECT_LT(Position(shuriken).x, 496.0f);
    // Without a body and a collider the stuck shuriken can hit nobody while it fades, and the
    // cleared thrower keeps it from referring to a player that may be gone.
    EXPECT_FALSE(space->HasComponent<CPhysics>(shuriken));
    EXPECT_FALSE(space->HasComponent<AABBCollider>(shuriken));
    EXPECT_TRUE(space->GetComponent<CShuriken>(shuriken).thrower.entity.IsNull());
    EXPECT_EQ(space->GetComponent<CAnimation>(shuriken).startFrame, 4) << "sparks";

    // 1 - 0.25 t: after two seconds of updates it is drawn at a half.
    Frames(65);
    EXPECT_NEAR(space->GetComponent<CUniformsForward>(shuriken).colour.a, 0.5f, 1e-5f);
    Frames(64);
    EXPECT_TRUE(Alive(shuriken)) << "the update that finds exactly 4 s still shows it";
    Frames(3);
    EXPECT_FALSE(Alive(shuriken));
}

// The shield turns the damage into 0 but does not silence the event, so listeners must expect a
// hit that costs nothing.
TEST_F(Shurikens, AShieldedVictimTakesNothingButTheEventFiresAndTheShurikenGoes)
{
    const X::Entity thrower = AddPlayer(0, 100.0f);
    const X::Entity victim = AddPlayer(1, 220.0f);
    Health(victim).shield = true;
    int events = 0;
    Health(victim)
        .GetEvent(CHealth::ShurikenHit)
        .Subscribe([&](void*, const CHealth::DamageInfo& info) { events += info.damage == 0 ? 1 : 100; });
    const X::Entity shuriken = Throw(thrower);
    // Eight frames are about 173 units of flight, well short of the wall, so it is the victim that
    // removes the shuriken.
    Frames(8);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(Health(victim).health, 6);
    EXPECT_FALSE(Alive(shuriken));
}

TEST_F(Shurikens, AnySlashBoxRemovesItWithoutDamage)
{
    const X::Entity thrower = AddPlayer(0, 100.0f);
    const X::Entity slasher = AddPlayer(1, 220.0f);
    Player(slasher).team = Player(thrower).team; // only the slash box can stop it
    // Switched on by hand, so the box is live for the whole flight with no slash to time.
    space->GetComponent<CColliderCollection>(slasher).Find("Slash HurtBox")->SetEnabled(true);
    const X::Entity shuriken = Throw(thrower);
    // Twelve frames carry it at most 260 units, which is past the slasher but not to the wall.
    Frames(12);
    EXPECT_FALSE(Alive(shuriken));
    EXPECT_EQ(Health(slasher).health, 6);
}

TEST_F(Shurikens, AFlyingSwordRemovesItAStuckOneLetsItPass)
{
    const X::Entity thrower = AddPlayer(0, 100.0f);
    const X::Entity other = AddPlayer(1, 300.0f);
    manager->swordManager.SpawnSword({space.get(), other});
    X::Entity sword = X::NullEntity;
    X::Internal::Query<CSword>::ForEach(*space, [&](X::Entity e, CSword&) { sword = e; });
    OBBCollider& blade = space->GetComponent<OBBCollider>(sword);
    const Physics::CollisionInfo touch(space.get(), sword, &blade, ContactInfo());

    const X::Entity passing = Throw(thrower);
    // The handler goes by the sword's thrower number, not by its machine: this sword is still in
    // its flying state, yet -1 is enough to let the shuriken pass.
    space->GetComponent<CSword>(sword).throwerId = -1; // as when stuck
    ShurikenState::Fly::OnTriggerHit(&FlyOf(passing), touch);
    EXPECT_FALSE(FlyOf(passing).removed);

    space->GetComponent<CSword>(sword).throwerId = 1;
    ShurikenState::Fly::OnTriggerHit(&FlyOf(passing), touch);
    EXPECT_TRUE(FlyOf(passing).removed);
}

TEST_F(Shurikens, AHitKnocksTheVictimAlongTheFlightBy15000TimesTheLastStep)
{
    const X::Entity thrower = AddPlayer(0, 100.0f);
    const X::Entity victim = AddPlayer(1, 400.0f);
    Player(thrower).facing = -1;
    const X::Entity shuriken = Throw(thrower);
    // The knock-back is scaled by the step of the latest particle update, so this has to run
    // before the event is raised.
    manager->particleEffects.Update(0.02f);
    Body(victim).velocity = {10.0f, 7.0f};
    ShurikenHitEvent.Invoke({space.get(), shuriken}, {space.get(), victim});
    // 15000 * 0.02 is 300 to the left, added to the 10 the victim already had, giving -290. The
    // vertical speed is left alone.
    EXPECT_FLOAT_EQ(Body(victim).velocity.x, 10.0f - 15000.0f * 0.02f);
    EXPECT_EQ(Body(victim).velocity.y, 7.0f);
}

class Swords : public Fixture
{
  protected:
    // Several swords may be in the air at once, so the newest is taken to be the one with the
    // highest index. That holds while no sword has been destroyed before the throw, because a
    // freed index is handed out again.
    X::Entity Throw(X::Entity thrower)
    {
        const size_t before = manager->swordManager.stateMachines.size();
        manager->swordManager.SpawnSword({space.get(), thrower});
        EXPECT_EQ(manager->swordManager.stateMachines.size(), before + 1);
        X::Entity newest = X::NullEntity;
        X::Internal::Query<CSword>::ForEach(*space,
                                            [&](X::Entity e, CSword&)
                                            {
                                                if (newest.IsNull() || e.index > newest.index)
                                                    newest = e;
                                            });
        return newest;
    }
    FiniteStateMachine& MachineOf(X::Entity sword) { return manager->swordManager.stateMachines.at(sword).machine; }
    CSword& Sword(X::Entity sword) { return space->GetComponent<CSword>(sword); }
};

TEST_F(Swords, AThrowLeavesAt650SpinningBackwardsTwiceAsFastWithTheBoomerang)
{
    const X::Entity thrower = AddPlayer(3, 100.0f);
    // No frame runs between the throws, so the three swords cannot meet each other or the thrower.
    struct Row
    {
        int32_t facing;
        bool boomerang;
        float speed;
    };
    for (const Row& row : {Row{1, false, 650.0f}, Row{-1, false, -650.0f}, Row{1, true, 1300.0f}})
    {
        Player(thrower).facing = row.facing;
        // The manager's switch is copied onto the sword at the throw.
        manager->swordManager.boomerang = row.boomerang;
        const X::Entity sword = Throw(thrower);
        EXPECT_EQ(Body(sword).velocity, glm::vec2(row.speed, 0.0f));
        // The spin is opposite in sign to the facing: thrown right it is -900 degrees, about -15.7
        // radians, per second.
        EXPECT_FLOAT_EQ(Body(sword).angularVelocity, -900.0f * row.facing * CPhysics::kDegreesToRadians);
        EXPECT_EQ(Sword(sword).throwerId, 3);
        EXPECT_EQ(Sword(sword).boomerang, row.boomerang);
        EXPECT_EQ(space->GetComponent<CUniformsForward>(sword).flipX, row.facing == -1);
        EXPECT_EQ(space->GetComponent<CName>(sword).name, "Sword {thrown by P3}");
    }
}

TEST_F(Swords, ThrowingFromThePlayerPassMakesTheSwordThereAndHidesTheHeldOne)
{
    const X::Entity thrower = AddPlayer(0, 100.0f);
    Frames(2);
    Player(thrower).Input(PlayerAction::ThrowSword) = {true, true, false};
    Frame(); // the walk over the players makes the sword: it carries no player component
    ASSERT_EQ(manager->swordManager.stateMachines.size(), 1u);
    EXPECT_FALSE(Player(thrower).hasSword);
    // The held sword is drawn by the player's first child, which is hidden and not destroyed.
    const X::Entity overlay = space->GetComponent<CHierarchy>(thrower).GetChild(0);
    EXPECT_FALSE(space->GetComponent<CRender>(overlay).visible);
}

TEST_F(Swords, ItKillsAnotherTeamForSixFliesOnAndSticksInTheWallLyingFlat)
{
    const X::Entity thrower = AddPlayer(0, 100.0f);
    const X::Entity victim = AddPlayer(1, 220.0f);
    int kills = 0;
    // Neither a player's number nor the -1 of a sword without an owner, so an event that did not
    // fire cannot pass for either.
    int32_t killer = -2;
    const auto token = PlayerKilledEvent.Subscribe(
        [&](void*, X::EntityRef, X::EntityRef, int32_t number)
        {
            ++kills;
            killer = number;
        });
    const X::Entity sword = Throw(thrower);
    int frames = 0;
    while (!MachineOf(sword).IsIn<SwordState::Stuck>() && frames < 40)
    {
        Frame();
        ++frames;
    }
    // The event is program-wide and the listener refers to this test's locals, so it has to be
    // gone before they are.
    PlayerKilledEvent.Unsubscribe(token);
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(killer, 0);
    ASSERT_TRUE(MachineOf(sword).IsIn<SwordState::Stuck>());
    EXPECT_EQ(Health(thrower).health, 6) << "its own thrower is never hurt";
    // The wall faces left, so the sword lies flat: 270 degrees.
    EXPECT_NEAR(space->GetComponent<CTransform>(sword).GetRotation(), 270.0f * 0.017453292f, 1e-4f);
    // Unlike a stuck shuriken, a stuck sword keeps its body, brought to rest.
    EXPECT_EQ(Body(sword).velocity, glm::vec2(0.0f));
    EXPECT_EQ(Sword(sword).throwerId, -1);
    // Sticking clears the thrower's number but keeps the team.
    EXPECT_EQ(Sword(sword).throwerTeam, 0);
}

TEST_F(Swords, PickUpIsArmedAfterHalfASecondForOnePlayerWithoutASword)
{
    const X::Entity thrower = AddPlayer(0, 100.0f);
    const X::Entity second = AddPlayer(1, 150.0f);
    const X::Entity holder = AddPlayer(2, 200.0f);
    const X::Entity dead = AddPlayer(3, 250.0f);
    const X::Entity sword = Throw(thrower);
    SwordState::Fly& fly = MachineOf(sword).Get<SwordState::Fly>();
    // Stands in for the physics: the flag and a contact with an upward normal are what the next
    // update needs to stick the sword in a floor.
    fly.hitWall = true;
    fly.lastCollision = ContactInfo(true, {0.0f, 1.0f}, {0.0f, -1.0f}, 1.0f);
    manager->swordManager.Update(kDt);
    ASSERT_TRUE(MachineOf(sword).IsIn<SwordState::Stuck>());
    EXPECT_NEAR(space->GetComponent<CTransform>(sword).GetRotation(), 21.0f * 0.017453292f, 1e-5f) << "a floor";
    SwordState::Stuck& stuck = MachineOf(sword).Get<SwordState::Stuck>();
    // The throw went through the manager and not the player, so nobody has lost a sword yet. The
    // second of the four is left holding nothing too, while the holder keeps its own.
    Player(thrower).hasSword = false;
    Player(second).hasSword = false;
    Player(dead).hasSword = false;
    Player(dead).isDead = true;
    OBBCollider& blade = space->GetComponent<OBBCollider>(sword);
    const auto touch = [&](X::Entity by)
    { SwordState::Stuck::OnAnyHit(&stuck, Physics::CollisionInfo(space.get(), by, &blade, ContactInfo())); };

    touch(thrower);
    EXPECT_FALSE(Player(thrower).hasSword) << "not yet armed";
    // Sixteen updates of 1/30 s make 0.533 s, just past the half second.
    for (int i = 0; i < 16; ++i)
        manager->swordManager.Update(kDt);
    EXPECT_TRUE(stuck.pickUpArmed);
    touch(holder);
    touch(dead);
    // A refused touch must not use up the pick-up, or the next player could not take the sword.
    EXPECT_TRUE(stuck.pickUpArmed) << "neither a holder nor a dead player takes it";
    EXPECT_FALSE(Player(dead).hasSword);
    // Both touches come before any update. The first hands over the sword at once and disarms the
    // pick-up, so the second finds nothing to take.
    touch(thrower);
    touch(second);
    EXPECT_TRUE(Player(thrower).hasSword);
    EXPECT_FALSE(Player(second).hasSword) << "only one pick-up per step";

    // The player has the sword already, but the event and the removal wait for the next frame, so
    // listening from here is early enough.
    int pickUps = 0;
    const auto token = SwordPickedUpEvent.Subscribe([&](void*, X::EntityRef player, X::EntityRef taken)
                                                    { pickUps += player.entity == thrower && taken.entity == sword; });
    Frame();
    SwordPickedUpEvent.Unsubscribe(token);
    EXPECT_EQ(pickUps, 1);
    EXPECT_FALSE(space->IsValid(sword));
    EXPECT_TRUE(manager->swordManager.stateMachines.empty());
}

TEST_F(Swords, RemovingASwordAlreadyGoneDestroysNothing)
{
    const X::Entity thrower = AddPlayer(0, 100.0f);
    const X::Entity sword = Throw(thrower);
    const X::EntityRef stale{space.get(), sword};
    manager->swordManager.RemoveSword({space.get(), thrower}, stale);
    space->DestroyPendingEntities();
    ASSERT_FALSE(space->IsValid(sword));
    const X::Entity reused = space->CreateEntity();
    // The case rests on the new entity getting the old index; without that, the last check would
    // prove nothing.
    ASSERT_EQ(reused.index, sword.index);
    // The stale reference now has the index of a live entity, so a removal that looked at the
    // index alone would destroy the wrong one.
    manager->swordManager.RemoveSword({space.get(), thrower}, stale);
    space->DestroyPendingEntities();
    EXPECT_TRUE(space->IsValid(reused));
}

TEST_F(Swords, TwoSwordsMeetingSwapOwnersHangOneUpdateAndFallAwayNoFasterThan650)
{
    const X::Entity left = AddPlayer(0, 100.0f);
    const X::Entity right = AddPlayer(1, 330.0f);
    Player(right).facing = -1;
    const X::Entity fromLeft = Throw(left);
    const X::Entity fromRight = Throw(right);
    // The two blades touch: each hears the other, with its own normal.
    const auto clash = [&](X::Entity hearing, X::Entity other, glm::vec2 normal)
    {
        SwordState::Fly::OnTriggerHit(&MachineOf(hearing).Get<SwordState::Fly>(),
                                      Physics::CollisionInfo(space.get(), other,
                                                             &space->GetComponent<OBBCollider>(other),
                                                             ContactInfo(true, normal, -normal, 1.0f)));
    };
    manager->swordManager.Update(kDt); // a flight update: the last velocity is kept
    // Both sides are told before the next update. The owners change in the update, so one between
    // these calls would let the second sword read an owner already swapped.
    clash(fromLeft, fromRight, {-1.0f, 0.0f});
    clash(fromRight, fromLeft, {1.0f, 0.0f});
    // A fixed seed makes the random share of the climb the same on each run.
    std::srand(11);
    manager->swordManager.Update(kDt);
    ASSERT_TRUE(MachineOf(fromLeft).IsIn<SwordState::Ricochet>());
    ASSERT_TRUE(MachineOf(fromRight).IsIn<SwordState::Ricochet>());
    EXPECT_EQ(Sword(fromLeft).throwerId, 1);
    EXPECT_EQ(Sword(fromRight).throwerId, 0);
    EXPECT_EQ(Sword(fromLeft).throwerTeam, 1);
    // The body stands still while the rebound waits in the state, to be given back when the sword
    // starts to fall.
    EXPECT_EQ(Body(fromLeft).velocity, glm::vec2(0.0f)) << "hangs";
    const glm::vec2 rebound = MachineOf(fromLeft).Get<SwordState::Ricochet>().velocity;
    EXPECT_LE(glm::length(rebound), 650.0f + 1e-3f);
    EXPECT_LT(rebound.x, 0.0f) << "turned back";
    EXPECT_GT(rebound.y, 0.0f) << "thrown up";

    manager->swordManager.Update(kDt); // the hanging update
    EXPECT_TRUE(MachineOf(fromLeft).IsIn<SwordState::Ricochet>());
    // The second update after the clash ends the hang. The sword is flying again, and its gravity
    // component tells a falling sword from a freshly thrown one.
    manager->swordManager.Update(kDt);
    EXPECT_TRUE(MachineOf(fromLeft).IsIn<SwordState::Fly>());
    EXPECT_TRUE(space->HasComponent<CGravity>(fromLeft));
    // Falling, it drags: the velocity shrinks by 2 dt each update.
    const glm::vec2 before = Body(fromLeft).velocity;
    manager->swordManager.Update(kDt);
    // At 1/30 s the factor is 0.933, so -300 would become -280. The horizontal part is compared
    // because gravity does not act on it.
    EXPECT_NEAR(Body(fromLeft).velocity.x, before.x * (1.0f - 2.0f * kDt), 1e-3f);
}

TEST_F(Swords, AnySlashTakesAFlyingSwordButNotAFallingOne)
{
    const X::Entity thrower = AddPlayer(0, 100.0f);
    const X::Entity slasher = AddPlayer(1, 300.0f);
    Player(slasher).facing = -1;
    const X::Entity sword = Throw(thrower);
    SwordState::Fly& fly = MachineOf(sword).Get<SwordState::Fly>();
    Collider& slash = *space->GetComponent<CColliderCollection>(slasher).Find("Slash HurtBox");
    const Physics::CollisionInfo touch(space.get(), slasher, &slash,
                                       ContactInfo(true, {1.0f, 0.0f}, {-1.0f, 0.0f}, 2.0f));

    // The same touch is delivered twice, with and without gravity, so gravity alone decides
    // whether the slash takes the sword.
    space->AddComponent<CGravity>(sword);
    SwordState::Fly::OnTriggerHit(&fly, touch);
    EXPECT_FALSE(fly.ricochet);
    space->RemoveComponent<CGravity>(sword);
    SwordState::Fly::OnTriggerHit(&fly, touch);
    ASSERT_TRUE(fly.ricochet);
    EXPECT_EQ(fly.newOwnerId, 1);
    ASSERT_TRUE(fly.lastCollision);
    // The contact's own first normal was (1, 0). The slasher's facing replaces it, so the sword is
    // sent where the slasher looks, while the depth of the contact is kept.
    EXPECT_EQ(fly.lastCollision->GetNormal(), glm::vec2(-1.0f, 0.0f)) << "the slasher's facing";
    EXPECT_EQ(fly.lastCollision->GetPenetration(), 2.0f);
}

TEST_F(Swords, ABoomerangThrownAt1300TurnsAndSettlesAtMinus650)
{
    const X::Entity thrower = AddPlayer(0, 100.0f, 0, 250.0f);
    manager->swordManager.boomerang = true;
    const X::Entity sword = Throw(thrower);
    // The physics is not stepped, so the sword stays in place and no wall ends its flight. In 1.6
    // s its velocity has to fall by 1950, from 1300 to -650, and then hold there.
    for (int i = 0; i < 48; ++i)
        manager->swordManager.Update(kDt);
    EXPECT_FLOAT_EQ(Body(sword).velocity.x, -650.0f);
    EXPECT_EQ(Body(sword).velocity.y, 0.0f);
}
} // namespace
