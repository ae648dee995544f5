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
template <typename T> T FromBigEndian(const std::uint8_t* bytes)
{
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
    case Tag::List:
        return 5;
    case Tag::Compound:
        return 1;
    }
    return 0;
}

class BinaryParser
{
  public:
    BinaryParser(Document& document, std::span<const std::uint8_t> bytes) : m_document(document), m_bytes(bytes) {}

    bool ParseRoot()
    {
        std::uint8_t tag = 0;
        std::string_view name;
        if (!Read(tag) || tag != static_cast<std::uint8_t>(Tag::Compound) || !ReadName(name))
            return false;
        m_document.BeginRoot(name);
        return ParseMembers();
    }

  private:
    std::size_t Remaining() const { return m_bytes.size() - m_position; }

    template <typename T> bool Read(T& value)
    {
        if (Remaining() < sizeof(T))
            return false;
        value = FromBigEndian<T>(m_bytes.data() + m_position);
        m_position += sizeof(T);
        return true;
    }

    bool ReadBytes(std::size_t count, std::string_view& view)
    {
        if (Remaining() < count)
            return false;
        view = std::string_view(reinterpret_cast<const char*>(m_bytes.data() + m_position), count);
        m_position += count;
        return true;
    }

    bool ReadName(std::string_view& name)
    {
        std::uint16_t length = 0;
        return Read(length) && ReadBytes(length, name);
    }

    bool CountNode() { return ++m_nodes <= MaxParsedNodes; }

    // Members of the innermost compound up to its End tag.
    bool ParseMembers()
    {
        for (;;)
        {
            std::uint8_t tag = 0;
            if (!Read(tag))
                return false;
            if (tag == static_cast<std::uint8_t>(Tag::End))
                return true;
            std::string_view name;
            if (tag > static_cast<std::uint8_t>(Tag::LongArray) || !ReadName(name) || !CountNode() ||
                !ParsePayload(static_cast<Tag>(tag), name))
                return false;
        }
    }

    template <typename T> bool ParseNumber(std::string_view name)
    {
        T value;
        if (!Read(value))
            return false;
        m_document.AddValue(name, value);
        return true;
    }

    template <typename T> bool ParseArray(std::string_view name, std::vector<T>& scratch)
    {
        std::int32_t length = 0;
        if (!Read(length) || length < 0 || Remaining() / sizeof(T) < static_cast<std::size_t>(length))
            return false;
        const std::uint8_t* data = m_bytes.data() + m_position;
        scratch.resize(static_cast<std::size_t>(length));
        for (std::size_t i = 0; i < scratch.size(); ++i)
            scratch[i] = FromBigEndian<T>(data + i * sizeof(T));
        m_position += scratch.size() * sizeof(T);
        m_document.AddValue(name, std::span<const T>(scratch));
        return true;
    }

    bool ParsePayload(Tag tag, std::string_view name)
    {
        switch (tag)
        {
        case Tag::End:
            return true;
        case Tag::Byte:
            return ParseNumber<std::int8_t>(name);
        case Tag::Short:
            return ParseNumber<std::int16_t>(name);
        case Tag::Int:
            return ParseNumber<std::int32_t>(name);
        case Tag::Long:
            return ParseNumber<std::int64_t>(name);
        case Tag::Float:
            return ParseNumber<float>(name);
        case Tag::Double:
            return ParseNumber<double>(name);
        case Tag::ByteArray:
        {
            std::int32_t length = 0;
            std::string_view contents;
            if (!Read(length) || length < 0 || !ReadBytes(static_cast<std::size_t>(length), contents))
                return false;
            m_document.AddValue(name,
                                std::span(reinterpret_cast<const std::int8_t*>(contents.data()), contents.size()));
            return true;
        }
        case Tag::String:
        {
            std::string_view contents;
            if (!ReadName(contents))
                return false;
            m_document.AddValue(name, contents);
            return true;
        }
        case Tag::List:
            return ParseList(name);
        case Tag::Compound:
            if (!m_document.AddValue(name, CompoundValue{}) || !ParseMembers())
                return false;
            m_document.EndCompound();
            return true;
        case Tag::IntArray:
            return ParseArray(name, m_intScratch);
        case Tag::LongArray:
            return ParseArray(name, m_longScratch);
        }
        return false;
    }

