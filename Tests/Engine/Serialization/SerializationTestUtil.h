#pragma once
// Byte-level helpers for the serialisation tests: building NBT by hand from
// the format, files in and out, and gzip both ways through zlib.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ImNBT
{
class Document;
}

namespace SerializationTest
{
using Bytes = std::vector<std::uint8_t>;

// Appends big-endian fields, the way an NBT file spells them.
class ByteBuilder
{
  public:
    ByteBuilder& U8(std::uint8_t value);
    ByteBuilder& U16(std::uint16_t value);
    ByteBuilder& U32(std::uint32_t value);
    ByteBuilder& U64(std::uint64_t value);
    ByteBuilder& F32(float value);
    ByteBuilder& F64(double value);
    ByteBuilder& Raw(std::string_view bytes);
    // A 16-bit length and the bytes: how names and strings are stored.
    ByteBuilder& Name(std::string_view name);
    // Tag byte and name of a named entry.
    ByteBuilder& Entry(std::uint8_t tag, std::string_view name);
    const Bytes& Get() const { return m_bytes; }

  private:
    Bytes m_bytes;
};

Bytes FromHex(std::string_view hex);
Bytes FromString(std::string_view text);
std::string ToHex(const Bytes& bytes);

void WriteFile(const std::filesystem::path& path, const Bytes& bytes);
void WriteFile(const std::filesystem::path& path, std::string_view text);
Bytes ReadFile(const std::filesystem::path& path);
std::string ReadText(const std::filesystem::path& path);

// Whole-stream gzip through zlib; Gunzip fails the current test on bad data.
Bytes Gzip(const Bytes& bytes);
Bytes Gunzip(const Bytes& bytes);

// Files in the folder other than the ones named; what a save left behind.
std::vector<std::string> ListFolder(const std::filesystem::path& folder);

std::filesystem::path FixtureDir();

// The root's members in a compact text: {a:1,b:2b,s:'x',l:[1,2],c:{}} with the
// suffixes b, s, L, f, d for Byte, Short, Long, Float and Double, and
// [B;..], [I;..], [L;..] for arrays. Empty when the document has no root.
std::string Dump(const ImNBT::Document& document);

// Runs `save` in a child process whose files cannot grow past `limitBytes`,
// as on a full disk. The child's result: 1 for true, 0 for false, -1 when it
// did not finish.
int RunWithFileSizeLimit(std::size_t limitBytes, const std::function<bool()>& save);
} // namespace SerializationTest
