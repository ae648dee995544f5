// The player machine's transitions as a table: a start state, the flags and the
// frame's actions, and the state one update leads to. Actions are written
// straight into CPlayer::input.
#include "Game/Players/PlayerDamagedState.h"
#include "Game/Players/PlayerMeleeStates.h"
#include "Game/Players/PlayerMovementStates.h"
#include "Game/Players/PlayerStateEvents.h"
#include "Game/Players/PlayerThrowStates.h"
#include "Game/Players/PlayerStateFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <typeindex>
#include <vector>

using namespace PlayerState;
using namespace PlayerStateTest;
using A = PlayerAction;

namespace
{
// Situations that Reach can produce, not machine states: both air values end in Air and differ in
// how the fighter left the ground.
enum class Start
{
    Idle,
    Run,
    Crouch,
    AirRising, // jumped from the ground, not yet at the apex
    AirFalling // walked off a ledge
};

// Rows are written as positional initialisers, so the field order is part of the table: adding or
// moving a field shifts the meaning of every value after it. The defaults describe an armed,
// grounded fighter who is free to attack.
struct Row
{
    const char* name;
    Start start;
    std::vector<A> held;
    std::vector<A> pressed;
    std::type_index expected;
    // Applied before the start state is reached, unlike the fields below it, which are set
    // afterwards.
    bool flipped = false;
    bool grounded = true;
    bool hasSword = true;
    bool isAttacking = false;
    bool canAttack = true;
    float vy = 0.0f;
    // Velocity of the previous frame, which decides landings: a grounded fighter in Air lands at
    // -10 but stays in Air at +10, and the signs swap when flipped.
    float lastVy = 0.0f;
    bool apexReached = false;
};

// Turns a state type into text so that a failed comparison prints state names. A type missing from
// the list gives "?", and two missing types would compare as equal, so a new state has to be added
// here.
const char* NameOf(std::type_index type)
{
    const std::pair<std::type_index, const char*> names[] = {
        {typeid(Idle), "Idle"},           {typeid(PlayerState::Run), "Run"},
        {typeid(Crouch), "Crouch"},       {typeid(Air), "Air"},
        {typeid(AttackSlash), "Slash"},   {typeid(AttackDown), "Down"},
        {typeid(Damaged), "Damaged"},     {typeid(AttackShuriken), "Shuriken"},
        {typeid(ThrowSword), "ThrowSword"}};
    for (const auto& [t, n] : names)
    {
        if (t == type)
            return n;
    }
    return "?";
}

class PlayerTransitionTest : public Fixture
{
  protected:
    // Drives a new machine from Idle to the start state with real input and updates. It leaves its
    // last input in place, so the caller must write its own before the next update. The flipped
    // argument has to match the player's gravityFlipped, because the upright jump and crouch
    // actions do nothing when flipped.
    void Reach(X::Entity p, Start start, bool flipped)
    {
        const A jump = flipped ? A::JumpInv : A::Jump;
        const A crouch = flipped ? A::CrouchInv : A::Crouch;
        switch (start)
        {
        case Start::Idle:
            // A new machine is already in Idle, so no update is needed.
            return;
        case Start::Run:
            Hold(p, {A::MoveRight});
            break;
        case Start::Crouch:
            Hold(p, {crouch});
            break;
        case Start::AirRising:
            Hold(p, {}, {jump});
            break;
        case Start::AirFalling:
            Hold(p, {A::MoveRight});
            // Walking off a ledge takes two updates: this one goes from Idle to Run on the ground,
            // and the shared one below goes from Run to Air once the ground is gone.
            machines.at(p).Update(kDt);
            Body(p).SetGrounded(false);
            Hold(p, {A::MoveRight});
            break;
        }
        machines.at(p).Update(kDt);
    }
};

// Every row gets a new fighter, so rows are independent and can be reordered. The actions are seen
// by exactly one update, and the resulting state is compared by type.
TEST_F(PlayerTransitionTest, EachRowLeadsToItsState)
{
    // The trailing values read as flipped, grounded, hasSword, isAttacking, canAttack, vy, lastVy,
    // apexReached. For example "false, true, false" at the end of a shuriken row means not
    // flipped, grounded, no sword, with the rest at their defaults.
    const Row rows[] = {
        {"idle stays", Start::Idle, {}, {}, typeid(Idle)},
        {"idle throws its sword", Start::Idle, {}, {A::ThrowSword}, typeid(ThrowSword)},
        {"idle slashes", Start::Idle, {}, {A::Attack}, typeid(AttackSlash)},
        {"throw wins over slash", Start::Idle, {}, {A::Attack, A::ThrowSword}, typeid(ThrowSword)},
        {"no sword: attack throws shurikens", Start::Idle, {}, {A::Attack}, typeid(AttackShuriken), false, true, false},
        {"no sword: throw throws shurikens", Start::Idle, {}, {A::ThrowSword}, typeid(AttackShuriken), false, true,
         false},
        {"attacking locks attacks", Start::Idle, {}, {A::Attack}, typeid(Idle), false, true, true, true},
        {"a cool-down locks attacks", Start::Idle, {}, {A::ThrowSword}, typeid(Idle), false, true, true, false, false},
        {"attack beats jump", Start::Idle, {}, {A::Attack, A::Jump}, typeid(AttackSlash)},
        {"idle jumps", Start::Idle, {}, {A::Jump}, typeid(Air)},
        {"flipped: Jump does nothing", Start::Idle, {}, {A::Jump}, typeid(Idle), true},
        {"flipped: JumpInv jumps", Start::Idle, {}, {A::JumpInv}, typeid(Air), true},
        {"move beats crouch", Start::Idle, {A::MoveRight, A::Crouch}, {}, typeid(PlayerState::Run)},
        {"idle runs left", Start::Idle, {A::MoveLeft}, {}, typeid(PlayerState::Run)},
        {"idle crouches", Start::Idle, {A::Crouch}, {}, typeid(Crouch)},
        {"flipped: Crouch does nothing", Start::Idle, {A::Crouch}, {}, typeid(Idle), true},
        {"flipped: CrouchInv crouches", Start::Idle, {A::CrouchInv}, {}, typeid(Crouch), true},
        {"run keeps running", Start::Run, {A::MoveRight}, {}, typeid(PlayerState::Run)},
        {"run stops", Start::Run, {}, {}, typeid(Idle)},
        {"run into crouch", Start::Run, {A::Crouch}, {}, typeid(Crouch)},
        {"run off a ledge", Start::Run, {A::MoveRight}, {}, typeid(Air), false, false},
        {"run jumps", Start::Run, {A::MoveRight}, {A::Jump}, typeid(Air)},
        {"run slashes", Start::Run, {A::MoveRight}, {A::Attack}, typeid(AttackSlash)},
        {"crouch stays", Start::Crouch, {A::Crouch}, {}, typeid(Crouch)},
        {"crouch stands up", Start::Crouch, {}, {}, typeid(Idle)},
        {"crouch loses the ground", Start::Crouch, {A::Crouch}, {}, typeid(Air), false, false},
        {"crouch: jump on solid ground does nothing", Start::Crouch, {A::Crouch, A::Jump}, {}, typeid(Crouch)},
        {"crouch: jump while moving vertically", Start::Crouch, {A::Crouch, A::Jump}, {}, typeid(Air), false, true,
         true, false, true, 5.0f},
        {"crouch does not attack", Start::Crouch, {A::Crouch}, {A::Attack}, typeid(Crouch)},
        {"air lands still", Start::AirFalling, {}, {}, typeid(Idle), false, true, true, false, true, 0.0f, -10.0f},
        {"air lands running", Start::AirFalling, {A::MoveLeft}, {}, typeid(PlayerState::Run), false, true, true, false, true, 0.0f,
         -10.0f},
        {"grounded while rising is no landing", Start::AirFalling, {}, {}, typeid(Air), false, true, true, false, true,
         0.0f, 10.0f},
        {"flipped: lands moving up", Start::AirFalling, {}, {}, typeid(Idle), true, true, true, false, true, 0.0f,
         10.0f},
        {"air slashes", Start::AirFalling, {}, {A::Attack}, typeid(AttackSlash), false, false},
        {"falling: crouch and attack dive", Start::AirFalling, {A::Crouch}, {A::Attack}, typeid(AttackDown), false,
         false},
        {"rising: crouch and attack slash", Start::AirRising, {A::Crouch}, {A::Attack}, typeid(AttackSlash), false,
         false},
        {"past the apex: crouch and attack dive", Start::AirRising, {A::Crouch}, {A::Attack}, typeid(AttackDown),
         false, false, true, false, true, 0.0f, 0.0f, true},
        {"the dive needs the sword", Start::AirFalling, {A::Crouch}, {A::Attack}, typeid(AttackShuriken), false, false,
         false},
        {"the dive ignores the lock", Start::AirFalling, {A::Crouch}, {A::Attack}, typeid(AttackDown), false, false,
         true, true, false},
        {"flipped: CrouchInv and attack dive", Start::AirFalling, {A::CrouchInv}, {A::Attack}, typeid(AttackDown),
         true, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The old machines refer to the old space, so they are cleared before it is replaced.
        machines.clear();
        space = std::make_unique<X::Space>();
        const X::Entity p = MakePlayer(1);
        // Must come before Reach, whose jump and crouch actions are chosen for this gravity
        // direction.
        Player(p).gravityFlipped = row.flipped;
        Reach(p, row.start, row.flipped);
        CPlayer& player = Player(p);
        // The conditions are set only now, so they act on the tested update and not on the way to
        // the start state. A row with no ground or no sword still starts from a normal Run or
        // Crouch.
        player.hasSword = row.hasSword;
        player.isAttacking = row.isAttacking;
        player.canAttack = row.canAttack;
        player.lastVelocity = {0.0f, row.lastVy};
        Body(p).SetGrounded(row.grounded);
        Body(p).SetVelocity({0.0f, row.vy});
        // The flag lives in the Air state object, so it is set after Air has been entered. In the
        // AirRising row it turns the expected slash into a dive.
        if (row.apexReached)
            State<Air>(p).apexReached = true;
        std::vector<A> held = row.held;
        // Drops the input Reach left behind; otherwise a Run row would still be moving right and
        // "run stops" could not reach Idle.
        Hold(p, {}, {}, {});
        for (A a : row.held)
            Player(p).Input(a).held = true;
        // A pressed action is marked held as well, as in Hold.
        for (A a : row.pressed)
            Player(p).Input(a).held = Player(p).Input(a).pressed = true;
        machines.at(p).Update(kDt);
        EXPECT_STREQ(NameOf(Machine(p).current->type), NameOf(row.expected));
    }
}

// Listeners are attached before MakePlayer because the events fire while the machine is being
// built; subscribing afterwards would miss them.
TEST_F(PlayerTransitionTest, ANewMachineIsInIdleWithItsTwoEnterEventsFiredOnce)
{
    std::vector<std::string> log;
    // Returns the subscription token. The callback keeps a reference to the local log, so it must
    // not outlive this test.
    const auto listen = [&](PlayerStateEvent& event, const char* name)
    { return event.Subscribe([&log, name](void*, X::EntityRef) { log.push_back(name); }); };
    const auto any = listen(AnyStateEnteredEvent, "any");
    const auto idle = listen(IdleEnteredEvent, "idle");
    const X::Entity p = MakePlayer(1);
    // Done before the checks, as the events are globals and would otherwise go on writing to a log
    // that no longer exists.
    AnyStateEnteredEvent.Unsubscribe(any);
    IdleEnteredEvent.Unsubscribe(idle);
    // The order matters too: the general event comes before the one for Idle, and each appears
    // once.
    EXPECT_EQ(log, (std::vector<std::string>{"any", "idle"}));
    EXPECT_TRUE(IsIn<Idle>(p));
    EXPECT_EQ(Machine(p).states.size(), 9u);
}

// The first update enters the throw and the second leaves it. Ground starts end in Idle, even
// those from Run, and air starts end in Air.
TEST_F(PlayerTransitionTest, ThrowsReturnWhereTheyCameFrom)
{
    struct Case
    {
        const char* name;
        Start start;
        A press;
        bool hasSword;
        std::type_index expected;
    };
    for (const Case& c : {Case{"shuriken from idle", Start::Idle, A::Attack, false, typeid(Idle)},
                          Case{"shuriken from run", Start::Run, A::Attack, false, typeid(Idle)},
                          Case{"shuriken from the air", Start::AirFalling, A::Attack, false, typeid(Air)},
                          Case{"sword from run", Start::Run, A::ThrowSword, true, typeid(Idle)},
                          Case{"sword from the air", Start::AirFalling, A::ThrowSword, true, typeid(Air)}})
    {
        SCOPED_TRACE(c.name);
        machines.clear();
        // Throwing can leave countdowns in the shared queues, so they are emptied between cases,
        // not just between tests.
        ClearQueues();
        space = std::make_unique<X::Space>();
        const X::Entity p = MakePlayer(1);
        Reach(p, c.start, false);
        Player(p).hasSword = c.hasSword;
        // Ground cases need the ground, air cases must stay without it, or the throw would not
        // return to Air.
        Body(p).SetGrounded(c.start != Start::AirFalling);
        Hold(p, {A::MoveRight}, {c.press});
        machines.at(p).Update(kDt);
        // The second update gets no input, so the state it reaches comes from the throw ending and
        // not from a new action.
        Hold(p, {});
        machines.at(p).Update(kDt);
        EXPECT_STREQ(NameOf(Machine(p).current->type), NameOf(c.expected));
        // Coming back to Air from a throw must leave the jetpack both armed and active.
        if (c.expected == typeid(Air))
        {
            EXPECT_TRUE(Player(p).jetpackArmed);
            EXPECT_TRUE(Player(p).jetpackActive);
        }
    }
}
} // namespace
