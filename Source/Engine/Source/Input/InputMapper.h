#pragma once
// One mapper per input device. It holds the device's stack of active contexts
// (the last is the top; one context may stand in it several times), turns the
// device's raw events into the mapped names of its MappedInput, and once per
// frame hands that record to the handlers subscribed to the device.
//
// The topmost context that maps a raw input wins, separately for actions,
// states and ranges: the top context may take a key's actions while a lower
// one supplies its states. A context that lists a raw input with no names
// still counts as mapping it, which lets a context mask what lies below.
//
// Frame: BeginFrame clears the actions and this frame's ranges; events update
// the record at once; Dispatch delivers it. So an action is seen in exactly
// the frame of its edge, a state from its press until its release, and a
// range keeps its last value until it changes or the stack is popped.
//
// Axes: each event is compared with the value the axis had before that event
// (the manager passes it), so a side entered and left within one frame fires
// both edges, as a quick tap of a key does. An axis only adds actions; it never
// removes one, so a d-pad press is not lost to the stick's jitter in the same
// frame, and it releases only the state of the side it has just left.
//
// States: several raw inputs may bind one state (a d-pad button and a stick's
// side, two keys). The mapper remembers which raw input holds which state, and
// a state goes off only when the last of its holders lets go.

#include "Engine/Source/Core/Event.h"
#include "Engine/Source/Input/InputContext.h"
#include "Engine/Source/Input/MappedInput.h"
#include "Engine/Source/Input/RawInput.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Input
{
using ContextTable = std::unordered_map<std::string, std::unique_ptr<InputContext>>;

class InputMapper
{
  public:
    using MappedInputEvent = Delegate::Event<int32_t, const MappedInput&>;

    explicit InputMapper(const ContextTable* contextTable);
    InputMapper(const InputMapper&) = delete;
    InputMapper& operator=(const InputMapper&) = delete;

    // Throws std::runtime_error "Invalid input context pushed" for a name the
    // table lacks; the stack is then unchanged.
    void PushContext(const std::string& contextName);
    // Throws "Cannot pop input context, no contexts active!" on an empty stack.
    void PopContext();
    // Removes the topmost occurrence of the named context and clears the
    // record. A name not on the stack leaves stack and record as they are.
    // Throws "Cannot remove input context, no contexts active!" on an empty
    // stack.
    void RemoveContext(const std::string& contextName);

    const MappedInput& GetMappedInput() const { return mappedInput; }
    MappedInputEvent& GetMappedInputEvent() { return onMappedInput; }
    const std::vector<InputContext*>& GetContextStack() const { return stack; }
    // Distinct for every mapper the program makes, so that a binding made on a
    // device's old mapper is never taken for one on a new mapper of the same id.
    uint64_t GetSerial() const { return serial; }

    void BeginFrame();
    // pressed: down or up. flag: for a press, the event is an automatic
    // repeat; for a release, the release counts as an edge.
    void HandleDigital(const std::vector<RawInput>& inputs, bool pressed, bool flag);
    // Axis values in the manager's converted units, its dead zone applied;
    // previousValue is the axis before this event.
    void HandleAnalog(const std::vector<RawInput>& inputs, float value, float previousValue);
    // x: the raw axis value, or 1 and 0 for a key or button going down and up.
    void HandleRange(const std::vector<RawInput>& inputs, double x);
    void ReleaseActions(const RawInput& raw);
    void ReleaseStates(const RawInput& raw);
    void Dispatch(int32_t deviceId);

  private:
    using Finder = bool (InputContext::*)(const RawInput&, std::vector<MappedName>&) const;
    // The topmost context that maps the raw input for one kind, with its names.
    const InputContext* FindTopmost(Finder finder, const RawInput& raw, std::vector<MappedName>& names) const;
    void Release(Finder finder, const RawInput& raw, std::unordered_set<MappedName, MappedNameHash>& from);

    // A raw input (and, for an axis, the side it is on) holding a state.
    struct StateHold
    {
        std::string raw;
        std::string state;
        int32_t side = 0;
    };
    void Hold(const RawInput& raw, const MappedName& state);
    // Drops the hold of `raw` (on the state's side) and turns the state off
    // unless another hold keeps it on.
    void LetGo(const RawInput& raw, const MappedName& state);
    void ClearRecord();

    const ContextTable* contexts;
    std::vector<InputContext*> stack;
    MappedInputEvent onMappedInput;
    MappedInput mappedInput;
    uint64_t serial;
    std::vector<MappedName> scratch; // reused per event so that handling allocates nothing once grown
    // The first holdCount entries are live; the rest keep their strings' room
    // for the next holds.
    std::vector<StateHold> holds;
    size_t holdCount = 0;
};
} // namespace Input
