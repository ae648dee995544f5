#pragma once
// Painting the grid. A press puts the brush down on the cell under the
// cursor (the left button in place mode, the right one in remove mode; the
// mode stays until the other button is pressed) and, while it is held, every
// cell the cursor crosses is painted too; the release lifts it. The change
// goes into the level's first layer and onto the grid at once; there is no
// undo.

#include <glm/vec2.hpp>

namespace LevelEditor
{
class Data;
class Grid;

inline constexpr unsigned kPlaceMode = 0;
inline constexpr unsigned kRemoveMode = 1;

// Places or removes at the cell under the world position by the level's edit
// mode. False, changing nothing, while the cursor is idle or the cell lies
// outside the grid; a point less than a cell left of or below the grid
// truncates to column or row 0.
bool ApplyBrush(Grid& grid, Data& data, glm::vec2 world, bool cursorActive);

class BrushStroke
{
  public:
    // A mouse press (or Accept, which keeps the mode): sets the mode for a
    // mouse press, then puts the brush down when the grid has the focus.
    void Press(Grid& grid, Data& data, glm::vec2 world, bool cursorActive, bool gridFocused, bool removeButton);
    void Accept(Grid& grid, Data& data, glm::vec2 world, bool cursorActive, bool gridFocused);
    // A held press: paints again while the brush is down.
    void Hold(Grid& grid, Data& data, glm::vec2 world, bool cursorActive, bool gridFocused);
    void Release() { painting = false; }
    bool IsPainting() const { return painting; }

  private:
    bool painting = false;
};
} // namespace LevelEditor