    bool ParseList(std::string_view name)
    {
        std::uint8_t elementTag = 0;
        std::int32_t count = 0;
        if (!m_document.AddValue(name, ListValue{}) || !Read(elementTag) || !Read(count))
            return false;
        if (elementTag > static_cast<std::uint8_t>(Tag::LongArray))
            return false;
        Tag tag = static_cast<Tag>(elementTag);
        // A list of End tags has no payloads to read, however long it claims to be.
        if (count > 0 && tag != Tag::End)
        {
            if (Remaining() / MinimumPayload(tag) < static_cast<std::size_t>(count))
                return false;
            for (std::int32_t i = 0; i < count; ++i)
            {
                if (IsNode(tag) && !CountNode())
                    return false;
                if (!ParsePayload(tag, {}))
                    return false;
            }
        }
        m_document.EndList();
        return true;
    }

    // Arrays, strings and containers cost far more in memory than in a file.
    static bool IsNode(Tag tag) { return tag >= Tag::ByteArray; }

    Document& m_document;
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_position = 0;
    std::size_t m_nodes = 0;
    std::vector<std::int32_t> m_intScratch;
    std::vector<std::int64_t> m_longScratch;
};

class BinarySerializer
{
  public:
    BinarySerializer(const Document& document, std::vector<std::uint8_t>& out) : m_document(document), m_out(out) {}

    void NamedEntry(std::int64_t index)
    {
        const Internal::NamedEntry& entry = m_document.Entry(index);
        std::string_view name = m_document.EntryName(index);
        Put(static_cast<std::uint8_t>(entry.tag));
        Put(static_cast<std::uint16_t>(name.size()));
        PutBytes(name.data(), name.size());
        const EntryValue& value = entry.value;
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

    template <typename T> void Numbers(std::span<const T> pool, const ListRecord& list)
    {
        for (const T& value : pool.subspan(list.start, list.count))
            Put(value);
    }

    void ByteArray(const ArrayRecord& array)
    {
        Put(array.length);
        PutBytes(m_document.Bytes().data() + array.offset, static_cast<std::size_t>(array.length));
    }

    template <typename T> void Array(const ArrayRecord& array, std::span<const T> pool)
    {
        Put(array.length);
        for (const T& value : pool.subspan(array.offset, array.length))
            Put(value);
    }

    void String(const StringRecord& string)
    {
        Put(string.length);
        PutBytes(m_document.Chars().data() + string.offset, string.length);
    }

    void Compound(std::int64_t compound)
    {
        for (std::int64_t member : m_document.Members(compound))
            NamedEntry(member);
        Put(std::uint8_t{0});
    }

    void List(const ListRecord& list)
    {
        if (list.count == 0)
        {
            Put(std::uint8_t{0});
            Put(std::int32_t{0});
            return;
        }
        Put(static_cast<std::uint8_t>(list.elementTag));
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
    return BinaryParser(document, bytes).ParseRoot();
}

void SerializeBinary(const Document& document, std::vector<std::uint8_t>& out)
{
    out.clear();
    if (!document.HasRoot())
        return;
    BinarySerializer(document, out).NamedEntry(0);
}

bool CompressGzip(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out)
{
    if (in.size() > UINT_MAX)
        return false;
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    out.resize(deflateBound(&stream, static_cast<uLong>(in.size())));
    stream.next_in = const_cast<Bytef*>(in.data());
    stream.avail_in = static_cast<uInt>(in.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END;
}
} // namespace ImNBT::Internal
