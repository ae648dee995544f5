/*
 * Loads an NBT document from disk and walks it for a caller that reads values by name or in list
 * order. Opening tries each accepted form in turn on the same document, clears it between tries
 * and records a reason when none fits. Afterwards the innermost scope decides what a call means:
 * in a compound a name is looked up among the members, in a list an empty name takes the next
 * element. Begins and typed reads move the same cursor, so elements come out in file order
 * whichever call takes them.
 */
#include "Engine/Source/Serialization/NBTReader.h"

#include "Engine/Source/Serialization/FileIO.h"
#include "Engine/Source/Serialization/NBTBinary.h"
#include "Engine/Source/Serialization/NBTText.h"

#include <algorithm>
#include <unistd.h>
#include <utility>
#include <vector>
#include <zlib.h>

// The walk keeps its read cursor on the document's own scope stack: entering
// a container pushes a scope whose cursor counts the list elements taken, and
// leaving pops it. The root's scope, left open by the parse, stays at the
// bottom for the reader's life.

namespace ImNBT
{
using Internal::ListRecord;
using Internal::NamedEntry;
using Internal::Scope;

namespace
{
// Also bounds how far the output can run past the cap before the loop in ReadGzipFile notices.
constexpr unsigned GzipChunk = 8192;

// Reads the file through zlib, which passes data that is not gzip through
// unchanged. False on a stream error (a cut-off stream among them) and when the
// output passes `maxBytes`. `sizeHint` only reserves room.
bool ReadGzipFile(const std::string& path, std::size_t maxBytes, std::size_t sizeHint, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    // The hint comes from the file itself, so it is capped before it sizes anything. The extra
    // chunk is there because the loop grows the buffer by a full chunk before it knows how much
    // arrives.
    bytes.reserve(std::min(sizeHint, maxBytes) + GzipChunk);
    std::string why;
    int fd = Serialization::OpenRegularFile(path, why);
    if (fd < 0)
        return false;
    // On success the descriptor belongs to the gzFile and gzclose closes it; on failure it is
    // still ours to close.
    gzFile file = gzdopen(fd, "rb");
    if (file == nullptr)
    {
        ::close(fd);
        return false;
    }
    bool ok = true;
    for (;;)
    {
        // Grow by a chunk, read into the new tail, then trim to what came. For 10000 bytes of
        // output the first pass gets 8192 and the second 1808.
        std::size_t size = bytes.size();
        bytes.resize(size + GzipChunk);
        std::size_t got = gzfread(bytes.data() + size, 1, GzipChunk, file);
        bytes.resize(size + got);
        if (bytes.size() > maxBytes)
        {
            ok = false;
            break;
        }
        if (got < GzipChunk)
        {
            // A short count can mean the end of the data or an error, and only gzerror tells them
            // apart. Stopping on a count of zero keeps the loop from spinning.
            int error = Z_OK;
            gzerror(file, &error);
            if (error != Z_OK)
                ok = false;
            if (!ok || gzeof(file) || got == 0)
                break;
        }
    }
    gzclose(file);
    return ok;
}
// The uncompressed size a gzip stream's trailer claims (modulo 2^32); 0 for
// anything that is not gzip. Untrusted, so only a hint.
std::size_t GzipSizeHint(const std::vector<std::uint8_t>& raw)
{
    // A gzip stream has at least a 10-byte header and an 8-byte trailer; the size check also keeps
    // the reads below in bounds.
    if (raw.size() < 18 || raw[0] != 0x1F || raw[1] != 0x8B)
        return 0;
    // The last four bytes hold the size, lowest byte first: 00 10 00 00 gives 4096.
    const std::uint8_t* trailer = raw.data() + raw.size() - 4;
    return std::size_t{trailer[0]} | std::size_t{trailer[1]} << 8 | std::size_t{trailer[2]} << 16 |
           std::size_t{trailer[3]} << 24;
}
} // namespace

CompoundEntry CompoundEntryRange::iterator::operator*() const
{
    return {m_document->EntryName(*m_member), m_document->Entry(*m_member).tag};
}

// The root flag must fall with the document, or the next file's root could not be entered. The
// error text is left alone because OpenFile calls this between its attempts.
void Reader::Reset()
{
    m_document.Clear();
    m_rootEntered = false;
}

bool Reader::OpenFile(const std::string& path)
{
    Reset();
    m_openError.clear();
    std::vector<std::uint8_t> raw;
    std::string why;
    // A failed read does not return yet: the gzip attempt opens the file for itself, and the
    // reason is kept for the message at the end.
    bool haveRaw = Serialization::ReadWholeFile(path, MaxFileBytes, raw, why);
    if (haveRaw && Internal::ParseBinary(m_document, raw))
        return true;

    Reset();
    std::vector<std::uint8_t> inflated;
    // Used only to choose the error text; the zlib attempt runs either way.
    const bool gzip = raw.size() >= 2 && raw[0] == 0x1F && raw[1] == 0x8B;
    const bool didInflate = ReadGzipFile(path, MaxFileBytes, GzipSizeHint(raw), inflated);
    if (didInflate && Internal::ParseBinary(m_document, inflated))
        return true;

    Reset();
    if (haveRaw && ParseText(raw))
        return true;

    // A half-built document from a file that did not parse is not handed out.
    Reset();
    if (!haveRaw)
        m_openError = "it cannot be read: " + why;
    else if (gzip && !didInflate)
        m_openError = "it is not NBT: its gzip stream is damaged, cut short or inflates past " +
                      std::to_string(MaxFileBytes) + " bytes";
    else if (gzip)
        m_openError = "it is not NBT: it is gzip-compressed but what it inflates to is not binary NBT";
    else if (raw.empty())
        m_openError = "it is not NBT: the file is empty";
    else
        m_openError = "it is not NBT: neither binary NBT, gzip-compressed binary NBT nor NBT text";
    return false;
}

bool Reader::ParseText(std::span<const std::uint8_t> bytes)
{
    return Internal::ParseText(m_document, bytes);
}

// Finds the container in one of three ways (list element, root, named member) and pushes at most
// one scope. A false return leaves the stack as it was, so an End call belongs only after a true
// one.
bool Reader::BeginContainer(std::string_view name, Tag tag)
{
    std::vector<Scope>& scopes = m_document.Scopes();
    if (scopes.empty())
        return false;
    Scope entered;
    entered.tag = tag;
    if (scopes.back().tag == Tag::List)
    {
        if (!name.empty())
            return false;
        // The type is checked before the cursor moves, so a begin of the wrong kind does not skip
        // the element.
        std::int64_t element = TakeListElement(tag);
        if (element < 0)
            return false;
        entered.named = false;
        if (tag == Tag::Compound)
            entered.compound = m_document.CompoundElements()[element];
        else
            entered.list = m_document.ListElements()[element];
    }
    else if (name.empty())
    {
        // The root's scope is already on the stack, so entering it pushes nothing and only sets
        // the flag. EndCompound does not clear that flag.
        if (tag != Tag::Compound || scopes.size() != 1 || m_rootEntered)
            return false;
        m_rootEntered = true;
        return true;
    }
    else
    {
        std::int64_t found = -1;
        // Name and type are matched together, so a member of the same name but another type is
        // passed over, unlike in Locate.
        for (std::int64_t member : m_document.Members(m_document.CompoundOf(scopes.back())))
        {
            if (m_document.Entry(member).tag == tag && m_document.EntryName(member) == name)
            {
                found = member;
                break;
            }
        }
        if (found < 0)
            return false;
        entered.named = true;
        entered.entryIndex = found;
    }
    // Pushed directly: the building operations' scope bookkeeping is for
    // containers being written, not read.
    scopes.push_back(entered);
    return true;
}

bool Reader::BeginCompound(std::string_view name)
{
    return BeginContainer(name, Tag::Compound);
}

bool Reader::BeginList(std::string_view name)
{
    return BeginContainer(name, Tag::List);
}

// Never pops the bottom scope, so the call that pairs with entering the root changes nothing. With
// a list innermost it does nothing either.
void Reader::EndCompound()
{
    std::vector<Scope>& scopes = m_document.Scopes();
    if (scopes.size() > 1 && scopes.back().tag == Tag::Compound)
        scopes.pop_back();
}

void Reader::EndList()
{
    std::vector<Scope>& scopes = m_document.Scopes();
    if (!scopes.empty() && scopes.back().tag == Tag::List)
        scopes.pop_back();
}

std::int32_t Reader::GetListSize() const
{
    const std::vector<Scope>& scopes = m_document.Scopes();
    if (scopes.empty() || scopes.back().tag != Tag::List)
        return 0;
    return static_cast<std::int32_t>(m_document.ListOf(scopes.back()).count);
}

// The range refers to the document's own storage, so use it before the next OpenFile.
CompoundEntryRange Reader::GetCompoundEntries() const
{
    const std::vector<Scope>& scopes = m_document.Scopes();
    if (scopes.empty() || scopes.back().tag != Tag::Compound)
        return {};
    return {&m_document, m_document.Members(m_document.CompoundOf(scopes.back()))};
}

// The innermost scope must be a list. With start 10, count 5 and cursor 2, the cursor becomes 3
// and the result is 12; a mismatched type leaves the cursor in place.
std::int64_t Reader::TakeListElement(Tag tag)
{
    Scope& scope = m_document.Scopes().back();
    const ListRecord& list = m_document.ListOf(scope);
    // Past the last element nothing is found, so a loop that reads until a
    // read fails ends.
    if (list.elementTag != tag || scope.cursor < 0 || static_cast<std::uint32_t>(scope.cursor) >= list.count)
        return -1;
    ++scope.cursor;
    return list.start + scope.cursor - 1;
}

// The innermost scope must be a compound, which Locate ensures by handling lists first.
const NamedEntry* Reader::FindMember(std::string_view name) const
{
    const Scope& scope = m_document.Scopes().back();
    for (std::int64_t member : m_document.Members(m_document.CompoundOf(scope)))
        if (m_document.EntryName(member) == name)
            return &m_document.Entry(member);
    return nullptr;
}

// In a list a non-empty name finds nothing and does not advance. In a compound an empty name is
// looked up like any other.
Reader::Located Reader::Locate(std::string_view name, Tag tag)
{
    const std::vector<Scope>& scopes = m_document.Scopes();
    if (scopes.empty())
        return {};
    if (scopes.back().tag == Tag::List)
        return {name.empty() ? TakeListElement(tag) : -1, nullptr};
    const NamedEntry* entry = FindMember(name);
    // The first member of that name decides; values are never converted.
    if (entry == nullptr || entry->tag != tag)
        return {};
    return {-1, entry};
}

// The tag, the value field and the pool must all stand for the same type; nothing here checks that
// they agree.
template <typename T>
std::optional<T> Reader::ReadNumber(std::string_view name, Tag tag, T Internal::EntryValue::*member,
                                    std::span<const T> pool)
{
    Located at = Locate(name, tag);
    if (at.entry != nullptr)
        return at.entry->value.*member;
    if (at.element >= 0)
        return pool[at.element];
    return std::nullopt;
}

std::optional<float> Reader::ReadFloat(std::string_view name)
{
    return ReadNumber(name, Tag::Float, &Internal::EntryValue::floatValue, m_document.Floats());
}

std::optional<std::int32_t> Reader::ReadInt(std::string_view name)
{
    return ReadNumber(name, Tag::Int, &Internal::EntryValue::intValue, m_document.Ints());
}

std::optional<std::int64_t> Reader::ReadLong(std::string_view name)
{
    return ReadNumber(name, Tag::Long, &Internal::EntryValue::longValue, m_document.Longs());
}

// Both paths end at a record of offset and length into the document's shared characters.
std::optional<std::string_view> Reader::ReadString(std::string_view name)
{
    Located at = Locate(name, Tag::String);
    const Internal::StringRecord* string = nullptr;
    if (at.entry != nullptr)
        string = &at.entry->value.string;
    else if (at.element >= 0)
        string = &m_document.StringElements()[at.element];
    else
        return std::nullopt;
    return m_document.Chars().substr(string->offset, string->length);
}
} // namespace ImNBT
