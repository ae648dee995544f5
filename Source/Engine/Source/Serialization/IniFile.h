#pragma once
// An INI document in memory, with a reader and a writer that edits files in
// place.
//
// Saving over an existing file does not regenerate it: the stored file's own
// lines are walked and only what changed is rewritten, so comments, blank
// lines, lines that fit no kind, the order of sections and keys and the spacing
// of untouched lines all survive. Sections and keys the file lacks are added;
// those the document lacks are dropped. Files are replaced atomically (written
// beside the target, then renamed over it), so a failed save leaves the old
// file as it was.
//
// Names, keys and values are byte strings compared byte for byte after
// trimming " \t\n\r\f\v". Lines are written with "\r\n" between them and none
// after the last. Nothing here prints or throws on bad text.

#include "Engine/Source/Serialization/IniSection.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

enum class IniLineKind : std::uint8_t
{
    Empty = 0,
    Comment = 1,
    Section = 2,
    KeyValue = 3,
    Unrecognised = 4,
};

// What IniFile::ParseLine makes of one line: `name` for a section header,
// `key` and `value` for a key-value line.
struct IniParsedLine
{
    IniLineKind kind = IniLineKind::Empty;
    std::string name;
    std::string key;
    std::string value;
};

class IniFile
{
  public:
    using iterator = std::deque<IniSection>::iterator;
    using const_iterator = std::deque<IniSection>::const_iterator;

    // Empties the document, then reads the file at `path` into it. False when
    // the path is empty or the file cannot be read (a folder, a FIFO or a device
    // among them), with the reason in `why`; true for a zero-byte file.
    bool Load(const std::string& path, std::string& why);
    bool Load(const std::string& path);

    // Stores the document at `path`, merging into an existing file line by
    // line. `spaced` joins key and value with " = " and separates new sections
    // by a blank line; otherwise "=" and no blank lines. False when the path is
    // empty, an existing file cannot be read, or the file cannot be written;
    // the old file is then untouched.
    bool Save(const std::string& path, bool spaced) const;

    // Writes the whole document into a fresh file at `path` (what Save does
    // when no file exists there yet).
    bool Write(const std::string& path, bool spaced) const;

    // The section `name` (trimmed first); a missing one is appended, empty.
    // The reference stays valid while more sections are added.
    IniSection& GetOrAddSection(std::string_view name);
    bool HasSection(std::string_view name) const;
    // The section `name` (trimmed first), or null when there is none.
    const IniSection* FindSection(std::string_view name) const;

    std::size_t Size() const { return m_sections.size(); }
    void Clear();

    // Sections in the order each was first added; each has Name() and pairs.
    iterator begin() { return m_sections.begin(); }
    iterator end() { return m_sections.end(); }
    const_iterator begin() const { return m_sections.begin(); }
    const_iterator end() const { return m_sections.end(); }

    static IniParsedLine ParseLine(std::string_view line);

  private:
    std::deque<IniSection> m_sections;
    std::unordered_map<std::string, std::size_t> m_index;
};
