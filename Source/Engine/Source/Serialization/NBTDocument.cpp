/*
 * Builds an NBT document in flat pools, one operation at a time, against a stack of open scopes.
 * An operation checks the scope, then either adds a named entry to the innermost compound or an
 * element to the innermost list, and containers push a scope of their own. Refusals come before
 * the first change to a pool, which keeps a refused operation without effect. Closing a container
 * moves what it collected to its final pool and, inside a list, reports the finished element to
 * the parent, so scopes must close innermost first.
 */
#include "Engine/Source/Serialization/NBTDocument.h"

#include <cassert>
#include <limits>
#include <utility>

namespace ImNBT
{
using Internal::ArrayRecord;
using Internal::CompoundRecord;
using Internal::ListRecord;
using Internal::NamedEntry;
using Internal::Scope;
using Internal::StackEntry;
using Internal::StringRecord;

namespace
{
// Also the limit for array lengths, which are stored as signed 32-bit numbers too.
constexpr std::uint32_t MaxListCount = std::numeric_limits<std::int32_t>::max();
} // namespace

// The root gets an entry but no place on the member stack, since it belongs to no compound. Its
// compound has to exist before PushScope, which writes the open depth into the compound's record.
void Document::BeginRoot(std::string_view name)
{
    NamedEntry root;
    root.nameOffset = static_cast<std::int64_t>(m_names.Size());
    root.nameLength = static_cast<std::uint32_t>(name.size());
    root.tag = Tag::Compound;
    m_names.Append(name);
    root.value.compound = NewCompound();
    m_entries.push_back(root);
    PushScope(Tag::Compound, 0, root.value.compound);
}

// The view points into the name pool, so adding another name can leave it dangling.
std::string_view Document::EntryName(std::int64_t index) const
{
    const NamedEntry& entry = m_entries[index];
    return m_names.View().substr(entry.nameOffset, entry.nameLength);
}

// Serves closed compounds from the member pool and open ones from the member stack. Say the root
// is open with three members, the third an open compound with one member: the stack holds four
// indices, the child starts at offset 3, and the root's span ends there with its own three.
std::span<const std::int64_t> Document::Members(std::int64_t compound) const
{
    const CompoundRecord& record = m_compounds[compound];
    if (record.openDepth < 0)
        return std::span(m_members).subspan(record.offset, record.count);
    // Open: its members run up to those of the next compound above it that is
    // being built, if any.
    std::size_t end = m_memberStack.size();
    for (std::size_t depth = record.openDepth + 1; depth < m_scopes.size(); ++depth)
    {
        const Scope& scope = m_scopes[depth];
        // Lists put nothing on the member stack, so they cannot end the range.
        if (scope.tag != Tag::Compound)
            continue;
        const CompoundRecord& above = m_compounds[CompoundOf(scope)];
        // A closed compound has an open depth of -1 and cannot match, so its offset, which refers
        // to the other pool, is not mistaken for a stack position.
        if (above.openDepth == static_cast<std::int32_t>(depth))
        {
            end = static_cast<std::size_t>(above.offset);
            break;
        }
    }
    return std::span(m_memberStack).subspan(record.offset, end - record.offset);
}

// A named list keeps its record in its entry, an unnamed one in its scope. The reference lasts
// only until that table grows.
const ListRecord& Document::ListOf(const Scope& scope) const
{
    return scope.named ? m_entries[scope.entryIndex].value.list : scope.list;
}

ListRecord* Document::ListTaking(std::string_view name, Tag tag)
{
    ListRecord& list = MutableListOf(m_scopes.back());
    // Only tests, so the caller can still back out. An empty list takes any tag; after that the
    // tag is fixed.
    if (!name.empty() || list.count >= MaxListCount || (list.count > 0 && list.elementTag != tag))
        return nullptr;
    return &list;
}

// Only the first element sets the start. If a pool holds 5 values when a list begins, three
// elements land at 5, 6 and 7 and the record becomes start 5, count 3. No other value can enter
// that pool in between, because additions go to the innermost scope.
void Document::CommitListElement(ListRecord& list, Tag tag, std::int64_t position)
{
    if (list.count == 0)
    {
        list.elementTag = tag;
        list.start = position;
    }
    ++list.count;
}

NamedEntry* Document::AddMember(std::string_view name, Tag tag)
{
    if (name.size() > MaxNameLength)
        return nullptr;
    // The pointer is good until the next entry is added, so callers fill in the value at once.
    return &PushMember(name, tag);
}

// In a list the number goes to the pool; in a compound it is held in the entry itself and the pool
// is not touched.
template <typename T> bool Document::AddNumber(std::string_view name, Tag tag, T value, std::vector<T>& pool)
{
    if (!CanAdd())
        return false;
    if (InList())
    {
        ListRecord* list = ListTaking(name, tag);
        if (list == nullptr)
            return false;
        pool.push_back(value);
        CommitListElement(*list, tag, static_cast<std::int64_t>(pool.size()) - 1);
        return true;
    }
    NamedEntry* entry = AddMember(name, tag);
    if (entry == nullptr)
        return false;
    SetNumber(*entry, value);
    return true;
}

// Contents go to `pool`, and for a list element a record of them goes to `records`, which is what
// the list's start refers to. `values` must not view `pool` itself, as the insert can move its
// storage.
template <typename T>
bool Document::AddArray(std::string_view name, Tag tag, std::span<const T> values, std::vector<T>& pool,
                        std::vector<ArrayRecord>& records)
{
    if (!CanAdd() || values.size() > MaxListCount)
        return false;
    // The offset is the pool's size before the insert, so it has to be taken first.
    ArrayRecord record{static_cast<std::int32_t>(values.size()), static_cast<std::int64_t>(pool.size())};
    if (InList())
    {
        ListRecord* list = ListTaking(name, tag);
        if (list == nullptr)
            return false;
        records.push_back(record);
        CommitListElement(*list, tag, static_cast<std::int64_t>(records.size()) - 1);
    }
    else
    {
        NamedEntry* entry = AddMember(name, tag);
        if (entry == nullptr)
            return false;
        entry->value.array = record;
    }
    // Left until the name or the list has been accepted, so a refusal adds no stray contents.
    pool.insert(pool.end(), values.begin(), values.end());
    return true;
}

bool Document::AddValue(std::string_view name, std::int8_t value)
{
    return AddNumber(name, Tag::Byte, value, m_bytes);
}

bool Document::AddValue(std::string_view name, std::int16_t value)
{
    return AddNumber(name, Tag::Short, value, m_shorts);
}

bool Document::AddValue(std::string_view name, std::int32_t value)
{
    return AddNumber(name, Tag::Int, value, m_ints);
}

bool Document::AddValue(std::string_view name, std::int64_t value)
{
    return AddNumber(name, Tag::Long, value, m_longs);
}

bool Document::AddValue(std::string_view name, float value)
{
    return AddNumber(name, Tag::Float, value, m_floats);
}

bool Document::AddValue(std::string_view name, double value)
{
    return AddNumber(name, Tag::Double, value, m_doubles);
}

bool Document::AddValue(std::string_view name, std::span<const std::int8_t> byteArray)
{
    // The pool is shared with lists of single bytes. Such a list stays contiguous because it
    // refuses an array as an element.
    return AddArray(name, Tag::ByteArray, byteArray, m_bytes, m_byteArrayElements);
}

bool Document::AddValue(std::string_view name, std::span<const std::int32_t> intArray)
{
    return AddArray(name, Tag::IntArray, intArray, m_ints, m_intArrayElements);
}

bool Document::AddValue(std::string_view name, std::span<const std::int64_t> longArray)
{
    return AddArray(name, Tag::LongArray, longArray, m_longs, m_longArrayElements);
}

bool Document::AddValue(std::string_view name, std::string_view string)
{
    // The limit makes the cast to a 16-bit length below exact.
    if (!CanAdd() || string.size() > MaxStringLength)
        return false;
    StringRecord record{static_cast<std::uint16_t>(string.size()), static_cast<std::int64_t>(m_chars.size())};
    if (InList())
    {
        ListRecord* list = ListTaking(name, Tag::String);
        if (list == nullptr)
            return false;
        m_stringElements.push_back(record);
        CommitListElement(*list, Tag::String, static_cast<std::int64_t>(m_stringElements.size()) - 1);
    }
    else
    {
        NamedEntry* entry = AddMember(name, Tag::String);
        if (entry == nullptr)
            return false;
        entry->value.string = record;
    }
    m_chars.append(string);
    return true;
}

bool Document::AddValue(std::string_view name, ListValue)
{
    return AddContainer(name, Tag::List);
}

bool Document::AddValue(std::string_view name, CompoundValue)
{
    return AddContainer(name, Tag::Compound);
}

// Opens a list or compound as a member or as a list element. Neither the entries nor the scopes
// grow between ListTaking and PushScope, so `list` and `parent` stay valid until then and must not
// be used afterwards.
bool Document::AddContainer(std::string_view name, Tag tag)
{
    if (!CanAdd())
        return false;
    std::int64_t compound = -1;
    // Stays -1 for a list element, which tells PushScope that the container has no entry.
    std::int64_t entryIndex = -1;
    if (InList())
    {
        ListRecord* list = ListTaking(name, tag);
        if (list == nullptr)
            return false;
        Scope& parent = m_scopes.back();
        // The first container element starts the staging record, which the list keeps until it
        // closes. Nested lists stack theirs on top.
        if (list->count == 0)
        {
            m_staging.emplace_back().elementTag = tag;
            parent.staging = static_cast<std::int64_t>(m_staging.size()) - 1;
        }
        // A placeholder, filled in when this element closes.
        StackEntry& staging = m_staging[parent.staging];
        if (tag == Tag::Compound)
            staging.compounds.push_back(-1);
        else
            staging.lists.emplace_back();
        list->elementTag = tag;
        ++list->count;
        if (tag == Tag::Compound)
            compound = NewCompound();
    }
    else
    {
        NamedEntry* entry = AddMember(name, tag);
        if (entry == nullptr)
            return false;
        // NewCompound does not move entries, so `entry` stays valid.
        if (tag == Tag::Compound)
            entry->value.compound = compound = NewCompound();
        else
            entry->value.list = ListRecord{};
        entryIndex = static_cast<std::int64_t>(m_entries.size()) - 1;
    }
    PushScope(tag, entryIndex, compound);
    return true;
}

// The entry's value is set before PushScope, which needs the compound's number to mark it as open.
bool Document::AddMemberCompound(std::string_view name)
{
    if (!CanAdd())
        return false;
    NamedEntry& entry = PushMember(name, Tag::Compound);
    std::int64_t compound = entry.value.compound = NewCompound();
    PushScope(Tag::Compound, static_cast<std::int64_t>(m_entries.size()) - 1, compound);
    return true;
}

// Moves staged elements to their pool, pops the scope and hands the record to a parent list.
void Document::CloseList()
{
    Scope& scope = m_scopes.back();
    ListRecord& list = MutableListOf(scope);
    if (scope.staging >= 0)
    {
        // Staging records nest as the scopes do, so the one to remove is on top.
        assert(scope.staging == static_cast<std::int64_t>(m_staging.size()) - 1);
        StackEntry& staging = m_staging[scope.staging];
        if (staging.elementTag == Tag::List)
        {
            // Inner lists have closed by now and written their own elements. For a list of A and
            // B, where A holds two lists and B one, A takes positions 0 and 1, B takes 2, and the
            // outer list starts at 3 with a count of 2.
            list.start = static_cast<std::int64_t>(m_listElements.size());
            m_listElements.insert(m_listElements.end(), staging.lists.begin(), staging.lists.end());
        }
        else
        {
            list.start = static_cast<std::int64_t>(m_compoundElements.size());
            m_compoundElements.insert(m_compoundElements.end(), staging.compounds.begin(), staging.compounds.end());
        }
        m_staging.pop_back();
    }
    // An unnamed list's record lives in the scope about to be popped, so it is copied first.
    ListRecord closed = list;
    m_scopes.pop_back();

    if (!m_scopes.empty() && m_scopes.back().tag == Tag::List && m_scopes.back().staging >= 0)
    {
        Scope& parent = m_scopes.back();
        // The cursor counts the elements closed so far, so it points at the placeholder made when
        // this list was opened. A named list skips this, as its entry already holds the record.
        m_staging[parent.staging].lists[parent.cursor++] = closed;
    }
}

void Document::EndList()
{
    if (!m_scopes.empty() && m_scopes.back().tag == Tag::List)
        CloseList();
}

void Document::EndAllScopes()
{
    // Each pass pops one scope, so the loop ends with an empty stack.
    while (!m_scopes.empty())
    {
        if (m_scopes.back().tag == Tag::List)
            CloseList();
        else
            CloseCompound();
    }
}

void Document::ReserveForFile(std::size_t fileBytes)
{
    // A named number takes about a dozen bytes in a file; a compound is a few
    // of them.
    std::size_t entries = fileBytes / 12;
    // For a file of 1200 bytes this reserves 100 entries and members, 300 bytes of names and 25
    // compounds.
    m_entries.reserve(entries);
    m_members.reserve(entries);
    m_names.Reserve(fileBytes / 4);
    m_compounds.reserve(entries / 4);
    m_compoundElements.reserve(entries / 4);
}

void Document::Clear()
{
    m_compoundElements.clear();
    m_listElements.clear();
    m_stringElements.clear();
    m_longArrayElements.clear();
    m_intArrayElements.clear();
    m_byteArrayElements.clear();
    m_chars.clear();
    m_doubles.clear();
    m_floats.clear();
    m_longs.clear();
    m_ints.clear();
    m_shorts.clear();
    m_bytes.clear();
    m_compounds.clear();
    m_members.clear();
    m_memberStack.clear();
    m_entries.clear();
    m_names.Clear();
    m_staging.clear();
    // With no scope open, additions are refused until BeginRoot is called again.
    m_scopes.clear();
}
} // namespace ImNBT
