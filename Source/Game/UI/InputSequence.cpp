/*
 * Matches input records against one expected step at a time; progress is both the number of steps
 * matched and the index of the next one.
 */
#include "Game/UI/InputSequence.h"

#include <algorithm>

void InputSequence::SetSequence(std::vector<std::string> actions)
{
    sequence = std::move(actions);
    progress = 0;
}

void InputSequence::SetIgnoredActions(std::vector<std::string> actions)
{
    ignoredActions = std::move(actions);
}

bool InputSequence::Update(const Input::MappedInput& input)
{
    if (input.actions.empty() || sequence.empty())
        return false;
    if (input.HasAction(sequence[progress]))
    {
        if (++progress < static_cast<int>(sequence.size()))
            return false;
        // Starting over here also keeps progress below the sequence size, which the index above
        // relies on.
        progress = 0;
        return true;
    }
    if (std::any_of(ignoredActions.begin(), ignoredActions.end(),
                    [&](const std::string& ignored) { return input.HasAction(ignored); }))
        return false;
    progress = 0;
    return false;
}
