// The movement states' numbers, both constant sets at speed factors 1 and 1.5;
// the jetpack as a second press; the crouched hit box and its exact restore.
#include "Game/Players/FlipPlayerGravity.h"
#include "Game/Players/PlayerDamagedState.h"
#include "Game/Players/PlayerMovementStates.h"
#include "Game/Players/PlayerStateEvents.h"
#include "Game/Players/PlayerStateFixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace PlayerState;
using namespace PlayerStateTest;
using A = PlayerAction;

namespace
{
// Drives one player's state machine by hand, one fixed step per Update, and reads the resulting
// velocity, fuel and flags straight from its components. Tests set grounding, velocity and input
// themselves before an update, so each expected number follows from known values. Fresh comes
// first in every case and throws the previous player away.
class PlayerMovementTest : public Fixture
{
  protected:
    // A fresh player in Idle with the given constant set and speed factor.
    X::Entity Fresh(bool momentum, float sf)
    {
        // Machines go before the space that holds their players is replaced. Entities and
        // component references from an earlier call are no longer usable afterwards.
        machines.clear();
        ClearQueues();
        space = std::make_unique<X::Space>();
        const X::Entity p = MakePlayer(1);
        Player(p).momentum = momentum;
        Player(p).speedFactor = sf;
        return p;
    }
    void Update(X::Entity p) { machines.at(p).Update(kDt); }
    float Vx(X::Entity p) { return Body(p).GetVelocity().x; }
    float Vy(X::Entity p) { return Body(p).GetVelocity().y; }
};

// Each block sets a known velocity and fuel, then checks a single step, and where there is a top
// speed runs on until it is reached. The speed factor appears in an expected value just where the
// rule scales.
TEST_F(PlayerMovementTest, BothConstantSetsAtSpeedFactorsOneAndOneAndAHalf)
{
    struct Set
    {
        bool momentum;
        float friction, runTop, runAcceleration, runBraking, airTop, airBraking;
    };
    // The momentum row has 2.5 times the normal top speeds, with friction and running acceleration
    // divided by 3.5 and both brakings by 5.
    const Set sets[] = {{false, 6750.0f, 292.5f, 4500.0f, 6750.0f, 292.5f, 2700.0f},
                        {true, 1928.5714f, 731.25f, 1285.7142f, 1350.0f, 731.25f, 540.0f}};
    for (const Set& set : sets)
    {
        for (const float sf : {1.0f, 1.5f})
        {
            SCOPED_TRACE(std::string(set.momentum ? "momentum" : "normal") + " sf " + std::to_string(sf));
            // Standing friction is not scaled.
            X::Entity p = Fresh(set.momentum, sf);
            Body(p).SetVelocity({300.0f, 0.0f});
            Player(p).jetpackFuel = 10.0f;
            Update(p);
            // For the normal set this is 300 - 6750 / 32 = 89.0625, at either speed factor.
            EXPECT_FLOAT_EQ(Vx(p), 300.0f - set.friction * kDt);
            EXPECT_FLOAT_EQ(Player(p).jetpackFuel, 10.0f + 48.0f * kDt);

            // Running accelerates by a scaled step toward a scaled top speed.
            p = Fresh(set.momentum, sf);
            Player(p).jetpackFuel = 10.0f;
            Hold(p, {A::MoveRight});
            Update(p); // Idle -> Run
            Update(p);
            // The first update went into the change of state, so the speed is one step's worth:
            // 4500 / 32 = 140.625 for the normal set at factor 1.
            EXPECT_FLOAT_EQ(Vx(p), set.runAcceleration * sf * kDt);
            EXPECT_FLOAT_EQ(Player(p).jetpackFuel, 10.0f + 60.0f * kDt);
            // The slower momentum set needs 19 steps to reach its top, so the rest of the 200 show
            // that the speed stays there.
            for (int i = 0; i < 200; ++i)
                Update(p);
            EXPECT_FLOAT_EQ(Vx(p), set.runTop * sf);
            // Pressing against the motion brakes by an unscaled step first.
            Hold(p, {A::MoveLeft});
            Update(p);
            EXPECT_FLOAT_EQ(Vx(p), set.runTop * sf - set.runBraking * kDt);
            // Both directions: the one against the motion brakes.
            Hold(p, {A::MoveLeft, A::MoveRight});
            const float before = Vx(p);
            Update(p);
            // Braking stops at zero instead of reversing: the normal set at factor 1 has 81.5625
            // left and a step of 210.9375. The other combinations still keep some speed.
            EXPECT_FLOAT_EQ(Vx(p), std::max(0.0f, before - set.runBraking * kDt));

            // The jump is scaled; in the air the step toward the top speed is
            // scaled and braking is not.
            p = Fresh(set.momentum, sf);
            // Hold takes the held, the newly pressed and the released actions, in that order; a
            // jump needs the press.
            Hold(p, {}, {A::Jump});
            Update(p);
            ASSERT_TRUE(IsIn<Air>(p));
            EXPECT_FLOAT_EQ(Vy(p), 457.03125f * sf);
            Body(p).SetGrounded(false);
            Body(p).SetVelocity({0.0f, 100.0f});
            Hold(p, {A::Jump, A::MoveRight});
            Update(p);
            EXPECT_FLOAT_EQ(Vx(p), 787.5f * sf * kDt);
            for (int i = 0; i < 400; ++i)
                Update(p);
            EXPECT_FLOAT_EQ(Vx(p), set.airTop * sf);
            Hold(p, {A::Jump});
            Update(p);
            EXPECT_FLOAT_EQ(Vx(p), set.airTop * sf - set.airBraking * kDt);

            // The jump cut, once per update that reports the release.
            Body(p).SetVelocity({0.0f, 200.0f});
            Player(p).lastVelocity = {0.0f, 200.0f};
            Hold(p, {}, {}, {A::Jump});
            Update(p);
            EXPECT_FLOAT_EQ(Vy(p), 80.0f);
            // The input stays as set until the next Hold, so this update sees the release again
            // and cuts to 0.4 once more: 200, 80, 32.
            Update(p);
            EXPECT_FLOAT_EQ(Vy(p), 32.0f);

            // The jetpack: armed, Jump held, toward the scaled climb speed by a
            // scaled step, burning 60 a second; refill 40.02 a second without Jump.
            Player(p).jetpackArmed = true;
            // Enough for the whole climb: 21 updates at 1.875 each burn 39.375, so the tank isn't
            // dry before the top speed is checked.
            Player(p).jetpackFuel = 50.0f;
            Body(p).SetVelocity({0.0f, 0.0f});
            Hold(p, {A::Jump});
            Update(p);
            // A step of 92.8125 at factor 1, so the climb speed of 288.35623 is reached on the
            // fourth update.
            EXPECT_FLOAT_EQ(Vy(p), 2970.0f * sf * kDt);
            EXPECT_FLOAT_EQ(Player(p).jetpackFuel, 50.0f - 60.0f * kDt);
            for (int i = 0; i < 20; ++i)
                Update(p);
            EXPECT_FLOAT_EQ(Vy(p), 288.35623f * sf);
            const float fuel = Player(p).jetpackFuel;
            Hold(p, {});
            Update(p);
            EXPECT_FLOAT_EQ(Player(p).jetpackFuel, fuel + 40.02f * kDt);

            // The dive: toward the scaled dive speed by 3600 per update, not per second.
            p = Fresh(set.momentum, sf);
            Hold(p, {A::MoveRight});
            Update(p);
            Body(p).SetGrounded(false);
            Update(p); // Run -> Air, walked off a ledge
            ASSERT_TRUE(IsIn<Air>(p));
            Body(p).SetVelocity({0.0f, -59.0f});
            Hold(p, {A::Crouch});
            Update(p);
            EXPECT_TRUE(Player(p).diving);
            // One update covers the whole way, since 3600 exceeds the 384.625 from -59 to the
            // target. A rate per second would have reached just -171.5.
            EXPECT_FLOAT_EQ(Vy(p), -443.625f * sf);
        }
    }
}

// The limit lies between 59 and 61 units a second toward the feet's side, and the flipped cases
// mirror its sign. In the case with Jump held the velocity isn't compared, so its last value plays
// no part.
TEST_F(PlayerMovementTest, TheDiveNeedsASlowFallAndEndsWithJump)
{
    struct Case
    {
        const char* name;
        bool flipped;
        float vy;
        bool jumpHeld;
        bool dives;
        float after;
    };
    for (const Case& c : {Case{"slow fall", false, -59.0f, false, true, -443.625f},
                          Case{"already falling fast", false, -61.0f, false, false, -61.0f},
                          Case{"jump held", false, 10.0f, true, false, 0.0f},
                          Case{"flipped: toward the ceiling", true, 59.0f, false, true, 443.625f},
                          Case{"flipped: already fast", true, 61.0f, false, false, 61.0f}})
    {
        SCOPED_TRACE(c.name);
        const X::Entity p = Fresh(false, 1.0f);
        // Sets the flag alone, without FlipPlayerGravity, so what changes is the direction the
        // state reads and not the player's position or boxes.
        Player(p).gravityFlipped = c.flipped;
        // Running off a ledge reaches Air without a jump press, so no earlier Jump input can
        // affect the dive.
        Hold(p, {A::MoveRight});
        Update(p);
        Body(p).SetGrounded(false);
        Update(p);
        ASSERT_TRUE(IsIn<Air>(p));
        Body(p).SetVelocity({0.0f, c.vy});
        Player(p).jetpackFuel = 0.0f; // no thrust
        // A flipped player answers to the Inv actions, so both the dive and the Jump that blocks
        // it switch names with gravity.
        Hold(p, c.jumpHeld ? std::initializer_list<A>{c.flipped ? A::JumpInv : A::Jump, c.flipped ? A::CrouchInv : A::Crouch}
                           : std::initializer_list<A>{c.flipped ? A::CrouchInv : A::Crouch});
        Update(p);
        EXPECT_EQ(Player(p).diving, c.dives);
        if (c.dives)
        {
            EXPECT_FLOAT_EQ(Vy(p), c.after);
            Hold(p, {c.flipped ? A::JumpInv : A::Jump});
            // Jump ends the dive even with an empty tank, so it isn't thrust that does it.
            Update(p);
            EXPECT_FALSE(Player(p).diving);
        }
        else if (!c.jumpHeld)
        {
            EXPECT_FLOAT_EQ(Vy(p), c.after);
        }
    }
}

// Follows one jump through hold, release, second hold and an empty tank, with the log proving that
// start and stop are sent once per burn and not once per update.
TEST_F(PlayerMovementTest, TheJetpackIsASecondPress)
{
    const X::Entity p = Fresh(false, 1.0f);
    std::vector<std::string> log;
    const auto started = JetpackStartedEvent.Subscribe([&](void*, X::EntityRef) { log.push_back("start"); });
    const auto stopped = JetpackStoppedEvent.Subscribe([&](void*, X::EntityRef) { log.push_back("stop"); });

    Hold(p, {}, {A::Jump});
    Update(p);
    Body(p).SetGrounded(false);
    // Held through the rise: no thrust, not armed.
    for (int i = 0; i < 3; ++i)
    {
        // Last velocity is copied by hand before the update, so the state sees a player that was
        // and still is rising.
        Player(p).lastVelocity = Body(p).GetVelocity();
        Hold(p, {A::Jump});
        Update(p);
    }
    EXPECT_FALSE(Player(p).jetpackArmed);
    EXPECT_TRUE(log.empty());
    // Released while rising: armed, and the next hold thrusts.
    Player(p).lastVelocity = Body(p).GetVelocity();
    Hold(p, {}, {}, {A::Jump});
    Update(p);
    EXPECT_TRUE(Player(p).jetpackArmed);
    EXPECT_TRUE(log.empty());
    Hold(p, {A::Jump});
    Update(p);
    Update(p);
    EXPECT_TRUE(Player(p).jetpackActive);
    Hold(p, {});
    Update(p);
    EXPECT_FALSE(Player(p).jetpackActive);
    // Two updates with Jump held gave a single start, and letting go gave a single stop.
    EXPECT_EQ(log, (std::vector<std::string>{"start", "stop"}));

    // Burnt dry: disarmed; leaving the air stops a running jetpack once.
    Player(p).jetpackFuel = 1.0f;
    // One step burns 1.875, more than the 1.0 in the tank, so the fuel must stop at zero and not
    // go negative.
    Hold(p, {A::Jump});
    Update(p);
    Update(p);
    EXPECT_FLOAT_EQ(Player(p).jetpackFuel, 0.0f);
    // Disarming is checked after one more update on the empty tank, with Jump still held.
    Update(p);
    EXPECT_FALSE(Player(p).jetpackArmed);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "stop", "start", "stop"}));
    // Both handlers write to the local log, so they are removed before it goes out of scope.
    JetpackStartedEvent.Unsubscribe(started);
    JetpackStoppedEvent.Unsubscribe(stopped);
}

