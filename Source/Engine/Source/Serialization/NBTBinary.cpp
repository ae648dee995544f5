/*
 * Turns binary NBT into a Document and back, and gzip-compresses bytes. ParseBinary hands the
 * input to a parser that walks it recursively, passing the read position from step to step and
 * calling the document's building operations on the way; a null position unwinds the whole parse.
 * SerializeBinary goes the other way, from entry 0 down through members and list elements,
 * appending big-endian bytes to the output. Additions go to the document's innermost scope, so the
 * parser has to close each container before it reads the next sibling.
 */
#include "Engine/Source/Serialization/NBTBinary.h"

#include "Engine/Source/Serialization/NBTReader.h"

#include <bit>
#include <climits>
#include <cstring>
#include <zlib.h>

namespace ImNBT::Internal
{
namespace
{
// Loads a value of T's size and swaps its bytes. The caller has already checked that sizeof(T)
// bytes are there. The memcpy is needed because values in the input have no alignment: a two-byte
// name length can start at an odd address.
template <typename T> T FromBigEndian(const std::uint8_t* bytes)
{
    // The swaps below are unconditional, so they give the right value on a little-endian machine
    // only.
    static_assert(std::endian::native == std::endian::little);
    if constexpr (sizeof(T) == 1)
        return std::bit_cast<T>(bytes[0]);
    else if constexpr (sizeof(T) == 2)
    {
        std::uint16_t raw;
        std::memcpy(&raw, bytes, 2);
        return std::bit_cast<T>(__builtin_bswap16(raw));
    }
    else if constexpr (sizeof(T) == 4)
    {
        std::uint32_t raw;
        std::memcpy(&raw, bytes, 4);
        return std::bit_cast<T>(__builtin_bswap32(raw));
    }
    else
    {
        std::uint64_t raw;
        std::memcpy(&raw, bytes, 8);
        return std::bit_cast<T>(__builtin_bswap64(raw));
    }
}

// The fewest bytes one payload of `tag` can take; what a list count is checked
// against.
std::size_t MinimumPayload(Tag tag)
{
    switch (tag)
    {
    // A zero must not reach the division in ParseList, which therefore skips lists of End tags
    // before asking.
    case Tag::End:
        return 0;
    case Tag::Byte:
        return 1;
    case Tag::Short:
    case Tag::String:
        return 2;
    case Tag::Int:
    case Tag::Float:
    case Tag::ByteArray:
    case Tag::IntArray:
    case Tag::LongArray:
        return 4;
    case Tag::Long:
    case Tag::Double:
        return 8;
    // One byte of element tag and four of count, as in an empty list.
    case Tag::List:
        return 5;
    // An empty compound is just its End tag.
    case Tag::Compound:
        return 1;
    }
    return 0;
}

// Each step takes the read position and returns the position after what it
// read, or null when the bytes end first or hold something malformed. Keeping
// the position in a register rather than in the object matters: it is updated
// several times per member.
class BinaryParser
{
  public:
    BinaryParser(Document& document, std::span<const std::uint8_t> bytes)
        : m_document(document), m_begin(bytes.data()), m_end(bytes.data() + bytes.size())
    {
    }

    // Reads the root's tag and name by hand, because the root is opened with BeginRoot and not as
    // a member. ParseMembers consumes the root's End tag, but the root's scope is left open for
    // the caller.
    bool ParseRoot()
    {
        const std::uint8_t* at = m_begin;
        std::string_view name;
        if (m_end - at < 1 || *at != static_cast<std::uint8_t>(Tag::Compound) || !(at = ReadName(at + 1, name)))
            return false;
        m_document.BeginRoot(name);
        return ParseMembers(at) != nullptr;
    }

  private:
    // The position never passes m_end, so the difference is not negative and the cast keeps its
    // value. A null position must not come here; callers stop at the first one.
    std::size_t Remaining(const std::uint8_t* at) const { return static_cast<std::size_t>(m_end - at); }

