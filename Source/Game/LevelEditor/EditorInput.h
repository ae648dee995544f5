#pragma once
// How the editor reads a direction, Back and the pan ranges by where the
// focus is: on the grid (no panel open), on the controls card, or in a panel.
// The stick moves the cursor over the grid, so its direction actions never
// open a panel or leave the grid; the keys open the panel on their side when
// nothing else took the press.

#include "Game/LevelEditor/EditorPanels.h"

#include <glm/vec2.hpp>
#include <optional>

namespace LevelEditor
{
enum class Direction
{
    Up,
    Down,
    Left,
    Right
};

struct EditorFocus
{
    bool grid = false; // the root context is the active leaf
    bool card = false; // the controls card's context is the active leaf
};

struct DirectionStep
{
    bool navigate = false; // hand the direction to the root context
    // Opened when the navigation neither moved the focus nor ran an edge.
    std::optional<Panel> openWhenUnused;
};

DirectionStep StepForDirection(Direction direction, bool fromStick, EditorFocus focus);

// Back after the innermost open panel was closed (or none was open): true
// when the focus goes to the operations list's last button, EXIT.
bool BackFocusesExit(bool closedAPanel, EditorFocus focus);

// The frame's pan from one input: the WASD ranges when either is present and
// non-zero, else the stick's; nothing while a panel has the focus. An absent
// component counts 0.
glm::vec2 PanFromInput(std::optional<float> wasdX, std::optional<float> wasdY, std::optional<float> stickX,
                       std::optional<float> stickY, EditorFocus focus);
} // namespace LevelEditor