TEST_F(PlayerMovementTest, CrouchingHalvesTheHitboxAtTheFeetAndRestoresItExactly)
{
    struct Case
    {
        const char* name;
        bool flipFirst;   // flipped before crouching
        bool flipCrouched; // flipped while crouched
        bool leaveByDamage;
        glm::vec2 crouchedOffset;
        glm::vec2 restoredOffset;
    };
    // The feet's edge stays put while the height drops from 50 to 25. Upright it is -6 - 25 = -31,
    // so the crouched centre is -31 + 12.5 = -18.5; flipped it is -8 + 25 = 17, giving 17 - 12.5 =
    // 4.5. The last case crouches upright and must come back with the flipped offset, -8, not the
    // -6 it had before.
    for (const Case& c : {Case{"upright", false, false, false, {-2.0f, -18.5f}, {-2.0f, -6.0f}},
                          Case{"into damaged", false, false, true, {-2.0f, -18.5f}, {-2.0f, -6.0f}},
                          Case{"flipped: the feet are on top", true, false, false, {-2.0f, 4.5f}, {-2.0f, -8.0f}},
                          Case{"flipped while crouched", false, true, false, {-2.0f, -18.5f}, {-2.0f, -8.0f}}})
    {
        SCOPED_TRACE(c.name);
        const X::Entity p = Fresh(false, 1.0f);
        // Used just for the starting size; later checks look the box up again rather than keep
        // this reference across flips and state changes.
        AABBCollider& hitbox = NamedBox(p, "Hitbox");
        const TransformHandle transform = TransformHandle::Make(*space, p);
        const glm::vec2 size = hitbox.GetWorldSize(transform);
        EXPECT_EQ(size, glm::vec2(24.0f, 50.0f));
        if (c.flipFirst)
            FlipPlayerGravity(*space, p);
        // Set after the flip, so the crouch starts from the ground in either orientation.
        Body(p).SetGrounded(true);
        Hold(p, {c.flipFirst ? A::CrouchInv : A::Crouch});
        Update(p);
        ASSERT_TRUE(IsIn<Crouch>(p));
        EXPECT_EQ(NamedBox(p, "Hitbox").GetWorldSize(TransformHandle::Make(*space, p)), glm::vec2(24.0f, 25.0f));
        EXPECT_EQ(NamedBox(p, "Hitbox").GetOffset(), c.crouchedOffset);
        if (c.flipCrouched)
            FlipPlayerGravity(*space, p);
        // Forcing the change skips the release of the crouch input, which shows that the box is
        // restored however Crouch is left.
        if (c.leaveByDamage)
            Machine(p).ChangeState<Damaged>();
        else
        {
            Body(p).SetGrounded(true);
            Hold(p, {});
            Update(p);
        }
        EXPECT_FALSE(IsIn<Crouch>(p));
        // Compared with plain equality, not a float tolerance, so a restore that drifts by
        // rounding fails.
        EXPECT_EQ(NamedBox(p, "Hitbox").GetWorldSize(TransformHandle::Make(*space, p)), size);
        EXPECT_EQ(NamedBox(p, "Hitbox").GetOffset(), c.restoredOffset);
    }
}
} // namespace
