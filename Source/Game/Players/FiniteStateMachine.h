#pragma once
// A small state machine whose states are objects of their own classes, found by
// their class. The players and the thrown weapons run on it.
//
// A transition into state T from state S is allowed only when T's table of
// entry handlers holds an entry for S; the entry's function (which may be
// null: allowed, no work) runs as part of the transition. A transition runs,
// in this fixed order: the old state's Exit; the new state's entry handler for
// the old state, while `current` still names the old state; the switch of
// `current`; the new state's Enter (so whatever Enter fires already sees the
// new state). States rely on that order: an entry handler sets a field that
// Enter reads.
//
// A transition that is not allowed is refused before anything runs: the machine
// stays as it was (TryChangeState reports it; ChangeState asserts in debug
// builds, since every transition the program asks for is registered).
//
// The machine owns its states. Building it is the owner's work (AddState each
// state, Start the first one, register the entry handlers); the machine never
// enters its first state by itself. Destroying it runs the current state's Exit
// once, then deletes every state; no entry handler runs and no state is
// entered. A transition looks up two hash maps and calls plain functions: it
// allocates nothing.

#include <cassert>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>

class FiniteStateMachine;

// What a state's Update returns. Only ChangeState and NoChange make one, so
// every path through an Update ends in a transition or an explicit no change.
class StateResult
{
  public:
    bool operator==(const StateResult&) const = default;

  private:
    friend class FiniteStateMachine;
    StateResult() = default;
};

class FiniteStateInterface
{
  public:
    explicit FiniteStateInterface(std::type_index type) : type(type) {}
    virtual ~FiniteStateInterface() = default;
    FiniteStateInterface(const FiniteStateInterface&) = delete;
    FiniteStateInterface& operator=(const FiniteStateInterface&) = delete;

    virtual void Enter() {}
    virtual StateResult Update(float dt);
    virtual void Exit() {}
    // Runs this state's entry handler for the state being left.
    virtual void HandleEvent(FiniteStateInterface& leaving) = 0;
    // Whether a transition into this state from a state of that type is allowed.
    virtual bool AcceptsEntryFrom(std::type_index from) const = 0;

    void SetStateTable(FiniteStateMachine* owner) { machine = owner; }

    // The most-derived state class.
    std::type_index type;
    FiniteStateMachine* machine = nullptr;
};

template <typename T> class FiniteState : public FiniteStateInterface
{
  public:
    using EntryHandler = void (*)(T& entered, FiniteStateInterface& left);

    FiniteState() : FiniteStateInterface(typeid(T)) {}

    void HandleEvent(FiniteStateInterface& leaving) override
    {
        const auto found = handlers.find(leaving.type);
        if (found != handlers.end() && found->second)
            found->second(static_cast<T&>(*this), leaving);
    }

    bool AcceptsEntryFrom(std::type_index from) const override { return handlers.contains(from); }

    // Allows the transition from From, running `handler` (null: no work) on it.
    template <typename From> void AllowEntryFrom(EntryHandler handler = nullptr) { handlers[typeid(From)] = handler; }

    // Keyed by the type of the state being left.
    std::unordered_map<std::type_index, EntryHandler> handlers;
};

class FiniteStateMachine
{
  public:
    FiniteStateMachine() = default;
    FiniteStateMachine(const FiniteStateMachine&) = delete;
    FiniteStateMachine& operator=(const FiniteStateMachine&) = delete;

    ~FiniteStateMachine()
    {
        if (current)
            current->Exit();
        current = nullptr;
        states.clear();
    }

    // Creates the state, files it under its type and links it to this machine.
    template <typename T, typename... Args> T& AddState(Args&&... args)
    {
        auto state = std::make_unique<T>(std::forward<Args>(args)...);
        T& added = *state;
        state->SetStateTable(this);
        states[typeid(T)] = std::move(state);
        return added;
    }

    // Makes the state current and enters it, with no Exit and no entry handler:
    // the first state of a new machine.
    template <typename T> void Start()
    {
        current = &Get<T>();
        current->Enter();
    }

    template <typename T> T& Get() { return static_cast<T&>(*states.at(typeid(T))); }
    template <typename T> bool IsIn() const { return current && current->type == typeid(T); }

    // True and transitioned when the transition is allowed; false with nothing
    // run and nothing changed otherwise.
    bool TryChangeState(std::type_index target)
    {
        const auto found = states.find(target);
        if (found == states.end() || !current || !found->second->AcceptsEntryFrom(current->type))
            return false;
        FiniteStateInterface& next = *found->second;
        FiniteStateInterface& previous = *current;
        previous.Exit();
        next.HandleEvent(previous);
        current = &next;
        next.Enter();
        return true;
    }

    StateResult ChangeState(std::type_index target)
    {
        [[maybe_unused]] const bool changed = TryChangeState(target);
        assert(changed && "FiniteStateMachine: a transition without an entry handler was asked for");
        return StateResult();
    }

    template <typename T> StateResult ChangeState() { return ChangeState(typeid(T)); }

    StateResult NoChange() const { return StateResult(); }

    StateResult Update(float dt)
    {
        assert(current && "FiniteStateMachine: updated before its first state was started");
        return current ? current->Update(dt) : NoChange();
    }

    std::unordered_map<std::type_index, std::unique_ptr<FiniteStateInterface>> states;
    FiniteStateInterface* current = nullptr;
};

inline StateResult FiniteStateInterface::Update(float)
{
    return machine->NoChange();
}