    template <typename T> const std::uint8_t* Read(const std::uint8_t* at, T& value) const
    {
        if (Remaining(at) < sizeof(T))
            return nullptr;
        value = FromBigEndian<T>(at);
        return at + sizeof(T);
    }

    // A 16-bit length and that many bytes: a name or a string.
    const std::uint8_t* ReadName(const std::uint8_t* at, std::string_view& name) const
    {
        // The name is a view into the input, not a copy. For the bytes 00 03 66 6F 6F the length
        // is 3, the view covers the last three bytes and the returned position is five further on.
        std::uint16_t length = 0;
        if (!(at = Read(at, length)) || Remaining(at) < length)
            return nullptr;
        name = std::string_view(reinterpret_cast<const char*>(at), length);
        return at + length;
    }

    // Counts before comparing, so exactly MaxParsedNodes nodes pass and the next one ends the
    // parse. Named members count whatever their tag; list elements count only when IsNode says so.
    bool CountNode() { return ++m_nodes <= MaxParsedNodes; }

    // Members of the innermost compound up to its End tag.
    const std::uint8_t* ParseMembers(const std::uint8_t* at)
    {
        for (;;)
        {
            // Running out of bytes here means that the End tag is absent, so the compound is
            // malformed.
            if (at == m_end)
                return nullptr;
            std::uint8_t tag = *at++;
            // End stands alone, without a name, so it has to be recognised before ReadName.
            if (tag == static_cast<std::uint8_t>(Tag::End))
                return at;
            std::string_view name;
            // The range check comes first, so the cast to Tag below only sees ids that the
            // enumeration has.
            if (tag > static_cast<std::uint8_t>(Tag::LongArray) || !(at = ReadName(at, name)) || !CountNode())
                return nullptr;
            if (!(at = ParsePayload<true>(at, static_cast<Tag>(tag), name)))
                return nullptr;
        }
    }

    // A member of a compound or else an element of a list (with no name).
    template <bool Member, typename T> const std::uint8_t* ParseNumber(const std::uint8_t* at, std::string_view name)
    {
        T value;
        if (!(at = Read(at, value)))
            return nullptr;
        // Members take the shorter way into the document, which skips the check for a list scope.
        // That holds because a Member call comes from ParseMembers, where the innermost scope is a
        // compound. List elements arrive with an empty name, as AddValue requires inside a list.
        if constexpr (Member)
            m_document.AddMemberNumber(name, value);
        else
            m_document.AddValue(name, value);
        return at;
    }

    // Converts the elements into a scratch vector, because the document takes a span of values in
    // native byte order.
    template <typename T>
    const std::uint8_t* ParseArray(const std::uint8_t* at, std::string_view name, std::vector<T>& scratch)
    {
        std::int32_t length = 0;
        // Dividing the remaining bytes avoids a product that could overflow, and comes before the
        // resize so that a false length reserves nothing. With 10 bytes left and 4-byte elements,
        // 10 / 4 is 2, so a length of 3 is refused.
        if (!(at = Read(at, length)) || length < 0 || Remaining(at) / sizeof(T) < static_cast<std::size_t>(length))
            return nullptr;
        scratch.resize(static_cast<std::size_t>(length));
        for (std::size_t i = 0; i < scratch.size(); ++i)
            scratch[i] = FromBigEndian<T>(at + i * sizeof(T));
        m_document.AddValue(name, std::span<const T>(scratch));
        return at + scratch.size() * sizeof(T);
    }

