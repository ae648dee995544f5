/*
 * Supplies a load dialog with the level names of a category, the text for a failed load, and the
 * arithmetic of a scrolling list. Failures to list come back as a warning beside an empty list,
 * not as an exception. LevelListWindow works on row numbers alone, so Reset has to give it the row
 * count before it can scroll.
 */
#include "Game/LevelEditor/LevelList.h"

#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/Assets/Package.h"
#include "Game/Levels/LevelData.h"
#include "Game/Levels/LevelFiles.h"
#include "Game/Levels/LevelRegistry.h"

#include <exception>

namespace LevelEditor
{
CategoryLevels ListCategoryLevels(const std::string& category)
{
    CategoryLevels levels;
    if (category == Data::kLocalCategory)
    {
        try
        {
            LevelFiles::ListNames();
            levels.names = LevelFiles::GetNames();
        }
        catch (const std::exception& error)
        {
            // Makes sure a failure never leaves names beside the warning.
            levels.names.clear();
            levels.warning =
                "The local levels in \"" + LevelFiles::GetFolder().string() + "\" cannot be listed: " + error.what();
        }
        return levels;
    }
    std::shared_ptr<AssetRegistry::Package>* package = AssetRegistry::FindPackage(LevelRegistry::kPackage);
    // The lookup gives a pointer to a shared pointer, so both levels are tested before use.
    if (package == nullptr || !*package)
    {
        levels.warning = std::string("The level package \"") + LevelRegistry::kPackage +
                         "\" is missing; the category \"" + category + "\" lists no levels";
        return levels;
    }
    const auto& categories = (*package)->GetSubPackages();
    const auto found = categories.find(category);
    if (found == categories.end() || !found->second)
    {
        levels.warning = std::string("The level package \"") + LevelRegistry::kPackage + "\" has no category \"" +
                         category + "\"; it lists no levels";
        return levels;
    }
    for (const auto& [name, asset] : found->second->GetAssets())
        levels.names.push_back(name);
    return levels;
}

std::string LoadErrorMessage(const Data& data)
{
    return "ERROR CODE: " + data.errorCode + "\n" + data.errorText;
}

void LevelListWindow::Reset(int rowCount)
{
    count = rowCount;
    first = 0;
    // Stays 5 even for a shorter list; Scroll then refuses to move down because last is already at
    // or past the end.
    last = kRows - 1;
    rootY = kRootY;
}

bool LevelListWindow::Scroll(int delta)
{
    // Both ends are tested before anything changes. With 8 rows and the window at 0 to 5, a delta
    // of 2 gives 2 to 7 and rootY 260, while 3 is refused whole.
    if (first + delta < 0 || last + delta >= count)
        return false;
    first += delta;
    last += delta;
    rootY += kRowHeight * static_cast<float>(delta);
    return true;
}

void LevelListWindow::Follow(int row)
{
    // Moves by just the shortfall: with the window at 0 to 5, row 7 scrolls it by 2.
    if (row > last)
        Scroll(row - last);
    else if (row < first)
        Scroll(row - first);
}
} // namespace LevelEditor
