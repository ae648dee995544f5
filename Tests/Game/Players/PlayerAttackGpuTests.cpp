// The attack states frame by frame at 1/32 s: the slash's lunge, box and
// re-arm; the dive's entry, impact, shock and ground time; the shuriken
// volley's releases and cool-down. Queue entries pushed during a queue run are
// ticked in that same run, so a re-arm started by an ending attack has one
// tick behind it already.
#include "Game/Players/CParticlePhysics.h"
#include "Game/Players/PlayerDamagedState.h"
#include "Game/Players/PlayerEvents.h"
#include "Game/Players/PlayerLifecycleSystem.h"
#include "Game/Players/PlayerMeleeStates.h"
#include "Game/Players/PlayerMovementStates.h"
#include "Game/Players/PlayerStateEvents.h"
#include "Game/Players/PlayerStateFixture.h"
#include "Game/Players/PlayerThrowStates.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace PlayerState;
using namespace PlayerStateTest;
using A = PlayerAction;

namespace
{
class PlayerAttackTest : public Fixture
{
  protected:
    // Gives each table row its own world. Destroying a machine runs the current state's Exit,
    // which may touch components and start a re-arm countdown, so machines go first, then the
    // queues, then the old space.
    X::Entity Fresh(int32_t number = 1)
    {
        machines.clear();
        ClearQueues();
        space = std::make_unique<X::Space>();
        return MakePlayer(number);
    }
    // Walks the player off a ledge into Air, no jump.
    void IntoAir(X::Entity p)
    {
        // The first update leaves Idle for the run; losing the ground then makes the second one go
        // to Air. Velocity is zeroed last so that callers start from a standstill. A failed
        // assertion in here returns from this helper, not from the calling test.
        Hold(p, {A::MoveRight});
        machines.at(p).Update(kDt);
        Body(p).SetGrounded(false);
        machines.at(p).Update(kDt);
        ASSERT_TRUE(IsIn<Air>(p));
        Body(p).SetVelocity({0.0f, 0.0f});
    }
    bool SlashBoxOn(X::Entity p) { return NamedBox(p, "Slash HurtBox").IsEnabled(); }
    bool DownBoxOn(X::Entity p) { return NamedBox(p, "Down Attack HurtBox").IsEnabled(); }
};

TEST_F(PlayerAttackTest, TheSlashLungesByWhereItStartedTimesTheFacing)
{
    struct Case
    {
        const char* name;
        int start; // 0 idle, 1 run, 2 air
        int32_t facing;
        float lunge;
    };
    for (const Case& c : {Case{"standing", 0, 1, 300.0f}, Case{"standing, facing left", 0, -1, -300.0f},
                          Case{"running", 1, 1, 90.0f}, Case{"in the air", 2, 1, 81.0f},
                          Case{"in the air, facing left", 2, -1, -81.0f}})
    {
        SCOPED_TRACE(c.name);
        const X::Entity p = Fresh();
        if (c.start == 1)
        {
            Hold(p, {A::MoveRight});
            machines.at(p).Update(kDt);
        }
        if (c.start == 2)
            IntoAir(p);
        // Clears what running or falling left behind, so the x speed read below is the lunge
        // alone.
        Body(p).SetVelocity({0.0f, 0.0f});
        Player(p).facing = c.facing;
        Hold(p, {}, {A::Attack});
        machines.at(p).Update(kDt);
        ASSERT_TRUE(IsIn<AttackSlash>(p));
        EXPECT_FLOAT_EQ(Body(p).GetVelocity().x, c.lunge);
        // A slash begun while running returns to Idle, not to the run; a slash from the air
        // returns to Air.
        EXPECT_EQ(State<AttackSlash>(p).returnState, c.start == 2 ? std::type_index(typeid(Air)) : typeid(Idle));
    }
}

TEST_F(PlayerAttackTest, TheSlashBoxIsOnForItsCountdownAndAttacksComeBackAfterTheRearm)
{
    const X::Entity p = Fresh();
    Hold(p, {}, {A::Attack});
    Frame(); // frame 1: the slash starts; its countdown has 1/32 s behind it
    Hold(p, {});
    int frame = 1;
    // 0.18 s is the sixth tick.
    for (; frame < 6; ++frame)
    {
        EXPECT_TRUE(SlashBoxOn(p)) << frame;
        EXPECT_TRUE(IsIn<AttackSlash>(p)) << frame;
        Frame();
    }
    EXPECT_FALSE(SlashBoxOn(p));
    EXPECT_FALSE(Player(p).isAttacking);
    EXPECT_TRUE(IsIn<Idle>(p));
    EXPECT_EQ(Player(p).slashTimerId, 0u);
    // The 0.15 s re-arm, ticked once in the run that started it, is done at
    // the fourth tick after (frame 10, 0.3125 s after the start).
    for (; frame < 9; ++frame)
    {
        EXPECT_FALSE(Player(p).canAttack) << frame;
        Frame();
    }
    EXPECT_FALSE(Player(p).canAttack);
    Hold(p, {}, {A::Attack});
    // The state machine updates before the countdown queue within a frame, so this press still
    // finds canAttack false. It stays in place for the next frame, which accepts it.
    Frame(); // frame 10: the press is still refused, the re-arm lands at its end
    EXPECT_TRUE(IsIn<Idle>(p));
    EXPECT_TRUE(Player(p).canAttack);
    Frame();
    EXPECT_TRUE(IsIn<AttackSlash>(p));
}

TEST_F(PlayerAttackTest, AHitMidSlashEndsItAtOnceAndStillRearms)
{
    const X::Entity p = Fresh();
    Hold(p, {}, {A::Attack});
    Frame();
    Hold(p, {});
    Frame();
    ASSERT_TRUE(SlashBoxOn(p));
    // Copied before the state change, because the player's field goes back to 0 when the slash
    // ends and the countdown could not be looked up any more.
    const uint64_t slashId = Player(p).slashTimerId;
    Machine(p).ChangeState<Damaged>();
    EXPECT_FALSE(SlashBoxOn(p));
    EXPECT_FALSE(Player(p).isAttacking);
    EXPECT_EQ(Delegate::GetCountdownQueue("PlayerManager_PostUpdate").Find(slashId), nullptr);
    // 0.15 s later (five ticks, the first at the end of this frame's pass).
    for (int i = 0; i < 4; ++i)
    {
        Delegate::GetCountdownQueue("PlayerManager_PostUpdate").Update(kDt);
        EXPECT_FALSE(Player(p).canAttack) << i;
    }
    Delegate::GetCountdownQueue("PlayerManager_PostUpdate").Update(kDt);
    EXPECT_TRUE(Player(p).canAttack);
}

TEST_F(PlayerAttackTest, TheDiveEntersStraightDownAtAFixedSpeed)
{
    for (const bool flipped : {false, true})
    {
        SCOPED_TRACE(flipped ? "flipped" : "upright");
        const X::Entity p = Fresh();
        Player(p).gravityFlipped = flipped;
        // A scaled dive would reach 443.625 * 1.5 = 665.4375, well away from the value expected
        // below.
        Player(p).speedFactor = 1.5f; // not scaled
        IntoAir(p);
        // Both components must be overwritten: the sideways 120 is dropped and the upward 30 does
        // not slow the dive.
        Body(p).SetVelocity({120.0f, 30.0f});
        Hold(p, {flipped ? A::CrouchInv : A::Crouch}, {A::Attack});
        machines.at(p).Update(kDt);
        ASSERT_TRUE(IsIn<AttackDown>(p));
        EXPECT_EQ(Body(p).GetVelocity(), glm::vec2(0.0f, flipped ? 443.625f : -443.625f));
        EXPECT_TRUE(DownBoxOn(p));
        EXPECT_TRUE(Player(p).isAttacking);
        EXPECT_FALSE(Player(p).canAttack);
    }
}

TEST_F(PlayerAttackTest, TheDiveFinishesAPendingSlashAndRearmAtOnce)
{
    const X::Entity p = Fresh();
    IntoAir(p);
    Delegate::CountdownQueue& queue = Delegate::GetCountdownQueue("PlayerManager_PostUpdate");
    std::vector<std::string> ran;
    CPlayer& player = Player(p);
    player.isAttacking = true;
    // Five seconds is far longer than the single update below and the queue is never ticked here,
    // so the callbacks can run only if entering the dive finishes the countdowns early.
    player.slashTimerId = queue.Append(std::make_unique<Delegate::TimeCountDown>(5.0f),
                                       [&]
                                       {
                                           ran.push_back("slash");
                                           Player(p).isAttacking = false;
                                       });
    player.canAttack = false;
    player.attackCooldownTimerId = queue.Append(std::make_unique<Delegate::TimeCountDown>(5.0f),
                                                [&] { ran.push_back("re-arm"); });
    // With isAttacking set the attack choice is locked; the dive is not.
    Hold(p, {A::Crouch}, {A::Attack});
    machines.at(p).Update(kDt);
    ASSERT_TRUE(IsIn<AttackDown>(p));
    // The slash has to finish before the re-arm. The empty queue afterwards shows that both
    // entries were taken out and that entering the dive starts no countdown of its own.
    EXPECT_EQ(ran, (std::vector<std::string>{"slash", "re-arm"}));
    EXPECT_EQ(queue.Size(), 0u);
}

TEST_F(PlayerAttackTest, TheImpactShocksNearPlayersAndParticlesTowardPlusXAndPlusY)
{
    const X::Entity p = Fresh();
    struct Other
    {
        const char* name;
        glm::vec2 position;
        bool grounded;
        bool teamMate;
        glm::vec2 push;
    };
    // Player pushes do not point away from the impact: the one 50 to the left is still pushed
    // toward plus x, that is, toward the diver. At that distance a grounded player gets 600
    // sideways and an airborne one 200. At 150 the shock no longer reaches, and the team-mate is
    // spared although it stands as close as the first.
    const Other others[] = {{"10 away", {10.0f, 0.0f}, true, false, {700.0f, 700.0f}},
                            {"50 away, grounded, on the left", {-50.0f, 0.0f}, true, false, {600.0f, 200.0f}},
                            {"50 away, airborne", {0.0f, 50.0f}, false, false, {200.0f, 200.0f}},
                            {"150 away", {150.0f, 0.0f}, true, false, {0.0f, 0.0f}},
                            {"a team-mate", {10.0f, 0.0f}, true, true, {0.0f, 0.0f}}};
    std::vector<X::Entity> entities;
    int32_t number = 2;
    for (const Other& o : others)
    {
        const X::Entity e = MakePlayer(number++, o.position, o.grounded);
        if (o.teamMate)
            Player(e).team = Player(p).team;
        entities.push_back(e);
    }
    const auto particle = [&](glm::vec2 position)
    {
        const X::Entity e = space->CreateEntity();
        space->AddComponent<CTransform>(e, position, glm::vec2(2.0f));
        space->AddComponent<CParticlePhysics>(e);
        return e;
    };
    const X::Entity right = particle({20.0f, 0.0f});
    const X::Entity left = particle({-50.0f, 0.0f});
    const X::Entity far = particle({0.0f, 150.0f});

    IntoAir(p);
    Hold(p, {A::Crouch}, {A::Attack});
    machines.at(p).Update(kDt);
    ASSERT_TRUE(IsIn<AttackDown>(p));
    int impacts = 0;
    const auto token = DownAttackImpactEvent.Subscribe([&](void*, X::EntityRef) { ++impacts; });
    // Still falling: no impact.
    Player(p).lastVelocity = Body(p).GetVelocity();
    Hold(p, {});
    machines.at(p).Update(kDt);
    EXPECT_FALSE(State<AttackDown>(p).landed);
    // Stopped on the ground after moving down: the impact.
    Body(p).SetVelocity({40.0f, 0.0f});
    machines.at(p).Update(kDt);
    // The event outlives this test and the listener holds a reference to a local counter, so it
    // must be removed before the scope ends.
    DownAttackImpactEvent.Unsubscribe(token);
    EXPECT_TRUE(State<AttackDown>(p).landed);
    EXPECT_EQ(impacts, 1);
    EXPECT_FALSE(Player(p).isAttacking);
    // One step of braking takes off about 210.9, more than the 40 there was, so the speed stops at
    // zero instead of turning negative.
    EXPECT_FLOAT_EQ(Body(p).GetVelocity().x, 0.0f); // 40 less 6750/32
    for (size_t i = 0; i < entities.size(); ++i)
        EXPECT_EQ(Body(entities[i]).GetVelocity(), others[i].push) << others[i].name;
    // Particles, unlike players, are pushed sideways according to their side, 300 to the right and
    // -300 to the left, with the same upward 700.
    EXPECT_EQ(space->GetComponent<CParticlePhysics>(right).velocity, glm::vec2(300.0f, 700.0f));
    EXPECT_EQ(space->GetComponent<CParticlePhysics>(left).velocity, glm::vec2(-300.0f, 700.0f));
    EXPECT_EQ(space->GetComponent<CParticlePhysics>(far).velocity, glm::vec2(0.0f, 0.0f));
}

TEST_F(PlayerAttackTest, AfterTheImpactTheBoxGoesAtTheNextUpdateAndIdleFollowsTheGroundTime)
{
    struct Case
    {
        const char* name;
        bool kills;
        int updatesToIdle; // after the impact: the ground time in 1/32 s steps, plus the one that leaves
    };
    // 0.55 * 32 = 17.6 makes 18 steps and 0.275 * 32 = 8.8 makes 9; one more update leaves the
    // state, giving 19 and 10.
    for (const Case& c : {Case{"no kill: 0.55 s", false, 19}, Case{"a kill: 0.275 s", true, 10}})
    {
        SCOPED_TRACE(c.name);
        const X::Entity p = Fresh();
        IntoAir(p);
        Hold(p, {A::Crouch}, {A::Attack});
        machines.at(p).Update(kDt);
        Hold(p, {});
        // Sent after the dive has begun, as its kill listener belongs to that state, and before
        // the impact, so that the shorter ground time applies.
        if (c.kills)
            PlayerKilledEvent.Invoke(Player(p).self, X::EntityRef{space.get(), X::NullEntity}, 1);
        Player(p).lastVelocity = {0.0f, -443.625f};
        Body(p).SetVelocity({0.0f, 0.0f});
        machines.at(p).Update(kDt); // the impact
        EXPECT_EQ(Player(p).diveKilled, c.kills);
        EXPECT_TRUE(DownBoxOn(p));
        machines.at(p).Update(kDt);
        EXPECT_FALSE(DownBoxOn(p));
        // Starts at 1 for the update above that switched the box off. The cap of 40 ends the loop
        // if the state is never left.
        int updates = 1;
        while (IsIn<AttackDown>(p) && updates < 40)
        {
            machines.at(p).Update(kDt);
            ++updates;
        }
        EXPECT_EQ(updates, c.updatesToIdle);
        EXPECT_TRUE(IsIn<Idle>(p));
        // Cleared on the way out, otherwise the next dive would get the short ground time without
        // a kill.
        EXPECT_FALSE(Player(p).diveKilled);
    }
}

TEST_F(PlayerAttackTest, ADiveCutShortByAHitLeavesNoLethalBox)
{
    const X::Entity p = Fresh();
    IntoAir(p);
    Hold(p, {A::Crouch}, {A::Attack});
    machines.at(p).Update(kDt);
    ASSERT_TRUE(DownBoxOn(p));
    Machine(p).ChangeState<Damaged>();
    EXPECT_FALSE(DownBoxOn(p));
    // Its kill listener is gone with the state.
    const size_t listeners = PlayerKilledEvent.ListenerCount();
    Hold(p, {});
    machines.at(p).Update(kDt);
    EXPECT_EQ(PlayerKilledEvent.ListenerCount(), listeners);
}

TEST_F(PlayerAttackTest, AShurikenVolleyReleasesThreeTimesAndLocksAttacksUntilItsCooldown)
{
    const X::Entity p = Fresh();
    // Without the sword the same attack press throws shuriken instead of slashing.
    Player(p).hasSword = false;
    std::vector<int> releases;
    int frame = 0;
    const auto token = ShurikenThrowEvent.Subscribe([&](void*, X::EntityRef) { releases.push_back(frame); });
    Hold(p, {}, {A::Attack});
    // Uses the outer variable on purpose: the listener captured it by reference and records the
    // frame in which each release happens.
    for (frame = 1; frame <= 20; ++frame)
    {
        EXPECT_EQ(Player(p).canAttack, frame == 1) << frame;
        Frame();
        // Running in between does not stop the volley; presses are refused.
        Hold(p, frame % 2 ? std::initializer_list<A>{A::MoveRight} : std::initializer_list<A>{}, {A::Attack});
    }
    ShurikenThrowEvent.Unsubscribe(token);
    // 0.075, 0.15 and 0.225 s fall at the 3rd, 5th and 8th tick; the 0.4 s
    // cool-down after the third ends at the 20th (0.625 s).
    EXPECT_EQ(releases, (std::vector<int>{3, 5, 8}));
    EXPECT_TRUE(Player(p).canAttack);
    EXPECT_FALSE(Player(p).isAttacking);
    Frame();
    EXPECT_TRUE(IsIn<AttackShuriken>(p));
}

TEST_F(PlayerAttackTest, AHitDuringAVolleyDropsTheRemainingReleases)
{
    PlayerLifecycleSystem lifecycle;
    const X::Entity p = Fresh();
    const X::Entity attacker = MakePlayer(2, {30.0f, 0.0f});
    Player(p).hasSword = false;
    int releases = 0;
    const auto token = ShurikenThrowEvent.Subscribe([&](void*, X::EntityRef) { ++releases; });
    Hold(p, {}, {A::Attack});
    // Three frames reach the first release; the other two would come in frames 5 and 8.
    Frames(3);
    Hold(p, {});
    EXPECT_EQ(releases, 1);
    PlayerDamagedEvent.Invoke(Player(attacker).self, Player(p).self);
    // Runs on to frame 13, past both remaining releases but well before frame 20, where an
    // undisturbed volley would unlock attacks. So canAttack being true below shows that the hit
    // also cuts the cool-down short.
    Frames(10);
    ShurikenThrowEvent.Unsubscribe(token);
    EXPECT_EQ(releases, 1);
    EXPECT_TRUE(Player(p).canAttack);
    EXPECT_FALSE(Player(p).isAttacking);
}
} // namespace
