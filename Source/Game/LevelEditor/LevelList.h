#pragma once
// The load dialog's lists. Each category's levels are read once when the
// dialog opens: "Official" from the level package's sub-package of that name
// (in the asset map's order), "Local" from the user's level folder (in
// directory order). A package or sub-package that is missing, or a folder
// that cannot be made or read, lists no levels and gives one warning naming
// what is missing or the folder and the reason.
//
// A list shows six rows at a time; moving the focus past the window scrolls
// it a row at a time, and the list's root moves up a row per step down.

#include <string>
#include <vector>

namespace LevelEditor
{
class Data;

struct CategoryLevels
{
    std::vector<std::string> names;
    std::string warning; // empty when the category was read
};

CategoryLevels ListCategoryLevels(const std::string& category);

// "ERROR CODE: " with the failed load's code, a new line and its message.
std::string LoadErrorMessage(const Data& data);

class LevelListWindow
{
  public:
    static constexpr int kRows = 6;
    static constexpr float kRootY = 200.0f;
    static constexpr float kRowHeight = 30.0f;

    // A category's list, from its first row.
    void Reset(int rowCount);
    // Refused (false) past either end.
    bool Scroll(int delta);
    // Scrolls so that the focused row shows.
    void Follow(int row);

    bool Shows(int row) const { return row >= first && row <= last; }
    bool ShowsArrowUp() const { return first > 0; }
    bool ShowsArrowDown() const { return last < count - 1; }
    int GetFirst() const { return first; }
    int GetLast() const { return last; }
    float GetRootY() const { return rootY; }

  private:
    int first = 0;
    int last = kRows - 1;
    int count = 0;
    float rootY = kRootY;
};
} // namespace LevelEditor
