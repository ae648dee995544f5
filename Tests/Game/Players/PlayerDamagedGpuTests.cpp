// The damaged state: the hit applied at the first update, the 0.2 s stun and
// the 1.0 s protection, each player's stun on its own timers, a second hit on
// a player frozen in the state, and nothing left queued after its machine.
#include "Game/Players/PlayerDamagedState.h"
#include "Game/Players/PlayerEvents.h"
#include "Game/Players/PlayerMovementStates.h"
#include "Game/Players/PlayerStateFixture.h"

#include <gtest/gtest.h>

using namespace PlayerState;
using namespace PlayerStateTest;

namespace
{
class PlayerDamagedTest : public Fixture
{
  protected:
    // As the damage handler does: the transition first, then the knock-back.
    void Hit(X::Entity p, int32_t direction, float speed)
    {
        Machine(p).ChangeState<Damaged>();
        State<Damaged>(p).knockDirection = direction;
        State<Damaged>(p).knockSpeed = speed;
    }
    int UpdatesToIdle(X::Entity p)
    {
        int updates = 0;
        while (IsIn<Damaged>(p) && updates < 64)
        {
            machines.at(p).Update(kDt);
            ++updates;
        }
        return updates;
    }
};

TEST_F(PlayerDamagedTest, TheFirstUpdateAppliesTheHitAndTheStepClampsIt)
{
    struct Case
    {
        int32_t direction;
        float speed;
        float added;
        float clamped;
    };
    for (const Case& c : {Case{1, 100.0f, 36100.0f, 1000.0f}, Case{-1, 585.0f, -35415.0f, -1000.0f},
                          Case{0, 585.0f, 585.0f, 585.0f}})
    {
        SCOPED_TRACE(c.direction);
        machines.clear();
        ClearQueues();
        space = std::make_unique<X::Space>();
        const X::Entity p = MakePlayer(1);
        Hit(p, c.direction, c.speed);
        EXPECT_FALSE(Player(p).isDamaged); // not before the first update
        machines.at(p).Update(kDt);
        EXPECT_TRUE(IsIn<Damaged>(p));
        EXPECT_TRUE(Player(p).isDamaged);
        EXPECT_TRUE(Health(p).invulnerable);
        EXPECT_FLOAT_EQ(Body(p).GetVelocity().x, c.added);
        EXPECT_NE(Delegate::GetCountdownQueue("PlayerStateMachine_PostUpdate").Find(Player(p).protectionTimerId),
                  nullptr);
        StepPhysics();
        EXPECT_FLOAT_EQ(Body(p).GetVelocity().x, c.clamped);
    }
}

TEST_F(PlayerDamagedTest, TheStunLastsPointTwoSecondsAndTheProtectionOneSecondOnce)
{
    const X::Entity p = MakePlayer(1);
    int ended = 0;
    const auto token = ProtectionEndedEvent.Subscribe([&](void*, X::EntityRef) { ++ended; });
    Hit(p, 1, 0.0f);
    // 0.2 s is 6.4 steps: Idle at the seventh update.
    int frame = 0;
    while (IsIn<Damaged>(p) && frame < 64)
    {
        Frame();
        ++frame;
    }
    EXPECT_EQ(frame, 7);
    EXPECT_FALSE(Player(p).isDamaged);
    // The protection ends 1.0 s (32 steps) after the hit, whatever the state.
    Frames(31 - frame);
    EXPECT_TRUE(Health(p).invulnerable);
    EXPECT_EQ(ended, 0);
    Frame();
    EXPECT_FALSE(Health(p).invulnerable);
    Frames(40);
    ProtectionEndedEvent.Unsubscribe(token);
    EXPECT_EQ(ended, 1);
}

TEST_F(PlayerDamagedTest, TwoDamagedPlayersAreEachStunnedTheFullTime)
{
    const X::Entity a = MakePlayer(1);
    const X::Entity b = MakePlayer(2, {100.0f, 0.0f});
    Hit(a, 1, 0.0f);
    Hit(b, -1, 0.0f);
    int frame = 0;
    while ((IsIn<Damaged>(a) || IsIn<Damaged>(b)) && frame < 64)
    {
        Frame();
        ++frame;
        EXPECT_EQ(IsIn<Damaged>(a), IsIn<Damaged>(b)) << frame;
    }
    EXPECT_EQ(frame, 7);
    // Every later hit gets the full stun too.
    Health(a).invulnerable = false;
    Hit(a, 1, 0.0f);
    EXPECT_EQ(UpdatesToIdle(a), 7);
}

TEST_F(PlayerDamagedTest, APlayerFrozenInDamagedIsHitAfreshOnceItsProtectionEnds)
{
    const X::Entity frozen = MakePlayer(1);
    Hit(frozen, 1, 0.0f);
    machines.at(frozen).Update(kDt); // the hit; then its device goes
    const uint64_t firstProtection = Player(frozen).protectionTimerId;
    Body(frozen).SetVelocity({0.0f, 0.0f});
    for (int i = 0; i < 32; ++i)
        Delegate::UpdateCountdownGroup("PlayerStateMachine_PostUpdate");
    EXPECT_FALSE(Health(frozen).invulnerable);
    // Hit again while still in Damaged: the old timers go, the new hit applies.
    Hit(frozen, -1, 0.0f);
    EXPECT_TRUE(IsIn<Damaged>(frozen));
    EXPECT_EQ(State<Damaged>(frozen).stunQueue.Size(), 1u); // only the new hit
    machines.at(frozen).Update(kDt);
    EXPECT_FLOAT_EQ(Body(frozen).GetVelocity().x, -36000.0f);
    EXPECT_TRUE(Health(frozen).invulnerable);
    EXPECT_NE(Player(frozen).protectionTimerId, firstProtection);
    EXPECT_EQ(UpdatesToIdle(frozen), 6);
}

TEST_F(PlayerDamagedTest, NoEntryOutlivesTheMachine)
{
    const X::Entity p = MakePlayer(1);
    Hit(p, 1, 0.0f);
    machines.at(p).Update(kDt);
    const uint64_t protection = Player(p).protectionTimerId;
    Delegate::CountdownQueue& queue = Delegate::GetCountdownQueue("PlayerStateMachine_PostUpdate");
    ASSERT_NE(queue.Find(protection), nullptr);
    machines.erase(p);
    EXPECT_EQ(queue.Find(protection), nullptr);
    EXPECT_EQ(queue.Size(), 0u);
    EXPECT_EQ(Delegate::GetCountdownQueue("PlayerDamaged_Update").Size(), 0u);
    EXPECT_FALSE(Player(p).isDamaged);
}
} // namespace
