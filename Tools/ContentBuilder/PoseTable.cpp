/*
 * Parses a pose table into rows of part placements, checking it as it goes. ReadPoseTable splits
 * each line into words, cuts a row into groups at the "|" words and hands each group to
 * ReadPlacement. The helpers throw bare messages, and the loop's handler puts the file and line in
 * front of them. The "cells" line has to come before the first row.
 */
#include "PoseTable.h"

#include "ScriptText.h"

#include <set>
#include <stdexcept>

namespace Content
{
namespace
{
void Expect(bool condition, const std::string& what)
{
    if (!condition)
        throw std::runtime_error(what);
}

PartPlacement ReadPlacement(const std::vector<std::string>& words)
{
    Expect(words.size() == 4 || words.size() == 5, "expected \"<part> <x> <y> <degrees> [mirror]\"");
    PartPlacement placement;
    placement.part = words[0];
    placement.x = ParseFloat(words[1]);
    placement.y = ParseFloat(words[2]);
    placement.degrees = ParseFloat(words[3]);
    if (words.size() == 5)
    {
        Expect(words[4] == "mirror", "unexpected \"" + words[4] + "\" (only \"mirror\" may follow the angle)");
        placement.mirror = true;
    }
    return placement;
}
} // namespace

PoseTable ReadPoseTable(const std::filesystem::path& path)
{
    PoseTable table;
    // Cell numbers seen so far. Rows may come in any order and leave gaps, but a cell may have one
    // row at most.
    std::set<int> cells;
    const std::vector<std::string> lines = ReadScriptLines(path);
    for (std::size_t index = 0; index < lines.size(); ++index)
    {
        try
        {
            const std::vector<std::string> words = SplitWords(lines[index]);
            if (words.empty())
                continue;
            if (words[0] == "cells")
            {
                Expect(words.size() == 4, "expected \"cells <width> <height> <columns>\"");
                // A column count of 0 means that no "cells" line has been read. This works because
                // the check below refuses a count of 0 from the file.
                Expect(table.columns == 0, "a second \"cells\" line");
                table.cellWidth = ParseInt(words[1]);
                table.cellHeight = ParseInt(words[2]);
                table.columns = ParseInt(words[3]);
                Expect(table.cellWidth > 0 && table.cellHeight > 0 && table.columns > 0,
                       "cell size and columns must be positive");
                continue;
            }
            Expect(table.columns != 0, "\"cells\" must come before the first row");
            PoseRow row;
            row.cell = ParseInt(words[0]);
            Expect(row.cell >= 0, "a cell number is 0 or more");
            Expect(cells.insert(row.cell).second, "cell " + words[0] + " has a row already");
            std::vector<std::string> group;
            // k runs one past the last word, so that the end of the line closes the last group
            // just as a "|" does. "0 Torso 44 30 0 | Head 45 20 -3" closes Torso at the bar and
            // Head at k == words.size().
            for (std::size_t k = 1; k <= words.size(); ++k)
            {
                if (k < words.size() && words[k] != "|")
                {
                    group.push_back(words[k]);
                    continue;
                }
                // An empty group is skipped, so a trailing "|" does no harm and a row with a cell
                // number alone is a cell without parts.
                if (!group.empty())
                    row.placements.push_back(ReadPlacement(group));
                group.clear();
            }
            table.rows.push_back(std::move(row));
        }
        catch (const std::runtime_error& error)
        {
            throw std::runtime_error(path.string() + ":" + std::to_string(index + 1) + ": " + error.what());
        }
    }
    Expect(table.columns != 0, path.string() + ": no \"cells\" line");
    return table;
}
} // namespace Content
