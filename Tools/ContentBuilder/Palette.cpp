/*
 * Reads colours from a text file into a map and looks them up by name. Load leaves blank lines and
 * comments to SplitWords, which still passes "#1a1930" through as a word because no space follows
 * its '#'.
 */
#include "Palette.h"

#include "ScriptText.h"

#include <stdexcept>

namespace Content
{
Palette Palette::Load(const std::filesystem::path& path)
{
    Palette palette;
    int lineNumber = 0;
    for (const std::string& line : ReadScriptLines(path))
    {
        ++lineNumber;
        const std::vector<std::string> words = SplitWords(line);
        if (words.empty())
            continue;
        // Blank and comment lines have been counted too, so this number matches the one an editor
        // shows.
        const std::string where = path.string() + ":" + std::to_string(lineNumber);
        if (words.size() != 2 || words[1].size() != 7 || words[1][0] != '#')
            throw std::runtime_error(where + ": expected \"<name> #rrggbb\"");
        // "#1a1930" gives 0x1a1930; the casts keep the low byte of each shift, so r is 0x1a, g
        // 0x19 and b 0x30. A name given twice keeps its later colour.
        const unsigned long value = std::stoul(words[1].substr(1), nullptr, 16);
        palette.Add(words[0], Rgba{static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
                                   static_cast<uint8_t>(value), 255});
    }
    return palette;
}

const Rgba* Palette::Find(const std::string& name) const
{
    const auto found = m_colours.find(name);
    return found != m_colours.end() ? &found->second : nullptr;
}
} // namespace Content
