/*
 * Parses the text form of a level into a LevelFile::Level, line by line. Settings come first and
 * grid rows after them; each row is checked and written to the layer's cells as it is read. What
 * can only be judged at the end, such as missing modes or too few rows, is tested after the loop.
 * The first error throws, so a caller never gets a partly filled level.
 */
#include "Game/Levels/LevelSource.h"

#include "Game/Levels/LevelNames.h"
#include "Game/Levels/TileTypes.h"

#include <cctype>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace LevelSource
{
namespace
{
std::string Trim(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

// Returns the mode's bit, or 0 for an unknown word, which Parse reports. "Classic Oddball" adds up
// to 1 | 4 = 5.
uint32_t ModeBit(const std::string& word)
{
    if (word == "Classic")
        return 1u << 0;
    if (word == "Neo")
        return 1u << 1;
    if (word == "Oddball")
        return 1u << 2;
    return 0;
}

// 0 means an unknown symbol; Parse skips '.' before it asks, so '.' needs no case here.
uint32_t TypeOf(char symbol)
{
    switch (symbol)
    {
    case '#':
        return ColliderTile().GetTypeId();
    case '=':
        return PlatformTile().GetTypeId();
    case 'S':
        return SpawnPointTile().GetTypeId();
    case 'O':
        return OddballSpawnTile().GetTypeId();
    default:
        return 0;
    }
}
} // namespace

LevelFile::Level Parse(std::string_view text, const std::string& origin)
{
    LevelFile::Level level;
    level.width = kWidth;
    level.height = kHeight;
    level.category = "Official";
    LevelFile::Layer& layer = level.layers.emplace_back();
    uint32_t modes = 0;
    bool haveModes = false;
    std::vector<std::string> rows;

    std::istringstream lines{std::string(text)};
    std::string line;
    int lineNumber = 0;
    const auto fail = [&](const std::string& what)
    { throw std::runtime_error(origin + ":" + std::to_string(lineNumber) + ": " + what); };
    while (std::getline(lines, line))
    {
        ++lineNumber;
        // Trimming also removes the '\r' of Windows line ends, which would otherwise make a row
        // one cell too wide.
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == ';')
            continue;
        // A row may hold '=' as a platform cell, so the sign alone does not mark a setting: the
        // line must also start in lower case and come before the first row.
        const size_t equals = trimmed.find('=');
        // Keys are lower case; rows start with a cell symbol.
        if (rows.empty() && std::islower(static_cast<unsigned char>(trimmed[0])) && equals != std::string::npos)
        {
            const std::string key = Trim(std::string_view(trimmed).substr(0, equals));
            const std::string value = Trim(std::string_view(trimmed).substr(equals + 1));
            if (key == "name")
                level.name = value;
            else if (key == "modes")
            {
                // Set even for an empty value, so "modes =" is accepted with no bit set.
                haveModes = true;
                std::istringstream words(value);
                for (std::string word; words >> word;)
                {
                    const uint32_t bit = ModeBit(word);
                    if (bit == 0)
                        fail("unknown game mode \"" + word + "\"");
                    modes |= bit;
                }
            }
            else
                fail("unknown key \"" + key + "\"");
            continue;
        }
        if (static_cast<int32_t>(trimmed.size()) != kWidth)
            fail("a row has " + std::to_string(trimmed.size()) + " cells, not " + std::to_string(kWidth));
        if (static_cast<int32_t>(rows.size()) == kHeight)
            fail("more than " + std::to_string(kHeight) + " rows");
        // The text runs from the top down while y grows upwards: the first row gets y = 22, the
        // 23rd gets y = 0.
        const int32_t y = kHeight - 1 - static_cast<int32_t>(rows.size());
        for (int32_t x = 0; x < kWidth; ++x)
        {
            const char symbol = trimmed[static_cast<size_t>(x)];
            if (symbol == '.')
                continue;
            const uint32_t type = TypeOf(symbol);
            if (type == 0)
                fail(std::string("unknown cell '") + symbol + "'");
            layer.cells[x][y] = type;
        }
        rows.push_back(trimmed);
    }
    // An empty name is refused here too. Errors from here on carry the number of the last line
    // read.
    if (!LevelNames::IsSafe(level.name))
        fail("the name \"" + level.name + "\" cannot be a file name");
    if (!haveModes)
        fail("no \"modes\"");
    if (static_cast<int32_t>(rows.size()) != kHeight)
        fail(std::to_string(rows.size()) + " rows, not " + std::to_string(kHeight));
    level.gameModes = LevelFile::FormatGameModes(modes);
    return level;
}
} // namespace LevelSource
