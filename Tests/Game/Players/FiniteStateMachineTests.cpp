// The state-machine kit: the fixed order of a transition, refused transitions,
// a state that never overrides Update, and what destruction runs.
#include "Game/Players/FiniteStateMachine.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Shared by the states and the handler, so one list holds the order across all of them. State
// destructors write to it too, and the fixture's machine dies after the test body, which is why
// SetUp clears it before building a new one.
std::vector<std::string> g_log;

// Logs its calls; "current" is what the machine's current state was at the call.
template <typename T> struct Logged : FiniteState<T>
{
    explicit Logged(const char* name) : name(name) {}
    ~Logged() override { g_log.push_back(std::string("delete ") + name); }
    void Enter() override { g_log.push_back(std::string("enter ") + name + " current " + CurrentName()); }
    void Exit() override { g_log.push_back(std::string("exit ") + name + " current " + CurrentName()); }
    // Defined below A and B because its body uses typeid on them, which needs complete types.
    std::string CurrentName() const;

    const char* name;
};

struct A : Logged<A>
{
    A() : Logged("A") {}
};
struct B : Logged<B>
{
    B() : Logged("B") {}
    // The first call stays and the second asks for A. The count is not reset on entry, so a B
    // entered again after that would stay for good.
    StateResult Update(float) override { return ++updates == 2 ? machine->ChangeState<A>() : machine->NoChange(); }
    int updates = 0;
};
// Never overrides Update.
struct C : Logged<C>
{
    C() : Logged("C") {}
};

template <typename T> std::string Logged<T>::CurrentName() const
{
    const FiniteStateInterface* current = this->machine->current;
    if (!current)
        return "none";
    // Compares runtime types. Whatever is neither A nor B is reported as C, so a fourth logged
    // state would need its own branch here.
    if (current->type == typeid(A))
        return "A";
    return current->type == typeid(B) ? "B" : "C";
}

class FiniteStateMachineTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        g_log.clear();
        machine = std::make_unique<FiniteStateMachine>();
        machine->AddState<A>();
        machine->AddState<B>();
        machine->AddState<C>();
        machine->Start<A>();
        // The table ends up with A to B, B to A, A to C and C to A. B and C have no entry for each
        // other, which the refusal test depends on.
        machine->Get<B>().AllowEntryFrom<A>(
            [](B& entered, FiniteStateInterface& left)
            {
                // The cast holds because this handler is registered for entry from A alone.
                g_log.push_back(std::string("handler B from ") + static_cast<A&>(left).name + " current " +
                                entered.CurrentName());
            });
        machine->Get<A>().AllowEntryFrom<B>(); // allowed, no work
        machine->Get<C>().AllowEntryFrom<A>();
        machine->Get<A>().AllowEntryFrom<C>();
        g_log.clear();
    }

    std::unique_ptr<FiniteStateMachine> machine;
};

TEST_F(FiniteStateMachineTest, StartEntersTheFirstStateAlone)
{
    g_log.clear();
    FiniteStateMachine fresh;
    fresh.AddState<A>();
    fresh.Start<A>();
    EXPECT_EQ(g_log, (std::vector<std::string>{"enter A current A"}));
    EXPECT_TRUE(fresh.IsIn<A>());
}

TEST_F(FiniteStateMachineTest, ATransitionExitsThenHandlesWhileOldThenSwitchesThenEnters)
{
    const StateResult result = machine->ChangeState<B>();
    // Exit and the handler both still see A as current; the switch lies between the handler and
    // Enter.
    EXPECT_EQ(g_log, (std::vector<std::string>{"exit A current A", "handler B from A current A", "enter B current B"}));
    EXPECT_TRUE(machine->IsIn<B>());
    EXPECT_TRUE(result == machine->NoChange());

    // A transition asked for from inside Update takes effect at once; the new
    // state's Update waits for the next call.
    g_log.clear();
    machine->Update(0.1f);
    EXPECT_TRUE(machine->IsIn<B>());
    machine->Update(0.1f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"exit B current B", "enter A current A"}));
    EXPECT_TRUE(machine->IsIn<A>());
}

TEST_F(FiniteStateMachineTest, AStateThatDoesNotOverrideUpdateStaysUntilToldOtherwise)
{
    machine->ChangeState<C>();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(machine->Update(1.0f) == machine->NoChange());
    EXPECT_TRUE(machine->IsIn<C>());
    machine->ChangeState<A>();
    EXPECT_TRUE(machine->IsIn<A>());
}

TEST_F(FiniteStateMachineTest, ATransitionWithoutAnEntryIsRefusedBeforeAnyExit)
{
    // Derives from FiniteState but is never passed to AddState, so the lookup has to fail on the
    // type itself.
    struct Unknown : FiniteState<Unknown>
    {
    };
    machine->ChangeState<C>();
    g_log.clear();
    // C -> B has no entry; Unknown is not a state of the machine at all.
    EXPECT_FALSE(machine->TryChangeState(typeid(B)));
    EXPECT_FALSE(machine->TryChangeState(typeid(Unknown)));
    EXPECT_TRUE(g_log.empty());
    EXPECT_TRUE(machine->IsIn<C>());
    // In a debug build the statement dies in a child process. With NDEBUG it runs right here, so
    // the check after it also shows that a refused change leaves C current.
    EXPECT_DEBUG_DEATH(machine->ChangeState<B>(), "without an entry handler");
    EXPECT_TRUE(machine->IsIn<C>());
}

TEST_F(FiniteStateMachineTest, DestructionExitsOnceEntersNothingAndDeletesEachStateOnce)
{
    machine->ChangeState<B>();
    g_log.clear();
    machine.reset();
    // Stops the test before the indexing and the iterator arithmetic below if entries are missing.
    ASSERT_EQ(g_log.size(), 4u);
    EXPECT_EQ(g_log[0], "exit B current B");
    std::vector<std::string> deletes(g_log.begin() + 1, g_log.end());
    // Sorted because the test does not fix the order in which the states are deleted, just that
    // each goes once.
    std::sort(deletes.begin(), deletes.end());
    EXPECT_EQ(deletes, (std::vector<std::string>{"delete A", "delete B", "delete C"}));
}
} // namespace
