/*
 * Parses the clip table into ClipRow records, one per non-blank line, and checks each row as it
 * goes. Expect turns a broken rule into an exception, and ReadClipTable catches it to put the file
 * and line in front. Code that uses the rows can count on unique names, a first cell of 0 or more,
 * at least one frame and exactly one duration per frame.
 */
#include "ClipTable.h"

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

std::vector<int> ReadDurations(const std::string& word, int frames)
{
    std::vector<int> durations;
    std::size_t start = 0;
    // Allowing start to equal the size means a trailing comma hands an empty last value to
    // ParseInt instead of being ignored.
    while (start <= word.size())
    {
        const std::size_t comma = word.find(',', start);
        const std::string value = word.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        durations.push_back(ParseInt(value));
        Expect(durations.back() >= 0, "a duration is 0 ms or more");
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // A single value stands for every frame: "35" with 16 frames becomes sixteen entries of 35.
    if (durations.size() == 1)
        durations.assign(static_cast<std::size_t>(frames), durations.front());
    Expect(static_cast<int>(durations.size()) == frames,
           "\"" + word + "\" gives " + std::to_string(durations.size()) + " durations for " + std::to_string(frames) +
               " frames");
    return durations;
}
} // namespace

std::vector<ClipRow> ReadClipTable(const std::filesystem::path& path)
{
    std::vector<ClipRow> rows;
    std::set<std::string> names;
    const std::vector<std::string> lines = ReadScriptLines(path);
    for (std::size_t index = 0; index < lines.size(); ++index)
    {
        try
        {
            const std::vector<std::string> words = SplitWords(lines[index]);
            if (words.empty())
                continue;
            Expect(words.size() == 8,
                   "expected \"<clip> <first> <frames> <durations> yes|no <priority> <offset x> <offset y>\"");
            ClipRow row;
            row.name = words[0];
            // insert reports false for a repeated name. Names must differ because
            // WriteClipPreviews uses them as file names.
            Expect(names.insert(row.name).second, "clip \"" + row.name + "\" has a row already");
            row.first = ParseInt(words[1]);
            row.frames = ParseInt(words[2]);
            // Checked before ReadDurations, which converts frames to size_t.
            Expect(row.first >= 0 && row.frames > 0, "a clip starts at cell 0 or later and has frames");
            row.durationsMs = ReadDurations(words[3], row.frames);
            Expect(words[4] == "yes" || words[4] == "no", "loop is \"yes\" or \"no\"");
            row.loop = words[4] == "yes";
            row.priority = ParseInt(words[5]);
            row.offsetX = ParseFloat(words[6]);
            row.offsetY = ParseFloat(words[7]);
            rows.push_back(std::move(row));
        }
        catch (const std::runtime_error& error)
        {
            throw std::runtime_error(path.string() + ":" + std::to_string(index + 1) + ": " + error.what());
        }
    }
    // Outside the try block, since an empty table has no line to point to.
    Expect(!rows.empty(), path.string() + ": no clips");
    return rows;
}
} // namespace Content
