#pragma once
// Loads one NBT document and lets the game walk it: enter compounds and lists,
// take list elements one by one and read typed values by name.
//
// OpenFile accepts uncompressed binary NBT, gzip-compressed binary NBT and the
// NBT text form without being told which; each is tried in that order. Files
// are outside input (a player can hand a friend a level): every length and
// count is checked against the bytes that remain, the decompressed size is
// capped at MaxFileBytes, the number of parsed nodes at MaxParsedNodes, and
// nesting by the document's scope limit.
//
// After a successful open the root scope stays open for the reader's life, so
// reads start in the root. Reads that find nothing return an empty optional
// and change nothing; begins that find nothing return false and push nothing.
// Nothing here prints or throws.

#include "Engine/Source/Serialization/NBTDocument.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ImNBT
{
// What one member of a compound is called and holds.
struct CompoundEntry
{
    std::string_view name;
    Tag tag = Tag::End;
};

// The members of one compound, in order.
class CompoundEntryRange
{
  public:
    class iterator
    {
      public:
        using value_type = CompoundEntry;
        using difference_type = std::ptrdiff_t;

        iterator() = default;
        iterator(const Document* document, const std::int64_t* member) : m_document(document), m_member(member) {}
        CompoundEntry operator*() const;
        iterator& operator++()
        {
            ++m_member;
            return *this;
        }
        iterator operator++(int)
        {
            iterator old = *this;
            ++m_member;
            return old;
        }
        bool operator==(const iterator& other) const { return m_member == other.m_member; }

      private:
        const Document* m_document = nullptr;
        const std::int64_t* m_member = nullptr;
    };

    CompoundEntryRange() = default;
    CompoundEntryRange(const Document* document, std::span<const std::int64_t> members)
        : m_document(document), m_members(members)
    {
    }
    iterator begin() const { return {m_document, m_members.data()}; }
    iterator end() const { return {m_document, m_members.data() + m_members.size()}; }
    std::size_t size() const { return m_members.size(); }
    bool empty() const { return m_members.empty(); }

  private:
    const Document* m_document = nullptr;
    std::span<const std::int64_t> m_members;
};

// Files (raw or decompressed) larger than this are refused.
inline constexpr std::size_t MaxFileBytes = std::size_t{64} << 20;
// A parse fails once it has added more named entries, containers, strings and
// arrays than this. Each of those costs tens of bytes in memory but as little
// as one byte in a file, so the file size cap alone would let a small gzip file
// take gigabytes; numbers in lists cost about what they take in the file and are
// not counted.
inline constexpr std::size_t MaxParsedNodes = std::size_t{1} << 20;

class Reader
{
  public:
    Reader() = default;
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Replaces whatever the reader held. True leaves the document with its root
    // scope open; false leaves the reader empty (every read finds nothing).
    bool OpenFile(const std::string& path);
    // Why the last OpenFile failed, in one line ("it is not NBT: ...", the
    // system's reason when the file cannot be read); empty after a success.
    const std::string& GetOpenError() const { return m_openError; }

    // A non-empty name enters that member of the innermost compound; an empty
    // name inside a list enters the next element. BeginCompound with an empty
    // name in the root enters the root itself, once.
    bool BeginCompound(std::string_view name);
    bool BeginList(std::string_view name);
    void EndCompound();
    void EndList();

    // The element count of the innermost list; 0 when it is not a list.
    std::int32_t GetListSize() const;
    // The members of the innermost compound; empty when it is not a compound.
    CompoundEntryRange GetCompoundEntries() const;

    // The first member named `name` when it has that type, or, with an empty
    // name inside a list of that type, the next element. ReadString's view
    // lives until the next OpenFile or the reader's end.
    std::optional<float> ReadFloat(std::string_view name);
    std::optional<std::int32_t> ReadInt(std::string_view name);
    std::optional<std::int64_t> ReadLong(std::string_view name);
    std::optional<std::string_view> ReadString(std::string_view name);

  private:
    bool ParseText(std::span<const std::uint8_t> bytes);
    void Reset();
    // The next element of the innermost list when it holds `tag`, advancing the
    // cursor; the element's index in its pool, or -1.
    std::int64_t TakeListElement(Tag tag);
    // The first member of the innermost compound named `name`, or null.
    const Internal::NamedEntry* FindMember(std::string_view name) const;
    // Where a typed read of `tag` finds its value: the next list element (its
    // pool index) or a member (its entry); neither when there is none.
    struct Located
    {
        std::int64_t element = -1;
        const Internal::NamedEntry* entry = nullptr;
    };
    Located Locate(std::string_view name, Tag tag);
    template <typename T>
    std::optional<T> ReadNumber(std::string_view name, Tag tag, T Internal::EntryValue::*member,
                                std::span<const T> pool);
    bool BeginContainer(std::string_view name, Tag tag);

    Document m_document;
    bool m_rootEntered = false;
    std::string m_openError;
};
} // namespace ImNBT
