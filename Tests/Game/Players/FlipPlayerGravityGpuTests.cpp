// The gravity flip: the mirror about local y = -7 of colliders and pictures,
// the move toward the new floor, the identity of two flips, and a flipped
// player that falls onto a ceiling, stands there and jumps away from it.
#include "Game/Players/FlipPlayerGravity.h"
#include "Game/Players/PlayerMovementStates.h"
#include "Game/Players/PlayerStateFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace PlayerState;
using namespace PlayerStateTest;
using A = PlayerAction;

namespace
{
class FlipPlayerGravityTest : public Fixture
{
  protected:
    // Holds what a flip changes. The defaulted comparison is exact, floats included, so the round
    // trip has to restore the same values and not merely close ones.
    struct Snapshot
    {
        glm::vec2 position, scale, bodyOffset;
        std::vector<glm::vec2> offsets;
        std::vector<float> shifts;
        bool flipped, bodyFlipped;

        bool operator==(const Snapshot&) const = default;
    };
    Snapshot Take(X::Entity p)
    {
        Snapshot s{};
        const CTransform& transform = space->GetComponent<CTransform>(p);
        s.position = transform.GetPosition();
        s.scale = transform.GetScale();
        s.bodyOffset = space->GetComponent<AABBCollider>(p).GetOffset();
        for (auto& entry : space->GetComponent<CColliderCollection>(p).colliders)
            s.offsets.push_back(std::get<AABBCollider>(entry.collider).GetOffset());
        // The player's own shift comes first and its children's follow. With three children that
        // makes the four equal values expected after a flip.
        s.shifts.push_back(space->GetComponent<CUniformsForward>(p).spriteOffset.w);
        for (const X::Entity child : space->GetComponent<CHierarchy>(p).GetChildren())
            s.shifts.push_back(space->GetComponent<CUniformsForward>(child).spriteOffset.w);
        s.flipped = Player(p).gravityFlipped;
        s.bodyFlipped = Body(p).IsGravityFlipped();
        return s;
    }
};

TEST_F(FlipPlayerGravityTest, AFlipMirrorsAboutTheLineSevenBelowAndTwoFlipsRestore)
{
    const X::Entity p = MakePlayer(1, {100.0f, 40.0f});
    const Snapshot upright = Take(p);
    EXPECT_EQ(upright.offsets, (std::vector<glm::vec2>{{-2, -6}, {40, -9}, {0, -13}, {-2, -6}}));

    FlipPlayerGravity(*space, p);
    const Snapshot flipped = Take(p);
    // The line lies 7 below the origin and the origin moves up by 7, from 40 to 47. An offset y
    // becomes -14 - y: -6 turns into -8, -9 into -5 and -13 into -1, while x stays as it was.
    EXPECT_EQ(flipped.position, glm::vec2(100.0f, 47.0f));
    EXPECT_EQ(flipped.scale, glm::vec2(65.0f, -65.0f));
    EXPECT_EQ(flipped.bodyOffset, glm::vec2(0.0f, -8.0f));
    EXPECT_EQ(flipped.offsets, (std::vector<glm::vec2>{{-2, -8}, {40, -5}, {0, -1}, {-2, -8}}));
    // Twice the mirror distance over the sprite height: 14 / 65. The shift is in units of the
    // scaled sprite, not of the world.
    EXPECT_EQ(flipped.shifts, std::vector<float>(4, 14.0f / 65.0f));
    EXPECT_TRUE(flipped.flipped);
    EXPECT_TRUE(flipped.bodyFlipped);
    EXPECT_FALSE(Body(p).IsGrounded());
    // The overlays' own offsets are the pictures' business: untouched.
    const X::Entity crown = space->GetComponent<CHierarchy>(p).GetChild(2);
    EXPECT_EQ(glm::vec2(space->GetComponent<CUniformsForward>(crown).spriteOffset), glm::vec2(1.0f, 1.0f));
    // The mirrored boxes keep their upright size.
    EXPECT_EQ(NamedBox(p, "Hitbox").GetWorldSize(TransformHandle::Make(*space, p)), glm::vec2(24.0f, 50.0f));

    FlipPlayerGravity(*space, p);
    EXPECT_EQ(Take(p), upright);
}

TEST_F(FlipPlayerGravityTest, AnythingButALivePlayerIsLeftAlone)
{
    const X::Entity p = MakePlayer(1);
    // Has a transform but no player component, so a flip that moved transforms without checking
    // for a player would show in the position.
    const X::Entity bare = space->CreateEntity();
    space->AddComponent<CTransform>(bare, glm::vec2(3.0f, 4.0f));
    FlipPlayerGravity(*space, bare);
    EXPECT_EQ(space->GetComponent<CTransform>(bare).GetPosition(), glm::vec2(3.0f, 4.0f));
    FlipPlayerGravity(*space, X::NullEntity);
    X::Entity stale = space->CreateEntity();
    space->DestroyEntity(stale);
    // DestroyEntity is followed by this call so that the handle really is stale when the flip
    // receives it.
    space->DestroyPendingEntities();
    FlipPlayerGravity(*space, stale);
    EXPECT_FALSE(Player(p).gravityFlipped);
}

TEST_F(FlipPlayerGravityTest, AFlippedPlayerFallsOntoTheCeilingAndJumpsDownFromIt)
{
    const X::Entity ceiling = space->CreateEntity();
    // Centred at 80 and 16 high, so its underside is at 72.
    space->AddComponent<CTransform>(ceiling, glm::vec2(0.0f, 80.0f), glm::vec2(320.0f, 16.0f));
    space->AddComponent<AABBCollider>(ceiling, TransformHandle::Make(*space, ceiling), 2, 2);
    const X::Entity p = MakePlayer(1, {0.0f, 0.0f});
    FlipPlayerGravity(*space, p);
    int frame = 0;
    // The cap makes a player that never lands fail the assertion below instead of looping for
    // ever.
    while (!Body(p).IsGrounded() && frame < 64)
    {
        Hold(p, {});
        Frame(true, true);
        ++frame;
    }
    ASSERT_TRUE(Body(p).IsGrounded());
    // Standing on the ceiling: the body's top at the ceiling's bottom (72).
    const float bodyTop = space->GetComponent<CTransform>(p).GetPosition().y - 8.0f + 25.5f;
    EXPECT_NEAR(bodyTop, 72.0f, 1e-2f);
    Frames(3, true, true);
    EXPECT_TRUE(IsIn<Idle>(p));
    EXPECT_TRUE(Body(p).IsGrounded());
    // Jump does nothing; JumpInv jumps away from the ceiling.
    Hold(p, {}, {A::Jump});
    Frame(true, true);
    EXPECT_TRUE(IsIn<Idle>(p));
    Hold(p, {}, {A::JumpInv});
    // Updates the state machine alone instead of running a whole frame, so the velocity read below
    // is the one the jump set. It is negative because away from the ceiling is down.
    machines.at(p).Update(kDt);
    EXPECT_TRUE(IsIn<Air>(p));
    EXPECT_FLOAT_EQ(Body(p).GetVelocity().y, -457.03125f);
}
} // namespace
