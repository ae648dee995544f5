/*
 * Holds the line reader, word splitter and number parsers that the script readers share.
 * ReadScriptLines keeps blank and comment lines, so a caller can turn an index into a line number.
 * SplitWords and the parsers know neither file nor line, so their callers add the place to the
 * message.
 */
#include "ScriptText.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <stdexcept>

namespace Content
{
std::vector<std::string> ReadScriptLines(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error(path.string() + ": cannot be read");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(file, line))
    {
        // The file is opened in binary, so a Windows line end leaves its '\r' here; kept, it would
        // make a map's "end\r" differ from "end".
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> SplitWords(const std::string& line)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size())
    {
        if (std::isspace(static_cast<unsigned char>(line[i])))
        {
            ++i;
            continue;
        }
        if (line[i] == '#' && (i + 1 == line.size() || std::isspace(static_cast<unsigned char>(line[i + 1]))))
            break;
        if (line[i] == '"')
        {
            const std::size_t end = line.find('"', i + 1);
            if (end == std::string::npos)
                throw std::runtime_error("unterminated quote in \"" + line + "\"");
            // The quotes are left out, and "" gives an empty word instead of being dropped.
            words.push_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        // A bare word runs to the next space, so a '#' or a quote inside it is an ordinary
        // character.
        std::size_t end = i;
        while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end])))
            ++end;
        words.push_back(line.substr(i, end - i));
        i = end;
    }
    return words;
}

namespace
{
template <class T> T ParseNumber(const std::string& word, const char* kind)
{
    T value{};
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word has to be used up: "12px" parses as 12 but stops before the 'p', so it is
    // refused.
    if (error != std::errc() || end != word.data() + word.size())
        throw std::runtime_error("\"" + word + "\" is not " + kind);
    return value;
}
} // namespace

int ParseInt(const std::string& word)
{
    return ParseNumber<int>(word, "a whole number");
}

float ParseFloat(const std::string& word)
{
    return ParseNumber<float>(word, "a number");
}
} // namespace Content
