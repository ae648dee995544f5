/*
 * Turns the text of an input file into numbered lines, tokens and section entries. Comments are
 * cut first, then InputSectionReader splits the text once and walks it forward, passing lines to a
 * callback whose returned text, if not empty, is reported before the walk goes on. The parsing
 * helpers return errors as values, while a failed file read throws. Lines, tokens and assignments
 * hold string views, so the text they were cut from must outlive them.
 */
#include "Engine/Source/Input/InputFileReader.h"

#include "Engine/Source/Assets/Asset.h"
#include "Engine/Source/Serialization/FileIO.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace Input
{
namespace
{
bool IsBlank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool HasBlank(std::string_view text)
{
    for (char c : text)
        if (IsBlank(c))
            return true;
    return false;
}
} // namespace

std::string ReadFileStrippingComments(const std::shared_ptr<AssetRegistry::Asset>& asset, std::string_view assetName,
                                      std::string_view marker)
{
    std::string why = "the asset is not registered";
    std::string path;
    std::vector<std::uint8_t> bytes;
    if (asset)
    {
        path = asset->GetOSPath().string();
        if (Serialization::ReadWholeFile(path, kMaxInputFileBytes, bytes, why))
            return StripComments(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), marker);
    }
    // The message's first words are what callers have always matched on.
    std::ostringstream message;
    // The finished message reads: Input file read is null! "name" ("path"): reason. The path part
    // is left out when there is no asset.
    message << "Input file read is null! " << std::quoted(assetName);
    if (!path.empty())
        message << " (" << std::quoted(path) << ")";
    message << ": " << why;
    throw std::runtime_error(message.str());
}

std::string StripComments(std::string_view raw, std::string_view marker)
{
    std::string result;
    result.reserve(raw.size());
    size_t start = 0;
    while (start < raw.size())
    {
        size_t end = raw.find('\n', start);
        bool hasFeed = end != std::string::npos;
        std::string_view line = raw.substr(start, (hasFeed ? end : raw.size()) - start);
        // An empty marker would be found at position 0 and cut every line to nothing, so it is
        // taken to mean no comments.
        if (!marker.empty())
            line = line.substr(0, line.find(marker));
        result.append(line);
        if (hasFeed)
            result.push_back('\n');
        start = hasFeed ? end + 1 : raw.size();
    }
    return result;
}

std::vector<InputFileLine> SplitInputLines(std::string_view text)
{
    std::vector<InputFileLine> lines;
    int number = 1;
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = Trim(text.substr(start, end - start));
        if (!line.empty())
            lines.push_back({number, line});
        ++number;
        start = end + 1;
    }
    return lines;
}

std::vector<std::string_view> SplitTokens(std::string_view line)
{
    std::vector<std::string_view> tokens;
    size_t i = 0;
    while (i < line.size())
    {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        size_t start = i;
        while (i < line.size() && !IsBlank(line[i]))
            ++i;
        if (i > start)
            tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

Assignment ParseAssignment(std::string_view line)
{
    Assignment result;
    // "JUMP = RAW_A" is accepted and so is "JUMP =RAW_A", but "JUMP= RAW_A" is refused. Only the
    // first '=' splits, so a later one belongs to the value.
    size_t equals = line.find('=');
    std::string_view left = Trim(line.substr(0, equals));
    if (equals == std::string_view::npos)
    {
        std::vector<std::string_view> tokens = SplitTokens(left);
        result.error =
            tokens.empty() ? std::string(kMissingValue) : "Expected '=' after \"" + std::string(tokens.front()) + "\"";
        return result;
    }
    if (left.empty())
    {
        result.error = kMissingValue;
        return result;
    }
    if (HasBlank(left))
    {
        result.error = "Expected one name before '=', found \"" + std::string(left) + "\"";
        return result;
    }
    if (!IsBlank(line[equals - 1]))
    {
        // A name runs until white space, so "NAME=" would be read as one name.
        result.error = "Expected a blank between \"" + std::string(left) + "\" and '='";
        return result;
    }
    std::string_view right = Trim(line.substr(equals + 1));
    if (right.empty())
    {
        result.error = kMissingValue;
        return result;
    }
    std::vector<std::string_view> values = SplitTokens(right);
    if (values.size() > 1)
    {
        result.error = "Unexpected text after \"" + std::string(values.front()) + "\"";
        return result;
    }
    result.name = left;
    result.value = right;
    return result;
}

std::optional<double> ParseNumber(std::string_view token)
{
    std::string text(token);
    // strtod skips leading white space, so a token starting with it has to be refused beforehand.
    if (text.empty() || IsBlank(text.front()))
        return std::nullopt;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // The whole token must be consumed, so "1.5x" fails; the finite test refuses "inf", "nan" and
    // overflow such as "1e999".
    if (end != text.c_str() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

int32_t SignOfLeadingInteger(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    int32_t sign = 1;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    {
        sign = text[i] == '-' ? -1 : 1;
        ++i;
    }
    // Looks only for a digit other than 0 and never builds the number, so long digit runs cannot
    // overflow: "-007" gives -1, while "-0" and "UP" give 0.
    bool nonZero = false;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        nonZero = nonZero || text[i] != '0';
    return nonZero ? sign : 0;
}

// m_lines holds views into m_text, so m_text must stay declared before it and must not change
// later. A copied reader's lines would still point into the first one's text.
InputSectionReader::InputSectionReader(std::string strippedText, std::string source)
    : m_text(std::move(strippedText)), m_source(std::move(source)), m_lines(SplitInputLines(m_text))
{
}

bool InputSectionReader::ReadSection(const Entry& entry)
{
    return Read(entry, true);
}

void InputSectionReader::ReadAll(const Entry& entry)
{
    Read(entry, false);
}

bool InputSectionReader::Read(const Entry& entry, bool stopAtEnd)
{
    while (m_next < m_lines.size())
    {
        const InputFileLine& line = m_lines[m_next++];
        std::vector<std::string_view> tokens = SplitTokens(line.text);
        // SplitInputLines drops blank lines, so front() has a token to return. END followed by
        // more text is reported yet still closes the section.
        if (stopAtEnd && tokens.front() == "END")
        {
            if (tokens.size() > 1)
                ReportBadLine(m_source, line.number, "Unexpected text after END");
            return true;
        }
        std::string error = entry(line, tokens);
        if (!error.empty())
            ReportBadLine(m_source, line.number, error);
    }
    return false;
}

std::string CheckTokenCount(const std::vector<std::string_view>& tokens, size_t count)
{
    if (tokens.size() < count)
        return std::string(kMissingValue);
    // With a count of 2, "JUMP 2.0 X" is reported as text after "2.0". The count must be at least
    // 1, because tokens[count - 1] is read.
    if (tokens.size() > count)
        return "Unexpected text after \"" + std::string(tokens[count - 1]) + "\"";
    return {};
}

void ReportBadLine(std::string_view source, int line, std::string_view message)
{
    std::cerr << std::quoted(source) << ':' << line << ": " << message << '\n';
}
} // namespace Input
