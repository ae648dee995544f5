#pragma once
// An NBT document held as flat storage: one growable pool per kind of value, a
// table of named entries (the members of compounds) and a table of compounds
// (for each, the entry indices of its members in order). A value is never an
// object of its own; a list is an element tag, a count and a start into the
// pool of its element kind.
//
// A compound's members are entry indices, likewise appended to one pool when
// the compound closes; until then they wait on a member stack.
//
// A document is built in document order through the building operations
// below, which work on a stack of open scopes. Lists whose elements are
// themselves containers (lists or compounds) collect those elements in a
// staging record and append them to their pool only when the list closes: the
// elements of nested lists are written in between, and this keeps every list's
// elements contiguous.
//
// Limits: a building operation is refused when no scope is open or when more
// than MaxOpenScopes are open, so the deepest container can be opened but
// nothing added inside it. Names and string values longer than 65535 bytes are
// refused, since files hold their length in 16 bits; so are negative array
// lengths and a list element past 2^31-1, which a file cannot count. A refused
// operation returns false and changes nothing.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace ImNBT
{
// Tag ids as in the NBT binary format.
enum class Tag : std::uint8_t
{
    End = 0,
    Byte = 1,
    Short = 2,
    Int = 3,
    Long = 4,
    Float = 5,
    Double = 6,
    ByteArray = 7,
    String = 8,
    List = 9,
    Compound = 10,
    IntArray = 11,
    LongArray = 12,
};

inline constexpr int MaxOpenScopes = 511;
inline constexpr std::size_t MaxNameLength = 65535;
inline constexpr std::size_t MaxStringLength = 65535;

namespace Internal
{
struct ListRecord
{
    Tag elementTag = Tag::End;
    std::uint32_t count = 0;
    std::int64_t start = -1;
};

// A byte, int or long array, or a string: contents at `offset` in their pool.
struct ArrayRecord
{
    std::int32_t length = 0;
    std::int64_t offset = 0;
};

struct StringRecord
{
    std::uint16_t length = 0;
    std::int64_t offset = 0;
};

union EntryValue
{
    std::int8_t byteValue;
    std::int16_t shortValue;
    std::int32_t intValue;
    std::int64_t longValue;
    float floatValue;
    double doubleValue;
    ArrayRecord array; // byte, int and long arrays
    StringRecord string;
    ListRecord list;
    std::int64_t compound;
};

// A member of a compound; its name lives in the document's name pool.
struct NamedEntry
{
    std::int64_t nameOffset = 0;
    std::uint32_t nameLength = 0;
    Tag tag = Tag::End;
    EntryValue value{};
};

// The members of one compound: `count` entry indices at `offset` in the member
// pool once the compound is closed. While it is open (`openDepth` is the index
// of its scope) its members sit on the member stack from `offset` on: members
// of nested compounds are created in between, but they leave the stack when
// their compound closes.
struct CompoundRecord
{
    std::int64_t offset = 0;
    std::uint32_t count = 0;
    std::int32_t openDepth = -1;
};

// The names of entries: appended once per member, and a name is mostly a few
// bytes, for which a library copy call costs more than the copy. Its storage
// is all capacity; `m_size` bytes are in use.
class NamePool
{
  public:
    std::size_t Size() const { return m_size; }
    std::string_view View() const { return std::string_view(m_storage.data(), m_size); }
    void Clear() { m_size = 0; }
    void Reserve(std::size_t size)
    {
        if (size > m_storage.size())
            m_storage.resize(size);
    }

    void Append(std::string_view text)
    {
        std::size_t size = text.size();
        if (m_storage.size() - m_size < size)
            Reserve(std::max(m_storage.size() * 2, m_size + size));
        char* to = m_storage.data() + m_size;
        const char* from = text.data();
        // Two overlapping copies cover any length between one word and two, so
        // nothing outside `text` is read or written.
        if (size > 16)
            std::memcpy(to, from, size);
        else if (size >= 8)
            CopyEnds<std::uint64_t>(to, from, size);
        else if (size >= 4)
            CopyEnds<std::uint32_t>(to, from, size);
        else if (size > 0)
        {
            to[0] = from[0];
            to[size / 2] = from[size / 2];
            to[size - 1] = from[size - 1];
        }
        m_size += size;
    }

  private:
    template <typename Word> static void CopyEnds(char* to, const char* from, std::size_t size)
    {
        Word head;
        Word tail;
        std::memcpy(&head, from, sizeof(Word));
        std::memcpy(&tail, from + size - sizeof(Word), sizeof(Word));
        std::memcpy(to, &head, sizeof(Word));
        std::memcpy(to + size - sizeof(Word), &tail, sizeof(Word));
    }

    std::vector<char> m_storage;
    std::size_t m_size = 0;
};

// One open container. While a document is built, `cursor` counts the
// container elements of a list already closed; while it is read, the elements
// already taken.
struct Scope
{
    bool named = false;
    Tag tag = Tag::Compound;
    std::int32_t cursor = 0;
    std::int64_t entryIndex = -1;
    // For an unnamed container (a list element), its value held inline.
    ListRecord list;
    std::int64_t compound = -1;
    // Index into the staging stack while this list collects containers, or -1.
    std::int64_t staging = -1;
};

// One list of containers being written.
struct StackEntry
{
    Tag elementTag = Tag::End;
    std::vector<std::int64_t> compounds;
    std::vector<ListRecord> lists;
};
} // namespace Internal

// Marks the container to open in Document::AddValue.
struct ListValue
{
};
struct CompoundValue
{
};

class Document
{
  public:
    // Creates the root compound (entry 0, compound number 0) and opens its
    // scope. Called once, on an empty document.
    void BeginRoot(std::string_view name);

    // One operation per tag. Inside a compound the value becomes a member named
    // `name`; inside a list `name` must be empty and the value becomes the next
    // element, of the list's element tag (the first element sets it). The two
    // containers open their scope.
    bool AddValue(std::string_view name, std::int8_t value);
    bool AddValue(std::string_view name, std::int16_t value);
    bool AddValue(std::string_view name, std::int32_t value);
    bool AddValue(std::string_view name, std::int64_t value);
    bool AddValue(std::string_view name, float value);
    bool AddValue(std::string_view name, double value);
    bool AddValue(std::string_view name, std::span<const std::int8_t> byteArray);
    bool AddValue(std::string_view name, std::string_view string);
    bool AddValue(std::string_view name, ListValue);
    bool AddValue(std::string_view name, CompoundValue);
    bool AddValue(std::string_view name, std::span<const std::int32_t> intArray);
    bool AddValue(std::string_view name, std::span<const std::int64_t> longArray);

    // Close the innermost scope when it is of that kind; otherwise nothing.
    [[gnu::always_inline]] void EndCompound();
    void EndList();
    // Closes every open scope, innermost first, the root included.
    void EndAllScopes();

    // Empties every pool and table; capacity stays.
    void Clear();

    // Reserves the pools for parsing a file of `fileBytes` bytes, so that they
    // grow once instead of by doubling; a guess at a typical mix, never a
    // limit.
    void ReserveForFile(std::size_t fileBytes);

    // The binary parser's way in, for what it knows already: a named number or
    // compound goes into the innermost scope, which is a compound, and the name
    // is at most 65535 bytes (its length is 16 bits in a file). Past the scope
    // limit these are refused like AddValue. A named member is several per
    // node, so these stay inline.
    template <typename T> bool AddMemberNumber(std::string_view name, T value);
    bool AddMemberCompound(std::string_view name);
    // Likewise the next compound of the innermost scope, a list whose elements
    // are all compounds and which has room for one more.
    [[gnu::always_inline]] bool AddElementCompound();

    // Read access for the reader, the serialiser and tests.
    bool HasRoot() const { return !m_entries.empty(); }
    std::size_t EntryCount() const { return m_entries.size(); }
    const Internal::NamedEntry& Entry(std::int64_t index) const { return m_entries[index]; }
    std::string_view EntryName(std::int64_t index) const;
    // The entry indices of a compound's members, in order.
    std::span<const std::int64_t> Members(std::int64_t compound) const;
    // The list record of a list scope or entry, and the compound number of a
    // compound scope.
    const Internal::ListRecord& ListOf(const Internal::Scope& scope) const;
    std::int64_t CompoundOf(const Internal::Scope& scope) const;

    std::span<const std::int64_t> CompoundElements() const { return m_compoundElements; }
    std::span<const Internal::ListRecord> ListElements() const { return m_listElements; }
    std::span<const Internal::StringRecord> StringElements() const { return m_stringElements; }
    std::span<const Internal::ArrayRecord> LongArrayElements() const { return m_longArrayElements; }
    std::span<const Internal::ArrayRecord> IntArrayElements() const { return m_intArrayElements; }
    std::span<const Internal::ArrayRecord> ByteArrayElements() const { return m_byteArrayElements; }
    std::string_view Chars() const { return m_chars; }
    std::span<const double> Doubles() const { return m_doubles; }
    std::span<const float> Floats() const { return m_floats; }
    std::span<const std::int64_t> Longs() const { return m_longs; }
    std::span<const std::int32_t> Ints() const { return m_ints; }
    std::span<const std::int16_t> Shorts() const { return m_shorts; }
    std::span<const std::int8_t> Bytes() const { return m_bytes; }

    // The scope stack; the reader keeps its read cursor on it.
    std::vector<Internal::Scope>& Scopes() { return m_scopes; }
    const std::vector<Internal::Scope>& Scopes() const { return m_scopes; }

  private:
    bool CanAdd() const { return !m_scopes.empty() && m_scopes.size() <= static_cast<std::size_t>(MaxOpenScopes); }
    bool InList() const { return m_scopes.back().tag == Tag::List; }
    // The innermost list when it takes one more element of `tag` named `name`;
    // null when it refuses it.
    Internal::ListRecord* ListTaking(std::string_view name, Tag tag);
    Internal::ListRecord& MutableListOf(Internal::Scope& scope);
    // Appends a member to the innermost compound; false when the name is too
    // long. The value is set by the caller through the returned entry.
    Internal::NamedEntry* AddMember(std::string_view name, Tag tag);
    // AddMember once the name is known to fit. Forced inline: the call costs
    // about as much as the member.
    [[gnu::always_inline]] Internal::NamedEntry& PushMember(std::string_view name, Tag tag);
    template <typename T> static constexpr Tag NumberTag();
    template <typename T> static void SetNumber(Internal::NamedEntry& entry, T value);
    // Counts an element of `tag` into `list`; `position` is where it went in
    // its pool.
    static void CommitListElement(Internal::ListRecord& list, Tag tag, std::int64_t position);
    template <typename T> bool AddNumber(std::string_view name, Tag tag, T value, std::vector<T>& pool);
    template <typename T>
    bool AddArray(std::string_view name, Tag tag, std::span<const T> values, std::vector<T>& pool,
                  std::vector<Internal::ArrayRecord>& records);
    bool AddContainer(std::string_view name, Tag tag);
    std::int64_t NewCompound();
    // Pushes the scope of a new container: the named entry `entryIndex`, or
    // else a list element whose compound number is `compound` (-1 for a list).
    // Built in place: copying a freshly written scope in costs a store stall.
    [[gnu::always_inline]] void PushScope(Tag tag, std::int64_t entryIndex, std::int64_t compound);
    [[gnu::always_inline]] void CloseCompound();
    void CloseList();

    std::vector<std::int64_t> m_compoundElements;
    std::vector<Internal::ListRecord> m_listElements;
    std::vector<Internal::StringRecord> m_stringElements;
    std::vector<Internal::ArrayRecord> m_longArrayElements;
    std::vector<Internal::ArrayRecord> m_intArrayElements;
    std::vector<Internal::ArrayRecord> m_byteArrayElements;
    std::string m_chars;
    std::vector<double> m_doubles;
    std::vector<float> m_floats;
    std::vector<std::int64_t> m_longs;
    std::vector<std::int32_t> m_ints;
    std::vector<std::int16_t> m_shorts;
    std::vector<std::int8_t> m_bytes;
    std::vector<Internal::CompoundRecord> m_compounds;
    std::vector<std::int64_t> m_members;
    std::vector<std::int64_t> m_memberStack;
    std::vector<Internal::NamedEntry> m_entries;
    Internal::NamePool m_names;
    std::vector<Internal::StackEntry> m_staging;
    std::vector<Internal::Scope> m_scopes;
};

// Defined here so that the binary parser, which calls them for nearly every
// node, can inline them.
inline Internal::NamedEntry& Document::PushMember(std::string_view name, Tag tag)
{
    std::int64_t index = static_cast<std::int64_t>(m_entries.size());
    Internal::NamedEntry& entry = m_entries.emplace_back();
    entry.nameOffset = static_cast<std::int64_t>(m_names.Size());
    entry.nameLength = static_cast<std::uint32_t>(name.size());
    entry.tag = tag;
    m_names.Append(name);
    m_memberStack.push_back(index);
    return entry;
}

template <typename T> bool Document::AddMemberNumber(std::string_view name, T value)
{
    if (!CanAdd())
        return false;
    SetNumber(PushMember(name, NumberTag<T>()), value);
    return true;
}

template <typename T> constexpr Tag Document::NumberTag()
{
    if constexpr (std::is_same_v<T, std::int8_t>)
        return Tag::Byte;
    else if constexpr (std::is_same_v<T, std::int16_t>)
        return Tag::Short;
    else if constexpr (std::is_same_v<T, std::int32_t>)
        return Tag::Int;
    else if constexpr (std::is_same_v<T, std::int64_t>)
        return Tag::Long;
    else if constexpr (std::is_same_v<T, float>)
        return Tag::Float;
    else
        return Tag::Double;
}

template <typename T> void Document::SetNumber(Internal::NamedEntry& entry, T value)
{
    if constexpr (std::is_same_v<T, std::int8_t>)
        entry.value.byteValue = value;
    else if constexpr (std::is_same_v<T, std::int16_t>)
        entry.value.shortValue = value;
    else if constexpr (std::is_same_v<T, std::int32_t>)
        entry.value.intValue = value;
    else if constexpr (std::is_same_v<T, std::int64_t>)
        entry.value.longValue = value;
    else if constexpr (std::is_same_v<T, float>)
        entry.value.floatValue = value;
    else
        entry.value.doubleValue = value;
}

inline Internal::ListRecord& Document::MutableListOf(Internal::Scope& scope)
{
    return scope.named ? m_entries[scope.entryIndex].value.list : scope.list;
}

inline std::int64_t Document::CompoundOf(const Internal::Scope& scope) const
{
    return scope.named ? m_entries[scope.entryIndex].value.compound : scope.compound;
}

inline std::int64_t Document::NewCompound()
{
    m_compounds.emplace_back();
    return static_cast<std::int64_t>(m_compounds.size()) - 1;
}

inline void Document::PushScope(Tag tag, std::int64_t entryIndex, std::int64_t compound)
{
    if (tag == Tag::Compound)
    {
        Internal::CompoundRecord& record = m_compounds[compound];
        record.offset = static_cast<std::int64_t>(m_memberStack.size());
        record.openDepth = static_cast<std::int32_t>(m_scopes.size());
    }
    Internal::Scope& scope = m_scopes.emplace_back();
    scope.tag = tag;
    scope.named = entryIndex >= 0;
    scope.entryIndex = entryIndex;
    scope.compound = scope.named ? -1 : compound;
}

inline bool Document::AddElementCompound()
{
    if (!CanAdd())
        return false;
    Internal::Scope& parent = m_scopes.back();
    Internal::ListRecord& list = MutableListOf(parent);
    if (list.count == 0)
    {
        m_staging.emplace_back().elementTag = Tag::Compound;
        parent.staging = static_cast<std::int64_t>(m_staging.size()) - 1;
    }
    m_staging[parent.staging].compounds.push_back(-1);
    list.elementTag = Tag::Compound;
    ++list.count;
    PushScope(Tag::Compound, -1, NewCompound());
    return true;
}

inline void Document::CloseCompound()
{
    std::int64_t closed = CompoundOf(m_scopes.back());
    Internal::CompoundRecord& record = m_compounds[closed];
    std::size_t first = static_cast<std::size_t>(record.offset);
    record.offset = static_cast<std::int64_t>(m_members.size());
    record.count = static_cast<std::uint32_t>(m_memberStack.size() - first);
    record.openDepth = -1;
    // A compound has a handful of members: copied one by one, they cost less
    // than a library call.
    const std::int64_t* end = m_memberStack.data() + m_memberStack.size();
    for (const std::int64_t* member = m_memberStack.data() + first; member != end; ++member)
        m_members.push_back(*member);
    m_memberStack.resize(first);
    m_scopes.pop_back();

    if (!m_scopes.empty() && m_scopes.back().tag == Tag::List && m_scopes.back().staging >= 0)
    {
        Internal::Scope& parent = m_scopes.back();
        m_staging[parent.staging].compounds[parent.cursor++] = closed;
    }
}

inline void Document::EndCompound()
{
    if (!m_scopes.empty() && m_scopes.back().tag == Tag::Compound)
        CloseCompound();
}
} // namespace ImNBT
