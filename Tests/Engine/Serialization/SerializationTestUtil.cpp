/*
 * Gives the serialisation tests independent means to make and inspect NBT data. ByteBuilder and
 * FromHex produce raw bytes, Gzip and Gunzip call zlib directly, and the file functions move whole
 * files to and from memory. Dump walks a parsed document from its root and turns it into one
 * comparable string, by recursion through compounds and lists. RunWithFileSizeLimit forks, so that
 * a write can be made to fail without limiting the test process itself.
 */
#include "Engine/Serialization/SerializationTestUtil.h"

#include "Engine/Source/Serialization/NBTDocument.h"
#include "Support/TestSupport.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

namespace SerializationTest
{
ByteBuilder& ByteBuilder::U8(std::uint8_t value)
{
    m_bytes.push_back(value);
    return *this;
}

ByteBuilder& ByteBuilder::U16(std::uint16_t value)
{
    // High byte first: 0x1234 is appended as 12 34. The wider integers split into halves and end
    // up here, so this line sets the byte order for all of them.
    return U8(static_cast<std::uint8_t>(value >> 8)).U8(static_cast<std::uint8_t>(value));
}

ByteBuilder& ByteBuilder::U32(std::uint32_t value)
{
    return U16(static_cast<std::uint16_t>(value >> 16)).U16(static_cast<std::uint16_t>(value));
}

ByteBuilder& ByteBuilder::U64(std::uint64_t value)
{
    return U32(static_cast<std::uint32_t>(value >> 32)).U32(static_cast<std::uint32_t>(value));
}

ByteBuilder& ByteBuilder::F32(float value)
{
    // Copies the float's bit pattern, not its numeric value: 1.5f becomes 3F C0 00 00.
    return U32(std::bit_cast<std::uint32_t>(value));
}

ByteBuilder& ByteBuilder::F64(double value)
{
    return U64(std::bit_cast<std::uint64_t>(value));
}

ByteBuilder& ByteBuilder::Raw(std::string_view bytes)
{
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

ByteBuilder& ByteBuilder::Name(std::string_view name)
{
    // The length is cast to 16 bits, so a name must not be longer than 65535 bytes.
    return U16(static_cast<std::uint16_t>(name.size())).Raw(name);
}

ByteBuilder& ByteBuilder::Entry(std::uint8_t tag, std::string_view name)
{
    return U8(tag).Name(name);
}

// Collects the hex digits first and pairs them afterwards, so separators may stand anywhere: "00 0
// 1" gives 00 01. A digit left without a partner at the end is dropped.
Bytes FromHex(std::string_view hex)
{
    Bytes bytes;
    std::string digits;
    for (char c : hex)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            digits.push_back(c);
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

Bytes FromString(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

std::string ToHex(const Bytes& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        if (i > 0)
            text.push_back(' ');
        // The upper four bits pick the first digit and the lower four the second, so 0xFE becomes
        // "FE".
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 15]);
    }
    return text;
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // ASSERT macros return from the function they stand in, which is why this helper returns void.
    // The caller goes on after a failure.
    ASSERT_TRUE(out.good()) << path;
}

void WriteFile(const std::filesystem::path& path, std::string_view text)
{
    WriteFile(path, FromString(text));
}

Bytes ReadFile(const std::filesystem::path& path)
{
    // A file that cannot be opened gives an empty result and no test failure. Binary mode keeps
    // line endings unchanged.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadText(const std::filesystem::path& path)
{
    Bytes bytes = ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

Bytes Gzip(const Bytes& bytes)
{
    z_stream stream{};
    // 31 is zlib's largest window, 15 bits, plus 16, which asks for a gzip header and trailer in
    // place of the zlib ones.
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound gives the worst-case size for these settings, so a single deflate call with
    // Z_FINISH can complete the stream. The buffer is cut to the bytes really written afterwards.
    Bytes out(deflateBound(&stream, bytes.size()));
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

Bytes Gunzip(const Bytes& bytes)
{
    z_stream stream{};
    EXPECT_EQ(inflateInit2(&stream, 31), Z_OK);
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    Bytes out;
    int result = Z_OK;
    // Goes on while inflate makes progress. Whole data ends with Z_STREAM_END; truncated data runs
    // out of input and ends with Z_BUF_ERROR, so the loop stops in both cases and the check below
    // tells them apart.
    while (result == Z_OK)
    {
        std::uint8_t chunk[4096];
        stream.next_out = chunk;
        stream.avail_out = sizeof(chunk);
        result = inflate(&stream, Z_NO_FLUSH);
        // avail_out is what inflate left unused, so only the filled part of the chunk is appended.
        // The last chunk is usually a partial one.
        out.insert(out.end(), chunk, chunk + (sizeof(chunk) - stream.avail_out));
    }
    EXPECT_EQ(result, Z_STREAM_END) << "not a whole gzip stream";
    inflateEnd(&stream);
    return out;
}

// Returns every entry directly inside the folder, subfolders included, without descending into
// them. Directory iteration has no fixed order, so the names are sorted to make them comparable
// with a literal list.
std::vector<std::string> ListFolder(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

int RunWithFileSizeLimit(std::size_t limitBytes, const std::function<bool()>& save)
{
    pid_t child = fork();
    if (child == 0)
    {
        // By default SIGXFSZ ends a process that writes past its limit. With the signal ignored
        // the write fails with an error instead, and `save` gets the chance to report it.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{limitBytes, limitBytes};
        setrlimit(RLIMIT_FSIZE, &limit);
        // _exit leaves without running exit handlers or flushing stdio buffers copied from the
        // parent, so the child neither repeats buffered output nor carries on with the tests. The
        // exit status is the only thing that brings the result back.
        _exit(save() ? 1 : 0);
    }
    int status = 0;
    // Covers a failed fork, a failed wait and a child ended by a signal; WEXITSTATUS has a meaning
    // only after a normal exit.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

namespace
{
using ImNBT::Tag;

// std::to_chars ignores the locale and writes the shortest text that reads back as the same value,
// so 0.5 is "0.5" and 1.0 is just "1". The type suffix added by the callers is what keeps a double
// 1 distinct from an int 1.
template <typename T> std::string Number(T value)
{
    char buffer[64];
    auto end = std::to_chars(buffer, buffer + sizeof(buffer), value).ptr;
    return std::string(buffer, end);
}

// Scalars are read straight from an entry, while strings, arrays and lists are records that point
// into pools shared by the whole document. Compound and List call each other for nested values, so
// the recursion goes as deep as the document does.
class Dumper
{
  public:
    explicit Dumper(const ImNBT::Document& document) : m_document(document) {}

    std::string Compound(std::int64_t compound) const
    {
        std::string text = "{";
        bool first = true;
        // Members appear in the order the document gives them and are not sorted, so a dump
        // comparison also checks their order.
        for (std::int64_t member : m_document.Members(compound))
        {
            if (!first)
                text += ",";
            first = false;
            const auto& entry = m_document.Entry(member);
            text += std::string(m_document.EntryName(member)) + ":" + Member(entry);
        }
        return text + "}";
    }

  private:
    std::string Member(const ImNBT::Internal::NamedEntry& entry) const
    {
        const auto& value = entry.value;
        switch (entry.tag)
        {
        case Tag::Byte:
            return Number(value.byteValue) + "b";
        case Tag::Short:
            return Number(value.shortValue) + "s";
        case Tag::Int:
            return Number(value.intValue);
        case Tag::Long:
            return Number(value.longValue) + "L";
        case Tag::Float:
            return Number(value.floatValue) + "f";
        case Tag::Double:
            return Number(value.doubleValue) + "d";
        case Tag::ByteArray:
            return Array("B", m_document.Bytes(), value.array);
        case Tag::String:
            return String(value.string);
        case Tag::List:
            return List(value.list);
        case Tag::Compound:
            return Compound(value.compound);
        case Tag::IntArray:
            return Array("I", m_document.Ints(), value.array);
        case Tag::LongArray:
            return Array("L", m_document.Longs(), value.array);
        default:
            return "?";
        }
    }

    std::string String(const ImNBT::Internal::StringRecord& string) const
    {
        // Nothing is escaped here. A backslash seen in a dump, as in 'a\'b', is therefore a
        // character of the stored string.
        return "'" + std::string(m_document.Chars().substr(string.offset, string.length)) + "'";
    }

    template <typename T>
    std::string Array(const char* letter, std::span<const T> pool, const ImNBT::Internal::ArrayRecord& array) const
    {
        std::string text = std::string("[") + letter + ";";
        // The offset counts elements of the pool, not bytes: offset 3 with length 2 prints pool[3]
        // and pool[4]. The elements carry no suffix because the letter in front already gives
        // their type.
        for (std::int32_t i = 0; i < array.length; ++i)
            text += (i > 0 ? "," : "") + Number(pool[array.offset + i]);
        return text + "]";
    }

    std::string List(const ImNBT::Internal::ListRecord& list) const
    {
        std::string text = "[";
        for (std::uint32_t i = 0; i < list.count; ++i)
        {
            if (i > 0)
                text += ",";
            // The index applies to the pool that elementTag selects. Scalars lie there directly;
            // for strings, arrays, lists and compounds the slot holds a record or an index that
            // has to be followed once more. An empty list never gets here and prints "[]" whatever
            // its element tag is.
            std::int64_t at = list.start + i;
            switch (list.elementTag)
            {
            case Tag::Byte:
                text += Number(m_document.Bytes()[at]) + "b";
                break;
            case Tag::Short:
                text += Number(m_document.Shorts()[at]) + "s";
                break;
            case Tag::Int:
                text += Number(m_document.Ints()[at]);
                break;
            case Tag::Long:
                text += Number(m_document.Longs()[at]) + "L";
                break;
            case Tag::Float:
                text += Number(m_document.Floats()[at]) + "f";
                break;
            case Tag::Double:
                text += Number(m_document.Doubles()[at]) + "d";
                break;
            case Tag::ByteArray:
                text += Array("B", m_document.Bytes(), m_document.ByteArrayElements()[at]);
                break;
            case Tag::String:
                text += String(m_document.StringElements()[at]);
                break;
            case Tag::List:
                text += List(m_document.ListElements()[at]);
                break;
            case Tag::Compound:
                text += Compound(m_document.CompoundElements()[at]);
                break;
            case Tag::IntArray:
                text += Array("I", m_document.Ints(), m_document.IntArrayElements()[at]);
                break;
            case Tag::LongArray:
                text += Array("L", m_document.Longs(), m_document.LongArrayElements()[at]);
                break;
            default:
                text += "?";
                break;
            }
        }
        return text + "]";
    }

    // Only a reference is kept, so the document has to outlive the Dumper.
    const ImNBT::Document& m_document;
};
} // namespace

std::string Dump(const ImNBT::Document& document)
{
    // Entry 0 is the root and may only be read when there is one. The empty string returned here
    // differs from "{}", the dump of a root without members.
    if (!document.HasRoot())
        return {};
    return Dumper(document).Compound(document.Entry(0).value.compound);
}

std::filesystem::path FixtureDir()
{
    return TestSupport::SourceDir() / "Tests" / "Engine" / "Serialization" / "Fixtures";
}
} // namespace SerializationTest
