/*
 * Turns the text of an INI file into sections of key-value pairs and writes them back, either from
 * scratch or merged into a file that already exists. Loading and merging take the same path: the
 * bytes are read whole, split into lines, classified by ParseLine and fed to the document by
 * ReadLines. Save runs that path on a second, temporary document, so it can compare what the file
 * holds with what this document holds. The sections sit in a deque, and an index from name to
 * position has to change in step with it. Both ways of writing end in StoreText, which replaces
 * the target in one go.
 */
#include "Engine/Source/Serialization/IniFile.h"

#include "Engine/Source/Serialization/FileIO.h"
#include "Engine/Source/Serialization/IniText.h"
#include "Engine/Source/Serialization/NBTReader.h"

#include <sys/stat.h>
#include <vector>

// Saving over an existing file walks the stored file's lines and decides for
// each whether it goes out unchanged, rebuilt with the document's value, or
// not at all; keys the stored file lacks are inserted after the last key line
// kept for their section, and sections it lacks are appended at the end. The
// document itself is never changed by a save.

namespace
{
constexpr std::string_view LineEnding = "\r\n";
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// Every line feed ends a line; carriage returns and NUL bytes are dropped
// wherever they stand. A UTF-8 byte-order mark at the start is no part of the
// first line.
std::vector<std::string> SplitLines(const std::vector<std::uint8_t>& bytes, bool& hadByteOrderMark)
{
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    hadByteOrderMark = text.starts_with(ByteOrderMark);
    if (hadByteOrderMark)
        text.remove_prefix(ByteOrderMark.size());
    std::vector<std::string> lines;
    // No bytes, or only a byte-order mark, give no lines at all rather than one empty line.
    if (text.empty())
        return lines;
    std::string line;
    for (char c : text)
    {
        if (c == '\n')
        {
            lines.push_back(std::move(line));
            line.clear();
        }
        else if (c != '\r' && c != '\0')
            line.push_back(c);
    }
    // The last line is kept even when empty: "a\r\n" gives "a" and "", and joining those two
    // yields the final line ending again.
    lines.push_back(std::move(line));
    return lines;
}

// The first '=' that is not the second character of "\=".
std::size_t FindSeparator(std::string_view line)
{
    // In "a\=b=c" the backslash at 1 makes the loop step over the '=' at 2, so the result is 4 and
    // the raw key is "a\=b".
    for (std::size_t i = 0; i < line.size(); ++i)
    {
        if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '=')
            ++i;
        else if (line[i] == '=')
            return i;
    }
    return std::string_view::npos;
}

// The search resumes after each match, so replacement text is not scanned again. An empty `from`
// must not be passed, because the position would never advance.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    std::string result;
    result.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, start))
    {
        result.append(text.substr(start, at - start)).append(to);
        start = at + from.size();
    }
    result.append(text.substr(start));
    return result;
}

// Only the key is escaped. Parsing stops at the first bare '=', so any further '=' in the value
// reads back as it is.
std::string FormatPair(const std::string& key, const std::string& value, bool spaced)
{
    return ReplaceAll(key, "=", "\\=") + (spaced ? " = " : "=") + std::string(IniText::Trim(value));
}

// A stored key-value line with a new value: the line up to its old value, then
// the new one. One space is added when spaced and the old value stood right
// after the '='.
std::string RebuildPairLine(const std::string& line, const std::string& value, bool spaced)
{
    // With value 5, "vol  =   3" has its separator at 5 and its old value at 9, so the first nine
    // characters stay and the result is "vol  =   5".
    std::size_t separator = FindSeparator(line);
    std::size_t valueStart = line.find_first_not_of(IniText::Whitespace, separator + 1);
    // Nothing but whitespace follows the '=', so the whole line is kept and the value goes at its
    // end.
    if (valueStart == std::string::npos)
        valueStart = line.size();
    std::string rebuilt = line.substr(0, valueStart);
    if (spaced && valueStart == separator + 1)
        rebuilt.push_back(' ');
    rebuilt.append(IniText::Trim(value));
    return rebuilt;
}

std::string JoinLines(const std::vector<std::string>& lines, std::string_view prefix)
{
    std::string text(prefix);
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        if (i > 0)
            text.append(LineEnding);
        text.append(lines[i]);
    }
    return text;
}

