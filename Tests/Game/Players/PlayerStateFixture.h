/*
 * Test base that builds fighters in a fresh Space and moves their state machines forward by hand.
 * A test calls MakePlayer, writes the frame's actions with Hold, then calls Frame or updates a
 * machine directly, and reads the result through the component and state accessors. Input stays as
 * the last Hold left it, because Frame does not clear it. The machines refer into the space, so
 * they must be dropped before it is replaced or destroyed. The countdown queues are shared by name
 * across tests and are therefore emptied on both sides of each one.
 */
#pragma once
// Fighters built as the arena builds them (transform 65 x 65, body box, the
// four named boxes, three overlay children), each with its own state machine,
// driven one frame at a time in the player manager's order: the states, the
// protection queue, the body pass (last velocity, then gravity toward the
// player's floor), the attack queue, and optionally one physics step.
//
// The frame step is 1/32 s, exact in binary, so timing edges fall where the
// rules put them. CPlayer loads a texture, so the fixture draws on the
// program's rendering stack.

#include "Game/Players/CHealth.h"
#include "Game/Players/CPlayer.h"
#include "Game/Players/PlayerStateMachine.h"
#include "Game/Rendering/Support/SceneCapture.h"

#include "Engine/Source/Core/Countdown.h"
#include "Engine/Source/Core/FrameTime.h"
#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/Physics/AABBCollider.h"
#include "Engine/Source/Physics/CColliderCollection.h"
#include "Engine/Source/Physics/CPhysics.h"
#include "Engine/Source/Physics/PhysicsWorld.h"
#include "Game/Rendering/CUniformsForward.h"

#include <cmath>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

namespace PlayerStateTest
{
inline constexpr float kDt = 1.0f / 32.0f;

struct EntityOrder
{
    // Strict ordering for the map keys. The generation breaks ties, so two entities that used the
    // same index stay separate keys: index 3 generation 1 sorts before index 3 generation 2, and
    // both before index 4.
    bool operator()(X::Entity a, X::Entity b) const
    {
        return a.index != b.index ? a.index < b.index : a.generation < b.generation;
    }
};

class Fixture : public SceneCapture::SceneTest
{
  protected:
    static float FrameStep() { return kDt; }

    void SetUp() override
    {
        // Code that reads FrameTime now sees the same 1/32 s that Frame passes to the machines.
        // TearDown hands back nullptr so the next test does not inherit this step.
        FrameTime::SetSource(&FrameStep);
        ClearQueues();
        space = std::make_unique<X::Space>();
    }

    void TearDown() override
    {
        // Each machine was built with an EntityRef that points at the space, so the machines go
        // while the space still exists.
        machines.clear();
        space.reset();
        ClearQueues();
        FrameTime::SetSource(nullptr);
    }

    static void ClearQueues()
    {
        // The queues are looked up by name and outlive the fixture, so a countdown left here would
        // fire during a later test, against entities that are gone.
        for (const char* name : {"PlayerStateMachine_PreUpdate", "PlayerStateMachine_PostUpdate",
                                 "PlayerManager_PostUpdate", "PlayerDamaged_Update"})
            Delegate::GetCountdownQueue(name).Clear();
    }

    // The number is used as the team too, so fighters with different numbers are opponents. All
    // components and child overlays are in place before the machine is built on the last step,
    // since building it already enters the first state.
    X::Entity MakePlayer(int32_t number, glm::vec2 position = {0.0f, 0.0f}, bool grounded = true)
    {
        X::Space& s = *space;
        const X::Entity p = s.CreateEntity();
        s.AddComponent<CName>(p, "Player" + std::to_string(number));
        CPlayer& player = s.AddComponent<CPlayer>(p, number, CPlayer::Palette{0, 0, 0, 0}, s, p);
        player.team = number;
        s.AddComponent<CHierarchy>(p, s, p);
        s.AddComponent<CUniformsForward>(p);
        s.AddComponent<CPhysics>(p).SetGrounded(grounded);
        s.AddComponent<CHealth>(p);
        s.AddComponent<CTransform>(p, position, glm::vec2(65.0f, 65.0f), -0.001f);
        const TransformHandle handle = TransformHandle::Make(s, p);
        AABBCollider& body = s.AddComponent<AABBCollider>(p, handle, 4, 6, glm::vec2(40.0f, 51.0f),
                                                          glm::vec2(0.0f, -6.0f));
        body.SetTrackContacts(true);
        for (const char* name : {"Held Sword Overlay", "Shield Overlay", "Crown Overlay"})
        {
            const X::Entity child = s.CreateEntity();
            s.AddComponent<CName>(child, name);
            s.AddComponent<CTransform>(child, glm::vec2(0.0f), glm::vec2(1.0f));
            // The fourth argument makes the fighter the parent, which is what ties the overlay to
            // it.
            s.AddComponent<CHierarchy>(child, s, child, p);
            CUniformsForward& uniforms = s.AddComponent<CUniformsForward>(child);
            // Only the shield and crown get their own sprite offset; the held sword keeps the
            // default.
            if (std::string(name) == "Shield Overlay")
                uniforms.spriteOffset.y = -7.0f;
            if (std::string(name) == "Crown Overlay")
                uniforms.spriteOffset = {1.0f, 1.0f, 0.0f, 0.0f};
        }
        CColliderCollection& colliders = s.AddComponent<CColliderCollection>(p);
        // Each box uses the fighter's own transform handle and is fully set up before it is added
        // to the collection under its name.
        const auto box = [&](const char* name, uint64_t roles, uint64_t tag, glm::vec2 size, glm::vec2 offset,
                             bool enabled)
        {
            AABBCollider collider(TransformHandle::Make(s, p), 32, roles, size, offset);
            collider.SetTrigger(true);
            collider.SetTag(tag);
            collider.SetEnabled(enabled);
            colliders.Add(name, collider);
        };
        box("Hitbox", 2, 2, {24.0f, 50.0f}, {-2.0f, -6.0f}, true);
        // Both attack boxes start disabled, while the hitbox and the momentum box, equal in size
        // and offset, are on from the start.
        box("Slash HurtBox", 6, 4, {50.0f, 26.0f}, {40.0f, -9.0f}, false);
        box("Down Attack HurtBox", 4, 4, {30.0f, 30.0f}, {0.0f, -13.0f}, false);
        box("Momentum HurtBox", 4, 4, {24.0f, 50.0f}, {-2.0f, -6.0f}, true);
        // Builds the machine in place inside the map node, so it is neither copied nor moved, and
        // adding more players later does not change its address.
        machines.emplace(std::piecewise_construct, std::forward_as_tuple(p),
                         std::forward_as_tuple(X::EntityRef{&s, p}));
        return p;
    }