    // Dispatches on the tag for both callers. Member is true for a compound's member and false for
    // a list element, whose name is empty.
    template <bool Member> const std::uint8_t* ParsePayload(const std::uint8_t* at, Tag tag, std::string_view name)
    {
        switch (tag)
        {
        // Neither caller passes End: ParseMembers returns on it and ParseList skips such lists.
        case Tag::End:
            return at;
        case Tag::Byte:
            return ParseNumber<Member, std::int8_t>(at, name);
        case Tag::Short:
            return ParseNumber<Member, std::int16_t>(at, name);
        case Tag::Int:
            return ParseNumber<Member, std::int32_t>(at, name);
        case Tag::Long:
            return ParseNumber<Member, std::int64_t>(at, name);
        case Tag::Float:
            return ParseNumber<Member, float>(at, name);
        case Tag::Double:
            return ParseNumber<Member, double>(at, name);
        case Tag::ByteArray:
        {
            std::int32_t length = 0;
            if (!(at = Read(at, length)) || length < 0 || Remaining(at) < static_cast<std::size_t>(length))
                return nullptr;
            // Single bytes need no swap, so the document copies them straight from the input
            // without a scratch vector.
            m_document.AddValue(name, std::span(reinterpret_cast<const std::int8_t*>(at), length));
            return at + length;
        }
        case Tag::String:
        {
            std::string_view contents;
            if (!(at = ReadName(at, contents)))
                return nullptr;
            m_document.AddValue(name, contents);
            return at;
        }
        case Tag::List:
            return ParseList(at, name);
        case Tag::Compound:
            // Opens the scope before its members are read. Past the scope limit the document
            // refuses, which ends the parse and so also stops the recursion. AddElementCompound
            // relies on the innermost list holding compounds only, which is so because a list's
            // elements share one tag.
            if (!(Member ? m_document.AddMemberCompound(name) : m_document.AddElementCompound()) ||
                !(at = ParseMembers(at)))
                return nullptr;
            m_document.EndCompound();
            return at;
        case Tag::IntArray:
            return ParseArray(at, name, m_intScratch);
        case Tag::LongArray:
            return ParseArray(at, name, m_longScratch);
        }
        return nullptr;
    }

    // Opens the list first and reads its header afterwards, so a failure from there on leaves its
    // scope open. An empty list still goes through EndList and stays a record with no elements.
    const std::uint8_t* ParseList(const std::uint8_t* at, std::string_view name)
    {
        std::uint8_t elementTag = 0;
        std::int32_t count = 0;
        if (!m_document.AddValue(name, ListValue{}) || !(at = Read(at, elementTag)) || !(at = Read(at, count)))
            return nullptr;
        if (elementTag > static_cast<std::uint8_t>(Tag::LongArray))
            return nullptr;
        Tag tag = static_cast<Tag>(elementTag);
        // A list of End tags has no payloads to read, however long it claims to be.
        if (count > 0 && tag != Tag::End)
        {
            // Compares by division for the same reason as in ParseArray. With 12 bytes left, a
            // list of lists can have at most 12 / 5 = 2 elements, so a count of 3 fails before the
            // loop starts.
            if (Remaining(at) / MinimumPayload(tag) < static_cast<std::size_t>(count))
                return nullptr;
            for (std::int32_t i = 0; i < count; ++i)
            {
                // Plain numbers are not counted as nodes; the check above already ties their
                // number to the bytes present.
                if (IsNode(tag) && !CountNode())
                    return nullptr;
                if (!(at = ParsePayload<false>(at, tag, {})))
                    return nullptr;
            }
        }
        // Closing matters beyond the scope stack: a list of lists or compounds gets its start
        // position only now.
        m_document.EndList();
        return at;
    }

    // Arrays, strings and containers cost far more in memory than in a file.
    static bool IsNode(Tag tag) { return tag >= Tag::ByteArray; }

    Document& m_document;
    const std::uint8_t* m_begin;
    const std::uint8_t* m_end;
    std::size_t m_nodes = 0;
    // Kept across arrays so that their capacity is reused. The contents mean nothing once
    // ParseArray returns.
    std::vector<std::int32_t> m_intScratch;
    std::vector<std::int64_t> m_longScratch;
};

// Walks a document and appends its binary form to `out`. The tag and name are written by
// NamedEntry alone; the payload methods are shared with list elements, which have neither.
class BinarySerializer
{
  public:
    BinarySerializer(const Document& document, std::vector<std::uint8_t>& out) : m_document(document), m_out(out) {}