// Drops the writer's reason for a failure, so callers learn only whether it worked. The span
// merely views `text`, which must live until the call returns.
bool StoreText(const std::string& path, const std::string& text)
{
    return Serialization::WriteFileAtomically(
        path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// A stored line as it stood, beside its parsed form: Save emits the first when nothing changed and
// decides by the second.
struct KeptLine
{
    std::string text;
    IniParsedLine parsed;
};

// Fills `document` from `lines`. With `kept`, also collects the lines a save
// walks: all but key-value lines before the first section header.
void ReadLines(IniFile& document, std::vector<std::string>& lines, std::vector<KeptLine>* kept)
{
    IniSection* current = nullptr;
    for (std::string& line : lines)
    {
        IniParsedLine parsed = IniFile::ParseLine(line);
        // A repeated header leads back to the section already there, so its blocks merge.
        // `current` survives later additions because appending to a deque does not move its
        // elements.
        if (parsed.kind == IniLineKind::Section)
            current = &document.GetOrAddSection(parsed.name);
        else if (parsed.kind == IniLineKind::KeyValue)
        {
            // The `continue` also skips the collecting below, so a save drops these lines from the
            // file.
            if (current == nullptr)
                continue;
            current->GetOrAddKey(parsed.key) = parsed.value;
        }
        // This empties the caller's line, so `lines` must not be used again after a collecting
        // pass.
        if (kept != nullptr)
            kept->push_back({std::move(line), std::move(parsed)});
    }
}
} // namespace

IniParsedLine IniFile::ParseLine(std::string_view line)
{
    IniParsedLine result;
    std::string_view text = IniText::Trim(line);
    if (text.empty())
        return result;
    if (text[0] == ';')
    {
        result.kind = IniLineKind::Comment;
        return result;
    }
    if (text[0] == '[')
    {
        // Cutting at ';' first keeps a ']' inside a trailing comment from being taken for the
        // closing one: "[video] ; old]" gives the name "video".
        text = text.substr(0, text.find(';'));
        std::size_t close = text.rfind(']');
        if (close != std::string_view::npos)
        {
            result.kind = IniLineKind::Section;
            result.name = IniText::Trim(text.substr(1, close - 1));
            return result;
        }
    }
    // A line that opens with '[' but has no ']' before any ';' also arrives here and is tested as
    // a pair.
    std::size_t separator = FindSeparator(text);
    if (separator == std::string_view::npos)
    {
        result.kind = IniLineKind::Unrecognised;
        return result;
    }
    result.kind = IniLineKind::KeyValue;
    result.key = ReplaceAll(IniText::Trim(text.substr(0, separator)), "\\=", "=");
    result.value = IniText::Trim(text.substr(separator + 1));
    return result;
}

IniSection& IniFile::GetOrAddSection(std::string_view name)
{
    std::string trimmed(IniText::Trim(name));
    auto found = m_index.find(trimmed);
    if (found != m_index.end())
        return m_sections[found->second];
    // The index entry goes in first: the size is still the new section's position, and the name is
    // moved away by the next statement.
    m_index.emplace(trimmed, m_sections.size());
    return m_sections.emplace_back(std::move(trimmed));
}

bool IniFile::HasSection(std::string_view name) const
{
    return FindSection(name) != nullptr;
}

const IniSection* IniFile::FindSection(std::string_view name) const
{
    auto found = m_index.find(std::string(IniText::Trim(name)));
    return found == m_index.end() ? nullptr : &m_sections[found->second];
}

// Both containers are emptied together, since a leftover index entry would point at a section that
// is gone.
void IniFile::Clear()
{
    m_sections.clear();
    m_index.clear();
}

bool IniFile::Load(const std::string& path, std::string& why)
{
    // Clearing before the read means a failed load leaves an empty document, not the earlier one.
    Clear();
    std::vector<std::uint8_t> bytes;
    if (!Serialization::ReadWholeFile(path, ImNBT::MaxFileBytes, bytes, why))
        return false;
    bool hadByteOrderMark = false;
    std::vector<std::string> lines = SplitLines(bytes, hadByteOrderMark);
    ReadLines(*this, lines, nullptr);
    return true;
}

bool IniFile::Load(const std::string& path)
{
    std::string why;
    return Load(path, why);
}

bool IniFile::Write(const std::string& path, bool spaced) const
{
    if (path.empty())
        return false;
    std::string text;
    bool first = true;
    for (const IniSection& section : m_sections)
    {
        // Line endings go before every section but the first, so the text neither starts nor ends
        // with one. A document without sections gives an empty file.
        if (!first)
            text.append(LineEnding).append(spaced ? LineEnding : "");
        first = false;
        text.append("[").append(section.Name()).append("]");
        for (const auto& [key, value] : section)
            text.append(LineEnding).append(FormatPair(key, value, spaced));
    }
    return StoreText(path, text);
}

bool IniFile::Save(const std::string& path, bool spaced) const
{
    if (path.empty())
        return false;
    struct stat status;
    // Something that exists but cannot be read whole, such as a folder, passes this test and makes
    // the read below fail, so it is not overwritten.
    if (::stat(path.c_str(), &status) != 0)
        return Write(path, spaced);

    std::vector<std::uint8_t> bytes;
    if (!Serialization::ReadWholeFile(path, ImNBT::MaxFileBytes, bytes))
        return false;
    bool hadByteOrderMark = false;
    std::vector<std::string> lines = SplitLines(bytes, hadByteOrderMark);
    IniFile stored;
    std::vector<KeptLine> kept;
    ReadLines(stored, lines, &kept);

    // A header may stand more than once; the section's new keys go after its
    // last occurrence, where a load keeps adding its keys too.
    std::unordered_map<std::string, int> headersLeft;
    for (const KeptLine& line : kept)
        if (line.parsed.kind == IniLineKind::Section)
            ++headersLeft[line.parsed.name];

    std::vector<std::string> out;
    std::string current;
    bool inKeptSection = false;
    bool skipping = false;
    bool dropNextEmpty = false;
    // Index in `out` where the current section's new keys will go: just after its header, then
    // after each key line kept. Blank lines and comments that trail the last key therefore stay
    // below the added ones.
    std::size_t insertion = 0;

    auto closeSection = [&]()
    {
        // With "[A]" standing twice, the first close takes the count from 2 to 1 and returns; the
        // second reaches 0 and adds the keys.
        if (--headersLeft[current] > 0)
            return;
        const IniSection* mine = FindSection(current);
        const IniSection* theirs = stored.FindSection(current);
        if (mine == nullptr || theirs == nullptr)
            return;
        std::vector<std::string> added;
        for (const auto& [key, value] : *mine)
            if (!theirs->HasKey(key))
                added.push_back(FormatPair(key, value, spaced));
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(insertion), added.begin(), added.end());
    };

    for (KeptLine& line : kept)
    {
        switch (line.parsed.kind)
        {
        case IniLineKind::Section:
            // The previous section must be closed before `current` changes and the new header is
            // pushed, because closing relies on both `current` and `insertion`.
            if (inKeptSection)
                closeSection();
            inKeptSection = false;
            current = line.parsed.name;
            if (HasSection(current))
            {
                out.push_back(std::move(line.text));
                inKeptSection = true;
                skipping = false;
                dropNextEmpty = false;
                insertion = out.size();
            }
            else
            {
                skipping = true;
                // Dropping a section also drops the first empty line met before the next kept
                // header, so its separator does not pile up with the one before it.
                dropNextEmpty = true;
            }
            break;
        case IniLineKind::KeyValue:
        {
            if (skipping)
                break;
            const IniSection* section = FindSection(current);
            const std::string* value = section != nullptr ? section->FindValue(line.parsed.key) : nullptr;
            // The document no longer has this key, so its line is left out.
            if (value == nullptr)
                break;
            if (*value == line.parsed.value)
                out.push_back(std::move(line.text));
            else
                out.push_back(RebuildPairLine(line.text, *value, spaced));
            insertion = out.size();
            break;
        }
        default:
            // Comments and unrecognised lines stay even inside a dropped section. A line holding
            // only spaces is not empty here and stays too.
            if (line.text.empty() && dropNextEmpty)
                dropNextEmpty = false;
            else
                out.push_back(std::move(line.text));
            break;
        }
    }
    // No header follows the last section, so it is closed here.
    if (inKeptSection)
        closeSection();

    for (const IniSection& section : m_sections)
    {
        if (stored.HasSection(section.Name()))
            continue;
        // A file that ended in a line ending left an empty last line in `out`, which already
        // serves as the blank separator.
        if (spaced && !out.empty() && !out.back().empty())
            out.emplace_back();
        out.push_back("[" + section.Name() + "]");
        for (const auto& [key, value] : section)
            out.push_back(FormatPair(key, value, spaced));
    }

    // The byte-order mark was stripped when splitting, so it is put back here, unless no lines
    // remain and the file becomes empty.
    return StoreText(path, JoinLines(out, hadByteOrderMark && !out.empty() ? ByteOrderMark : ""));
}
