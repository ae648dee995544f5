/*
 * Moves the fighter on the ground, in a crouch and through the air. Each Update first tests the
 * reasons to leave, in order of priority, and touches velocity only when it stays. Jetpack fuel
 * lives in CPlayer and links the states: Idle and Run refill it, and Air burns or refills it. Air
 * passes one velocity copy through its apex, jetpack, dive and steering steps, and compares it
 * with CPlayer::lastVelocity to detect turning points. Vertical tests are multiplied by the
 * gravity sign, so the same code serves a flipped player.
 */
#include "Game/Players/PlayerMovementStates.h"

#include "Game/Players/CPlayer.h"
#include "Game/Players/PlayerContent.h"
#include "Game/Players/PlayerMeleeStates.h"
#include "Game/Players/PlayerStateEvents.h"
#include "Game/Players/PlayerStateRules.h"

#include "Engine/Source/AudioInterface/Audio.h"
#include "Engine/Source/Physics/AABBCollider.h"
#include "Engine/Source/Physics/CPhysics.h"

#include <cmath>

namespace PlayerState
{
// Idle -----------------------------------------------------------------------

void Idle::Enter()
{
    Fire(AnyStateEnteredEvent);
    Fire(IdleEnteredEvent);
}

void Idle::Exit()
{
    Fire(IdleExitedEvent);
    Fire(AnyStateExitedEvent);
}

StateResult Idle::Update(float dt)
{
    CPlayer& player = Player();
    // The order of these tests settles several inputs in one frame: an attack beats a jump, a jump
    // beats running, and running beats crouching.
    if (const auto attack = ChooseAttack(player))
        return machine->ChangeState(*attack);
    if (JumpInput(player).pressed)
        return machine->ChangeState<Air>();
    if (MoveHeld(player))
        return machine->ChangeState<Run>();
    if (CrouchInput(player).held)
        return machine->ChangeState<Crouch>();

    CPhysics& body = Body();
    glm::vec2 v = body.GetVelocity();
    v.x = Approach(v.x, 0.0f, Movement(player).standingFriction * dt);
    body.SetVelocity(v);
    // Approach stops at kFuelMax, so the tank cannot overfill.
    player.jetpackFuel = Approach(player.jetpackFuel, kFuelMax, kFuelRefillIdle * dt);
    return machine->NoChange();
}

// Run ------------------------------------------------------------------------

void Run::Enter()
{
    Fire(AnyStateEnteredEvent);
    Fire(RunEnteredEvent);
    Fire(RunStartedEvent);
}

void Run::Exit()
{
    Fire(RunExitedEvent);
    Fire(RunStoppedEvent);
    Fire(AnyStateExitedEvent);
}

StateResult Run::Update(float dt)
{
    CPlayer& player = Player();
    CPhysics& body = Body();
    if (const auto attack = ChooseAttack(player))
        return machine->ChangeState(*attack);
    // Covers both a jump and running off a ledge. Air::Enter tells them apart by whether Jump is
    // held.
    if (JumpInput(player).pressed || !body.IsGrounded())
        return machine->ChangeState<Air>();
    if (!MoveHeld(player))
        return CrouchInput(player).held ? machine->ChangeState<Crouch>() : machine->ChangeState<Idle>();

    const bool left = player.Input(PlayerAction::MoveLeft).held;
    const bool right = player.Input(PlayerAction::MoveRight).held;
    const MovementConstants& constants = Movement(player);
    // Scales top speed and acceleration alike, so a factor of 2 doubles both and the time from
    // rest to top speed stays the same. Braking is not scaled.
    const float sf = player.speedFactor;
    glm::vec2 v = body.GetVelocity();
    // Turning round first brakes to exactly 0, since Approach does not pass its target, and speeds
    // up the other way from the next update. With both keys held one of them opposes any motion,
    // so the body brakes to 0 and stays there.
    if ((left && v.x > 0.0f) || (right && v.x < 0.0f))
        v.x = Approach(v.x, 0.0f, constants.runBraking * dt);
    else if (left != right)
        v.x = Approach(v.x, (right ? 1.0f : -1.0f) * constants.runTopSpeed * sf, constants.runAcceleration * sf * dt);
    player.jetpackFuel = Approach(player.jetpackFuel, kFuelMax, kFuelRefillRun * dt);
    body.SetVelocity(v);
    return machine->NoChange();
}

// Crouch ---------------------------------------------------------------------

void Crouch::Enter()
{
    Fire(AnyStateEnteredEvent);
    Fire(CrouchEnteredEvent);

    const CPlayer& player = Player();
    // Cleared first, so that if no box is found Exit does not restore the size kept from an
    // earlier crouch.
    hitboxSaved = false;
    if (AABBCollider* hitbox = FindHitbox(owner->Colliders()))
    {
        const TransformHandle transform = owner->Transform();
        savedHitboxSize = hitbox->GetWorldSize(transform);
        savedHitboxOffset = hitbox->GetOffset();
        savedFlipped = player.gravityFlipped;
        hitboxSaved = true;
        // The box loses the half away from the feet, which are below the
        // centre upright and above it while flipped.
        const float height = savedHitboxSize.y;
        // With height 40 and offset 0 the box becomes 20 high. Upright its offset is -10, so it
        // spans -20 to 0 and keeps its lower end; flipped the offset is +10 and it spans 0 to 20.
        hitbox->SetSize(transform, {savedHitboxSize.x, height * 0.5f});
        hitbox->SetOffset({savedHitboxOffset.x, savedHitboxOffset.y - GravitySign(player) * height * 0.25f});
    }
    Audio::PostEvent(PlayerContent::kCrouchEvent);
}

void Crouch::Exit()
{
    Fire(CrouchExitedEvent);
    Fire(AnyStateExitedEvent);
    if (!hitboxSaved)
        return;
    hitboxSaved = false;
    if (AABBCollider* hitbox = FindHitbox(owner->Colliders()))
    {
        hitbox->SetSize(owner->Transform(), savedHitboxSize);
        // A flip while crouched mirrored every offset about the flip line;
        // the saved one follows it.
        glm::vec2 offset = savedHitboxOffset;
        // Mirrors about y = -7: an offset of -3 becomes 3 - 14 = -11, four units to the other side
        // of the line. Comparing with the saved flag means two flips in one crouch cancel out.
        if (Player().gravityFlipped != savedFlipped)
            offset.y = -offset.y - 14.0f;
        hitbox->SetOffset(offset);
    }
}

StateResult Crouch::Update(float dt)
{
    CPlayer& player = Player();
    CPhysics& body = Body();
    glm::vec2 v = body.GetVelocity();
    // Jump alone does not end a crouch on the ground: the body also needs a vertical speed of at
    // least kStillSpeed. Attacks are not tested here, as no attack state allows entry from Crouch.
    if ((JumpInput(player).held && std::fabs(v.y) >= kStillSpeed) || !body.IsGrounded())
        return machine->ChangeState<Air>();
    if (!CrouchInput(player).held)
        return machine->ChangeState<Idle>();

    v.x = Approach(v.x, 0.0f, kCrouchFriction * dt);
    body.SetVelocity(v);
    return machine->NoChange();
}

// Air ------------------------------------------------------------------------

Air::~Air()
{
    // Reads the owner's playerRef during destruction. PlayerStateMachine declares playerRef before
    // machine, so it is destroyed after the states.
    Fire(JetpackStoppedEvent);
}

void Air::Enter()
{
    Fire(AnyStateEnteredEvent);
    Fire(AirEnteredEvent);
    apexReached = false;
    jumped = false;
    Player().diving = false;
    // Needs jumpOnEnter from the entry handler, which therefore has to run before Enter. Without a
    // held Jump the player simply falls, and jumped stays false, so a dive may start at once.
    if (jumpOnEnter && JumpInput(Player()).held)
        Jump();
}

void Air::Exit()
{
    CPlayer& player = Player();
    // Remembered before the flags are cleared, so the stop event fires only for a running jetpack
    // and its listeners see it already off.
    const bool wasActive = player.jetpackActive;
    player.jetpackArmed = false;
    player.jetpackActive = false;
    player.diving = false;
    if (wasActive)
        Fire(JetpackStoppedEvent);
    Fire(AirExitedEvent);
    Fire(AnyStateExitedEvent);
}

void Air::Jump()
{
    const CPlayer& player = Player();
    CPhysics& body = Body();
    // Replaces the vertical speed instead of adding to it, so what the body did before has no
    // effect on the jump.
    body.SetVelocity({body.GetVelocity().x, kJumpSpeed * GravitySign(player) * player.speedFactor});
    Fire(JumpedEvent);
    // A downward value left from before the jump, with the body still reported as grounded, would
    // pass for a landing in Update.
    Player().lastVelocity = Body().GetVelocity();
    jumped = true;
}

StateResult Air::Update(float dt)
{
    CPlayer& player = Player();
    CPhysics& body = Body();
    // Tested before ChooseAttack, which would turn the same Attack press into a slash. canAttack
    // is not required, since the entry handler of AttackDown finishes pending timers.
    if (MayDive() && CrouchInput(player).held && player.hasSword && player.Input(PlayerAction::Attack).pressed)
        return machine->ChangeState<AttackDown>();
    if (const auto attack = ChooseAttack(player))
        return machine->ChangeState(*attack);
    // Being grounded is not enough: the last velocity must point toward the feet, or the first
    // update of a jump could end it.
    if (body.IsGrounded() && GravitySign(player) * player.lastVelocity.y < 0.0f)
        return MoveHeld(player) ? machine->ChangeState<Run>() : machine->ChangeState<Idle>();

    glm::vec2 v = body.GetVelocity();
    // Runs first because it can set apexReached, which MayDive reads below, and jetpackArmed,
    // which UpdateJetpack reads in the same update.
    UpdateApex(v);
    UpdateJetpack(v, dt);
    if (MayDive())
        UpdateDive(v);
    UpdateAirControl(v, dt);
    Body().SetVelocity(v);
    return machine->NoChange();
}

void Air::UpdateApex(glm::vec2& v)
{
    CPlayer& player = Player();
    const float s = GravitySign(player);
    // Letting go of Jump while rising scales the remaining speed by kJumpCut. This also applies to
    // a release that ends jetpack thrust on the way up.
    if (s * v.y > 0.0f && JumpInput(player).released)
    {
        v.y *= kJumpCut;
        if (player.jetpackFuel > 0.0f)
            player.jetpackArmed = true;
    }
    // The apex is a change of sign between the last velocity and this one, such as 20 then -5
    // upright, or -20 then 5 flipped. apexReached limits the event to one per air phase.
    if (s * player.lastVelocity.y > 0.0f && s * v.y < 0.0f && !apexReached)
    {
        apexReached = true;
        Fire(JumpApexEvent);
    }
}

void Air::UpdateJetpack(glm::vec2& v, float dt)
{
    CPlayer& player = Player();
    const float s = GravitySign(player);
    const float sf = player.speedFactor;
    const PlayerActionInput& jump = JumpInput(player);
    // Armed means thrust is allowed, active means it is running. Letting go of Jump with fuel left
    // clears active but keeps armed, so the next press thrusts at once; an empty tank clears both.
    if (player.jetpackArmed)
    {
        if (jump.held && player.jetpackFuel > 0.0f)
        {
            if (!player.jetpackActive)
            {
                Fire(JetpackStartedEvent);
                player.jetpackActive = true;
            }
            v.y = Approach(v.y, s * kJetpackTopSpeed * sf, sf * kJetpackAcceleration * dt);
            player.jetpackFuel = Approach(player.jetpackFuel, 0.0f, kFuelBurn * dt);
        }
        else
        {
            if (player.jetpackActive)
            {
                Fire(JetpackStoppedEvent);
                player.jetpackActive = false;
            }
            if (player.jetpackFuel <= 0.0f)
                player.jetpackArmed = false;
        }
    }
    else
    {
        const bool falling = s * v.y < 0.0f;
        // Covers leaving the ground without a jump, where there may be no release or turn to arm
        // the jetpack. Arming here takes effect on the next update, as the thrust branch has
        // already been passed.
        if (jumpOnEnter && player.jetpackFuel > 0.0f && falling)
            player.jetpackArmed = true;
        const bool turned = s * player.lastVelocity.y > 0.0f && falling;
        if ((jump.released || turned) && player.jetpackFuel > 0.0f)
            player.jetpackArmed = true;
    }
    // Fuel returns in the air too, but not while Jump is held, even with an empty tank.
    if (!jump.held)
        player.jetpackFuel = Approach(player.jetpackFuel, kFuelMax, kFuelRefillAir * dt);
}

void Air::UpdateDive(glm::vec2& v)
{
    CPlayer& player = Player();
    const float s = GravitySign(player);
    const bool jumpHeld = JumpInput(player).held;
    if (!player.diving && !player.isAttacking && CrouchInput(player).held && !jumpHeld && s * v.y > kDiveStartLimit)
    {
        player.diving = true;
        Fire(DiveStartedEvent);
    }
    if (player.diving)
    {
        // A fixed step per update, not per second.
        v.y = Approach(v.y, -s * kDiveSpeed * player.speedFactor, kDiveStep);
        // Jump ends a dive, while letting go of Crouch does not.
        if (jumpHeld)
            player.diving = false;
    }
}

void Air::UpdateAirControl(glm::vec2& v, float dt)
{
    const CPlayer& player = Player();
    const MovementConstants& constants = Movement(player);
    const bool left = player.Input(PlayerAction::MoveLeft).held;
    const bool right = player.Input(PlayerAction::MoveRight).held;
    // With no key held the body brakes here as well, where Run would leave for another state
    // instead.
    if ((left && v.x > 0.0f) || (right && v.x < 0.0f) || (!left && !right))
        v.x = Approach(v.x, 0.0f, constants.airBraking * dt);
    else if (left != right)
        v.x = Approach(v.x, (right ? 1.0f : -1.0f) * constants.airTopSpeed * player.speedFactor,
                       constants.airAcceleration * player.speedFactor * dt);
}
} // namespace PlayerState