    CPlayer& Player(X::Entity p) { return space->GetComponent<CPlayer>(p); }
    CPhysics& Body(X::Entity p) { return space->GetComponent<CPhysics>(p); }
    CHealth& Health(X::Entity p) { return space->GetComponent<CHealth>(p); }
    // Throws std::out_of_range for an entity that MakePlayer did not create, or whose machine has
    // been cleared.
    FiniteStateMachine& Machine(X::Entity p) { return machines.at(p).GetMachine(); }
    template <typename T> T& State(X::Entity p) { return Machine(p).Get<T>(); }
    template <typename T> bool IsIn(X::Entity p) { return Machine(p).IsIn<T>(); }

    // The result of Find is dereferenced directly, so the name must be one of the boxes MakePlayer
    // added.
    Collider& Named(X::Entity p, const std::string& name)
    {
        return *space->GetComponent<CColliderCollection>(p).Find(name);
    }
    // Gives the concrete box type rather than the Collider base. An unknown name throws
    // std::out_of_range.
    AABBCollider& NamedBox(X::Entity p, const std::string& name)
    {
        for (auto& entry : space->GetComponent<CColliderCollection>(p).colliders)
        {
            if (entry.name == name)
                return std::get<AABBCollider>(entry.collider);
        }
        throw std::out_of_range(name);
    }

    // This frame's actions: held for the named ones, pressed too for `pressed`.
    void Hold(X::Entity p, std::initializer_list<PlayerAction> held, std::initializer_list<PlayerAction> pressed = {},
              std::initializer_list<PlayerAction> released = {})
    {
        CPlayer& player = Player(p);
        // Wiping the input first means nothing carries over from the previous call: an action
        // missing from all three lists is off.
        player.input = {};
        for (PlayerAction a : held)
            player.Input(a).held = true;
        for (PlayerAction a : pressed)
            player.Input(a).held = player.Input(a).pressed = true;
        for (PlayerAction a : released)
            player.Input(a).released = true;
    }

    // One frame of the manager's order. With `gravity` the body pass adds
    // gravity toward the player's floor; with `physics` the world steps too.
    void Frame(bool gravity = false, bool physics = false)
    {
        // Runs before the machines, so whatever these countdowns change is already visible to this
        // frame's states.
        Delegate::UpdateCountdownGroup("PlayerStateMachine_PreUpdate");
        for (auto& [entity, machine] : machines)
            machine.Update(kDt);
        Delegate::UpdateCountdownGroup("PlayerStateMachine_PostUpdate");
        for (auto& [entity, machine] : machines)
        {
            CPhysics& body = Body(entity);
            CPlayer& player = Player(entity);
            glm::vec2 v = body.GetVelocity();
            // Stored before gravity is added, so the next machine update sees the speed the body
            // had on entering this pass.
            player.lastVelocity = v;
            if (gravity)
            {
                const float g = player.gravityFlipped ? 981.00006f : -981.00006f;
                // With speedFactor 1 and normal gravity, a body at rest gains 981.00006 / 32,
                // about -30.66, in one frame; one with positive v.y gets 1.35 times that, about
                // -41.39. The factor depends on the sign of v.y alone, not on the gravity
                // direction.
                v.y += g * player.speedFactor * kDt * (v.y > 0.0f ? 1.35f : 1.0f);
                body.SetVelocity(v);
            }
        }
        // Comes after the body pass, so a velocity set by an entry here reaches lastVelocity only
        // in the next frame.
        Delegate::GetCountdownQueue("PlayerManager_PostUpdate").Update(kDt);
        if (physics)
            StepPhysics();
    }

    // Exactly one fixed step of the physics world.
    void StepPhysics()
    {
        // One float above the fixed step makes a single step due despite rounding. The zero time
        // passed to Step adds nothing, and the remainder is far too small for a second one.
        world.accumulator = std::nextafter(world.fixedStep, 1.0f);
        world.Step(*space, 0.0f);
    }

    // The input is not reset between rounds, so flags from the last Hold are still set at the
    // start of the following frames unless something else clears them.
    void Frames(int n, bool gravity = false, bool physics = false)
    {
        for (int i = 0; i < n; ++i)
            Frame(gravity, physics);
    }

    // Declared before the machines so that, with members destroyed in reverse order, the machines
    // would go first even without TearDown.
    std::unique_ptr<X::Space> space;
    std::map<X::Entity, PlayerStateMachine, EntityOrder> machines;
    // The fixed step equals kDt, so one physics step covers one frame.
    PhysicsWorld world{1.0f / 32.0f, 0.1f};
};
} // namespace PlayerStateTest
