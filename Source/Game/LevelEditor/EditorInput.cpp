/*
 * Turns a press and the current focus into a decision. The functions keep no state and change
 * nothing, so the caller has to carry out the navigation, panel opening or panning they return.
 */
#include "Game/LevelEditor/EditorInput.h"

namespace LevelEditor
{
DirectionStep StepForDirection(Direction direction, bool fromStick, EditorFocus focus)
{
    DirectionStep step;
    // On the card the stick still steps down; its other directions, like all
    // of them on the grid, only move the cursor.
    const bool ignored = fromStick && (focus.grid || (focus.card && direction != Direction::Down));
    if (ignored)
        return step;
    // Inside a panel the stick and the keys are treated alike, and no other panel is offered.
    step.navigate = true;
    if (focus.grid)
    {
        switch (direction)
        {
        case Direction::Up:
            step.openWhenUnused = Panel::Tiles;
            break;
        case Direction::Left:
            step.openWhenUnused = Panel::Tools;
            break;
        case Direction::Right:
            step.openWhenUnused = Panel::Ops;
            break;
        // Down has no panel, so an unused press ends there.
        case Direction::Down:
            break;
        }
    }
    return step;
}

bool BackFocusesExit(bool closedAPanel, EditorFocus focus)
{
    // A Back that closed a panel is used up and does not also jump to EXIT.
    return !closedAPanel && focus.grid;
}

glm::vec2 PanFromInput(std::optional<float> wasdX, std::optional<float> wasdY, std::optional<float> stickX,
                       std::optional<float> stickY, EditorFocus focus)
{
    if (!focus.grid && !focus.card)
        return {0.0f, 0.0f};
    const auto nonZero = [](std::optional<float> value) { return value.has_value() && *value != 0.0f; };
    // One source supplies both axes: WASD x of 1 with stick y of 0.5 gives (1, 0), not a mix.
    if (nonZero(wasdX) || nonZero(wasdY))
        return {wasdX.value_or(0.0f), wasdY.value_or(0.0f)};
    if (nonZero(stickX) || nonZero(stickY))
        return {stickX.value_or(0.0f), stickY.value_or(0.0f)};
    return {0.0f, 0.0f};
}
} // namespace LevelEditor
