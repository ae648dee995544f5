#include "Engine/Source/Input/InputMapper.h"

#include <algorithm>
#include <stdexcept>

namespace Input
{
namespace
{
uint64_t s_nextSerial = 1;
}

InputMapper::InputMapper(const ContextTable* contextTable)
    : contexts(contextTable), onMappedInput(this), serial(s_nextSerial++)
{
}

void InputMapper::PushContext(const std::string& contextName)
{
    auto found = contexts->find(contextName);
    if (found == contexts->end())
        throw std::runtime_error("Invalid input context pushed");
    stack.push_back(found->second.get());
}

void InputMapper::PopContext()
{
    if (stack.empty())
        throw std::runtime_error("Cannot pop input context, no contexts active!");
    stack.pop_back();
    ClearRecord();
}

void InputMapper::RemoveContext(const std::string& contextName)
{
    if (stack.empty())
        throw std::runtime_error("Cannot remove input context, no contexts active!");
    auto found = contexts->find(contextName);
    if (found == contexts->end())
        return;
    auto topmost = std::find(stack.rbegin(), stack.rend(), found->second.get());
    if (topmost == stack.rend())
        return;
    stack.erase(std::next(topmost).base());
    ClearRecord();
}

void InputMapper::BeginFrame()
{
    mappedInput.actions.clear();
    mappedInput.rangesThisFrame.clear();
}

const InputContext* InputMapper::FindTopmost(Finder finder, const RawInput& raw, std::vector<MappedName>& names) const
{
    for (auto context = stack.rbegin(); context != stack.rend(); ++context)
        if (((*context)->*finder)(raw, names))
            return *context;
    return nullptr;
}

void InputMapper::Release(Finder finder, const RawInput& raw, std::unordered_set<MappedName, MappedNameHash>& from)
{
    if (!FindTopmost(finder, raw, scratch))
        return;
    for (const MappedName& name : scratch)
        from.erase(name);
}

void InputMapper::ReleaseActions(const RawInput& raw)
{
    Release(&InputContext::FindActions, raw, mappedInput.actions);
}

void InputMapper::ReleaseStates(const RawInput& raw)
{
    if (!FindTopmost(&InputContext::FindStates, raw, scratch))
        return;
    for (const MappedName& name : scratch)
        LetGo(raw, name);
}

void InputMapper::ClearRecord()
{
    mappedInput.Clear();
    holdCount = 0;
}

void InputMapper::Hold(const RawInput& raw, const MappedName& state)
{
    mappedInput.states.insert(state);
    for (size_t i = 0; i < holdCount; ++i)
        if (holds[i].side == state.value && holds[i].raw == raw.name && holds[i].state == state.name)
            return;
    if (holdCount == holds.size())
        holds.emplace_back();
    StateHold& hold = holds[holdCount++];
    hold.raw.assign(raw.name);
    hold.state.assign(state.name);
    hold.side = state.value;
}

void InputMapper::LetGo(const RawInput& raw, const MappedName& state)
{
    bool stillHeld = false;
    for (size_t i = 0; i < holdCount;)
    {
        StateHold& hold = holds[i];
        if (hold.state != state.name)
        {
            ++i;
            continue;
        }
        if (hold.raw == raw.name && hold.side == state.value)
        {
            // Swapped, not erased, so that the strings keep their room.
            std::swap(hold, holds[--holdCount]);
            continue;
        }
        stillHeld = true;
        ++i;
    }
    if (!stillHeld)
        mappedInput.states.erase(state);
}

void InputMapper::HandleDigital(const std::vector<RawInput>& inputs, bool pressed, bool flag)
{
    for (const RawInput& raw : inputs)
    {
        // Actions. An edge that happened in this frame stays visible for the
        // frame: neither a repeat nor a release later in the same frame takes
        // back a press that already fired.
        bool repeat = pressed && flag;
        bool edge = pressed ? !flag : flag;
        if (edge)
        {
            ActionEdge wanted = pressed ? ActionEdge::Down : ActionEdge::Up;
            if (FindTopmost(&InputContext::FindActions, raw, scratch))
                for (const MappedName& name : scratch)
                    if (name.Edge() == wanted)
                        mappedInput.actions.insert(name);
        }
        else if (!repeat)
        {
            ReleaseActions(raw);
        }

        // States.
        if (!pressed)
        {
            ReleaseStates(raw);
            continue;
        }
        if (FindTopmost(&InputContext::FindStates, raw, scratch))
            for (const MappedName& name : scratch)
                Hold(raw, name);
    }
}

void InputMapper::HandleAnalog(const std::vector<RawInput>& inputs, float value, float previousValue)
{
    const int32_t now = Sign(value);
    const int32_t before = Sign(previousValue);
    for (const RawInput& raw : inputs)
    {
        // An axis never takes an action back: what it fired this frame stays,
        // as a digital tap does, and what a button or key fired under the same
        // name is not the axis's to remove (a resting stick reports jitter all
        // the time).
        if (FindTopmost(&InputContext::FindActions, raw, scratch))
        {
            for (const MappedName& name : scratch)
            {
                bool entered = name.actionDirection == now && name.actionDirection != before;
                bool left = name.actionDirection == before && name.actionDirection != now;
                if ((entered && name.Edge() == ActionEdge::Down) || (left && name.Edge() == ActionEdge::Up))
                    mappedInput.actions.insert(name);
            }
        }

        // States follow the side the axis is on now; the axis lets go of the
        // side it has just left, so a jump from one side to the other releases
        // the first, unless another binding (a d-pad) holds it too.
        if (FindTopmost(&InputContext::FindStates, raw, scratch))
        {
            for (const MappedName& name : scratch)
            {
                if (name.value == now)
                    Hold(raw, name);
                else if (name.value == before && before != now)
                    LetGo(raw, name);
            }
        }
    }
}

void InputMapper::HandleRange(const std::vector<RawInput>& inputs, double x)
{
    for (const RawInput& raw : inputs)
    {
        const InputContext* context = FindTopmost(&InputContext::FindRanges, raw, scratch);
        if (!context || raw.kind == RawInputKind::None)
            continue;
        const DeadzoneTable* deadzones = context->GetDeadzones();
        const RangeConverter* converter = context->GetRangeConverter();
        for (const MappedName& range : scratch)
        {
            const RangeConversion* conversion = converter ? converter->Find(range) : nullptr;
            double sensitivity = context->GetSensitivity(range);
            // Coming to rest is news of the frame as much as moving is.
            if (raw.kind == RawInputKind::Axis && deadzones && deadzones->Contains(range, x))
            {
                mappedInput.rangesThisFrame[range] = 0;
                mappedInput.ranges[range] = 0;
                continue;
            }
            double value = raw.kind == RawInputKind::Axis ? AxisRangeValue(x, sensitivity, conversion)
                                                          : KeyRangeValue(x, range.value, sensitivity, conversion);
            mappedInput.rangesThisFrame[range] = value;
            mappedInput.ranges[range] = value;
        }
    }
}

void InputMapper::Dispatch(int32_t deviceId)
{
    onMappedInput.Invoke(deviceId, mappedInput);
}
} // namespace Input