    void NamedEntry(std::int64_t index)
    {
        // The qualification is needed because the method of the same name hides the record type
        // inside this class.
        const Internal::NamedEntry& entry = m_document.Entry(index);
        std::string_view name = m_document.EntryName(index);
        Put(static_cast<std::uint8_t>(entry.tag));
        Put(static_cast<std::uint16_t>(name.size()));
        PutBytes(name.data(), name.size());
        const EntryValue& value = entry.value;
        // The tag tells which union member was stored, so only that one may be read.
        switch (entry.tag)
        {
        case Tag::End:
            break;
        case Tag::Byte:
            Put(value.byteValue);
            break;
        case Tag::Short:
            Put(value.shortValue);
            break;
        case Tag::Int:
            Put(value.intValue);
            break;
        case Tag::Long:
            Put(value.longValue);
            break;
        case Tag::Float:
            Put(value.floatValue);
            break;
        case Tag::Double:
            Put(value.doubleValue);
            break;
        case Tag::ByteArray:
            ByteArray(value.array);
            break;
        case Tag::String:
            String(value.string);
            break;
        case Tag::List:
            List(value.list);
            break;
        case Tag::Compound:
            Compound(value.compound);
            break;
        case Tag::IntArray:
            Array(value.array, m_document.Ints());
            break;
        case Tag::LongArray:
            Array(value.array, m_document.Longs());
            break;
        }
    }

  private:
    // The type of the argument decides how many bytes are written, which is why callers cast
    // first. The 16-bit value 0x0102 is swapped to 0x0201, which a little-endian machine holds in
    // memory as 01 02, the order the format wants.
    template <typename T> void Put(T value)
    {
        if constexpr (sizeof(T) == 1)
            m_out.push_back(std::bit_cast<std::uint8_t>(value));
        else if constexpr (sizeof(T) == 2)
            PutRaw(__builtin_bswap16(std::bit_cast<std::uint16_t>(value)));
        else if constexpr (sizeof(T) == 4)
            PutRaw(__builtin_bswap32(std::bit_cast<std::uint32_t>(value)));
        else
            PutRaw(__builtin_bswap64(std::bit_cast<std::uint64_t>(value)));
    }

    template <typename T> void PutRaw(T raw) { PutBytes(&raw, sizeof(raw)); }

    void PutBytes(const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        m_out.insert(m_out.end(), bytes, bytes + size);
    }

    // A list's numbers lie next to each other in their pool, so start and count describe them
    // fully.
    template <typename T> void Numbers(std::span<const T> pool, const ListRecord& list)
    {
        for (const T& value : pool.subspan(list.start, list.count))
            Put(value);
    }

    void ByteArray(const ArrayRecord& array)
    {
        // The length field is 32 bits wide, so four bytes are written before the contents.
        Put(array.length);
        PutBytes(m_document.Bytes().data() + array.offset, static_cast<std::size_t>(array.length));
    }

    template <typename T> void Array(const ArrayRecord& array, std::span<const T> pool)
    {
        Put(array.length);
        // The offset counts elements of the pool, not bytes.
        for (const T& value : pool.subspan(array.offset, array.length))
            Put(value);
    }

    void String(const StringRecord& string)
    {
        // This length is a 16-bit field, so Put writes two bytes here and not four.
        Put(string.length);
        PutBytes(m_document.Chars().data() + string.offset, string.length);
    }

    // Recurses through NamedEntry for each member. Members also works on a compound that is still
    // open, which lets the root be written before its scope is closed.
    void Compound(std::int64_t compound)
    {
        for (std::int64_t member : m_document.Members(compound))
            NamedEntry(member);
        // The End tag that ParseMembers looks for.
        Put(std::uint8_t{0});
    }

