/*
 * Turns a device's mapped input into held, pressed and released flags for each action. The batch
 * read calls the single read once per action, and both take their names from one table shared by
 * all calls.
 */
#include "Game/Players/PlayerInput.h"

#include "Engine/Source/Input/MappedInput.h"

#include <string>
#include <vector>

namespace
{
struct ActionNames
{
    Input::MappedName held;
    Input::MappedName pressed;
    Input::MappedName released;
};

const std::vector<ActionNames>& Names()
{
    // Built at the first call and kept from then on. Row i belongs to the stem at i in
    // kPlayerActionNames, so the stems must stay in PlayerAction order.
    static const std::vector<ActionNames> names = []
    {
        std::vector<ActionNames> built;
        built.reserve(kPlayerActionCount);
        for (std::string_view stem : kPlayerActionNames)
        {
            const std::string name(stem);
            built.push_back(ActionNames{Input::MappedName("STATE_" + name + "Held"),
                                        Input::MappedName("ACTION_" + name + "Pressed"),
                                        Input::MappedName("ACTION_" + name + "Released")});
        }
        return built;
    }();
    return names;
}
} // namespace

PlayerActionInput ReadPlayerAction(const Input::MappedInput& input, PlayerAction action)
{
    // The enum value is the row index, so it must be below kPlayerActionCount.
    const ActionNames& names = Names()[static_cast<size_t>(action)];
    return PlayerActionInput{input.HasState(names.held), input.HasAction(names.pressed),
                             input.HasAction(names.released)};
}

void ReadPlayerActions(const Input::MappedInput& input, std::array<PlayerActionInput, kPlayerActionCount>& actions)
{
    for (size_t i = 0; i < kPlayerActionCount; ++i)
        actions[i] = ReadPlayerAction(input, static_cast<PlayerAction>(i));
}