    void List(const ListRecord& list)
    {
        // An empty list still has a start of -1, which must not reach subspan. It is written as
        // element tag End with a count of zero.
        if (list.count == 0)
        {
            Put(std::uint8_t{0});
            Put(std::int32_t{0});
            return;
        }
        Put(static_cast<std::uint8_t>(list.elementTag));
        // ListTaking refuses elements beyond 2^31-1, so the count fits a signed 32-bit field.
        Put(static_cast<std::int32_t>(list.count));
        switch (list.elementTag)
        {
        case Tag::End:
            break;
        case Tag::Byte:
            Numbers(m_document.Bytes(), list);
            break;
        case Tag::Short:
            Numbers(m_document.Shorts(), list);
            break;
        case Tag::Int:
            Numbers(m_document.Ints(), list);
            break;
        case Tag::Long:
            Numbers(m_document.Longs(), list);
            break;
        case Tag::Float:
            Numbers(m_document.Floats(), list);
            break;
        case Tag::Double:
            Numbers(m_document.Doubles(), list);
            break;
        case Tag::ByteArray:
            for (const ArrayRecord& array : m_document.ByteArrayElements().subspan(list.start, list.count))
                ByteArray(array);
            break;
        case Tag::String:
            for (const StringRecord& string : m_document.StringElements().subspan(list.start, list.count))
                String(string);
            break;
        case Tag::List:
            // Inner lists are stored as whole records, each pointing into the pool of its own
            // element kind, so the recursion needs nothing but the record.
            for (const ListRecord& inner : m_document.ListElements().subspan(list.start, list.count))
                List(inner);
            break;
        case Tag::Compound:
            for (std::int64_t compound : m_document.CompoundElements().subspan(list.start, list.count))
                Compound(compound);
            break;
        case Tag::IntArray:
            for (const ArrayRecord& array : m_document.IntArrayElements().subspan(list.start, list.count))
                Array(array, m_document.Ints());
            break;
        case Tag::LongArray:
            for (const ArrayRecord& array : m_document.LongArrayElements().subspan(list.start, list.count))
                Array(array, m_document.Longs());
            break;
        }
    }

    const Document& m_document;
    std::vector<std::uint8_t>& m_out;
};
} // namespace

bool ParseBinary(Document& document, std::span<const std::uint8_t> bytes)
{
    // Repeats part of ParseRoot's test so that input which cannot be a root compound is turned
    // away before any memory is reserved for it.
    if (bytes.empty() || bytes[0] != static_cast<std::uint8_t>(Tag::Compound))
        return false;
    document.ReserveForFile(bytes.size());
    return BinaryParser(document, bytes).ParseRoot();
}

void SerializeBinary(const Document& document, std::vector<std::uint8_t>& out)
{
    out.clear();
    if (!document.HasRoot())
        return;
    // Entry 0 is the root, and writing it writes everything below it.
    BinarySerializer(document, out).NamedEntry(0);
}

bool CompressGzip(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out)
{
    // zlib's input count is an unsigned int; a larger size would be cut short by the cast below.
    if (in.size() > UINT_MAX)
        return false;
    z_stream stream{};
    // For zlib, 31 means the largest window, 15 bits, plus 16 to ask for a gzip header and trailer
    // in place of the zlib ones.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    // The bound depends on the settings above, so it is taken after the initialisation. It gives
    // one deflate call room for the whole result.
    out.resize(deflateBound(&stream, static_cast<uLong>(in.size())));
    stream.next_in = const_cast<Bytef*>(in.data());
    stream.avail_in = static_cast<uInt>(in.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    int result = deflate(&stream, Z_FINISH);
    // Cuts the buffer from the upper bound down to the bytes produced.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    // Z_STREAM_END alone means that all the input and the trailer were written; Z_OK would mean
    // that output was still pending.
    return result == Z_STREAM_END;
}
} // namespace ImNBT::Internal
