// Files are outside input: a player can hand a friend a crafted level. Every
// case here must end in a clean false or a not-found read, quickly, with the
// sanitizers quiet.

#include "Engine/Serialization/SerializationTestUtil.h"
#include "Engine/Source/Serialization/NBTBinary.h"
#include "Engine/Source/Serialization/NBTReader.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

using namespace SerializationTest;
using ImNBT::Reader;

namespace
{
// Sends crafted bytes through a real file and Reader::OpenFile, so file reading and form detection
// are tested along with the parsers.
class NBTBadInputTest : public testing::Test
{
  protected:
    bool Open(Reader& reader, const Bytes& bytes)
    {
        // The path is the same on each call, so a loop over hundreds of prefixes leaves one file
        // behind, not one per cut.
        std::string path = (m_dir / "input").string();
        WriteFile(path, bytes);
        return reader.OpenFile(path);
    }

    bool Open(const Bytes& bytes)
    {
        Reader reader;
        return Open(reader, bytes);
    }

    // size must not exceed bytes.size(), since an iterator formed past the end is undefined
    // behaviour. The loops below stay under that bound.
    static Bytes Prefix(const Bytes& bytes, std::size_t size) { return Bytes(bytes.begin(), bytes.begin() + size); }

    TestSupport::TempDir m_dir;
};

TEST_F(NBTBadInputTest, EveryTruncationOfABinaryDocumentFails)
{
    Bytes level = ReadFile(FixtureDir() / "Level.nbt");
    ASSERT_FALSE(level.empty());
    // Starts at the empty prefix and stops one byte short of the whole. The full document must
    // then open, which proves that the cut caused the failures and not a bad fixture.
    for (std::size_t size = 0; size < level.size(); ++size)
        EXPECT_FALSE(Open(Prefix(level, size))) << "cut at byte " << size;
    EXPECT_TRUE(Open(level));
}

TEST_F(NBTBadInputTest, EveryTruncationOfAGzipStreamFails)
{
    Bytes gz = ReadFile(FixtureDir() / "Level.nbt.gz");
    ASSERT_FALSE(gz.empty());
    // A gzip stream ends with a checksum and a length after the compressed data. Cuts inside that
    // trailer must fail too, even though the whole document could already be inflated.
    for (std::size_t size = 0; size < gz.size(); ++size)
        EXPECT_FALSE(Open(Prefix(gz, size))) << "cut at byte " << size;
    EXPECT_TRUE(Open(gz));
}

TEST_F(NBTBadInputTest, EveryTruncationOfATextDocumentBeforeItsLastBraceFails)
{
    Bytes text = ReadFile(FixtureDir() / "Level.snbt");
    // Bytes after the last brace, such as a final newline, can go missing without harm, so the
    // cuts stop there. A prefix of size close ends just before the brace, and one of size close +
    // 1 includes it.
    std::size_t close = std::string(text.begin(), text.end()).rfind('}');
    ASSERT_NE(close, std::string::npos);
    for (std::size_t size = 0; size <= close; ++size)
        EXPECT_FALSE(Open(Prefix(text, size))) << "cut at byte " << size;
    EXPECT_TRUE(Open(Prefix(text, close + 1)));
}

TEST_F(NBTBadInputTest, AZeroByteFileFails)
{
    EXPECT_FALSE(Open(Bytes{}));
}

TEST_F(NBTBadInputTest, AFolderIsNoDocument)
{
    Reader reader;
    // On Linux a folder can be opened for reading and fails only when it is read, so a successful
    // open alone proves nothing.
    EXPECT_FALSE(reader.OpenFile(m_dir.Path().string()));
}

// Wraps member bytes in an unnamed root: the compound tag, a two-byte name length of 0, the
// members, then the End tag. When a member claims too much, that closing byte is among the few
// bytes left to it.
Bytes Document(const ByteBuilder& members)
{
    Bytes bytes = FromHex("0A 0000");
    bytes.insert(bytes.end(), members.Get().begin(), members.Get().end());
    bytes.push_back(0);
    return bytes;
}

TEST_F(NBTBadInputTest, AListOfEndTagsClaimingTwoBillionElementsIsEmpty)
{
    Reader reader;
    // Elements with the End tag have no payload, so this count cannot be checked against the bytes
    // left. The list has to read as empty, or a caller looping up to GetListSize would run two
    // billion times.
    ASSERT_TRUE(Open(reader, Document(ByteBuilder().Entry(9, "l").U8(0).U32(0x7FFFFFFF))));
    ASSERT_TRUE(reader.BeginList("l"));
    EXPECT_EQ(reader.GetListSize(), 0);
    EXPECT_EQ(reader.ReadInt(""), std::nullopt);
    EXPECT_FALSE(reader.BeginCompound(""));
}

struct BadBinary
{
    const char* what;
    Bytes bytes;
};

TEST_F(NBTBadInputTest, CountsAndLengthsBeyondTheBytesLeftFail)
{
    // Counts have to be compared with the bytes left before memory is reserved, and without
    // overflow. The list of ints claims 2147483647 elements with five bytes remaining. The long
    // array claims 0x20000000 elements of 8 bytes, which is 0x100000000 and wraps to 0 in 32 bits,
    // so a 32-bit product would pass the check. The length 0xFFFFFFFF is -1 when read as signed.
    std::vector<BadBinary> cases = {
        {"a list of ints", Document(ByteBuilder().Entry(9, "l").U8(3).U32(0x7FFFFFFF).U32(1))},
        {"a list of compounds", Document(ByteBuilder().Entry(9, "l").U8(10).U32(0x7FFFFFFF).U8(0))},
        {"a list of lists", Document(ByteBuilder().Entry(9, "l").U8(9).U32(0x7FFFFFFF).U8(0).U32(0))},
        {"a list of strings", Document(ByteBuilder().Entry(9, "l").U8(8).U32(1000).U16(0))},
        {"an int array", Document(ByteBuilder().Entry(11, "a").U32(0x7FFFFFFF).U32(1))},
        {"a long array", Document(ByteBuilder().Entry(12, "a").U32(0x20000000).U64(1))},
        {"a byte array", Document(ByteBuilder().Entry(7, "a").U32(100).U8(1))},
        {"a negative array length", Document(ByteBuilder().Entry(11, "a").U32(0xFFFFFFFF))},
        {"a string", Document(ByteBuilder().Entry(8, "s").U16(0xFFFF).Raw("abc"))},
        {"a name", ByteBuilder().U8(10).U16(500).Raw("root").Get()},
        {"a member tag of 13", Document(ByteBuilder().Entry(13, "x"))},
        {"a member tag of 255", Document(ByteBuilder().Entry(255, "x"))},
        {"a list element tag of 13", Document(ByteBuilder().Entry(9, "l").U8(13).U32(1).U8(0))},
        {"a root that is not a compound", ByteBuilder().Entry(3, "").U32(1).Get()},
        {"a root without its End tag", FromHex("0A 0000 03 0001 78 00000001")},
    };
    for (const BadBinary& c : cases)
    {
        EXPECT_FALSE(Open(c.bytes)) << c.what;
        ImNBT::Document document;
        // The reader also accepts other forms, so the binary parser is called directly to show
        // that it refuses the bytes itself.
        EXPECT_FALSE(ImNBT::Internal::ParseBinary(document, c.bytes)) << c.what;
    }
}

// Opens depth compounds, one inside the other, and closes them with one End byte apiece. The
// optional value is written between the two loops and so lands in the innermost one.
ByteBuilder NestedCompounds(int depth, bool valueInside)
{
    ByteBuilder builder;
    for (int i = 0; i < depth; ++i)
        builder.Entry(10, "c");
    if (valueInside)
        builder.Entry(3, "v").U32(1);
    for (int i = 0; i < depth; ++i)
        builder.U8(0);
    return builder;
}

TEST_F(NBTBadInputTest, NestingPastTheScopeLimitFails)
{
    const int limit = ImNBT::MaxOpenScopes;
    // The root and 510 compounds inside it make 511 open scopes: still writable.
    ImNBT::Document deepest;
    ASSERT_TRUE(ImNBT::Internal::ParseBinary(deepest, Document(NestedCompounds(limit - 1, true))));
    EXPECT_NE(Dump(deepest).find("{v:1}"), std::string::npos);
    // One more opens, but the value inside it is left out.
    ImNBT::Document full;
    ASSERT_TRUE(ImNBT::Internal::ParseBinary(full, Document(NestedCompounds(limit, true))));
    EXPECT_EQ(Dump(full).find('v'), std::string::npos);
    // With the root this makes two scopes more than the deepest writable document. The parse now
    // fails as a whole, even with no value inside, where the previous case merely dropped one.
    EXPECT_FALSE(Open(Document(NestedCompounds(limit + 1, false))));
    // A parser that recursed without a limit could exhaust the call stack at this depth.
    EXPECT_FALSE(Open(Document(NestedCompounds(100000, true))));

    ByteBuilder lists;
    lists.Entry(9, "l");
    // Each round writes the header of a list whose single element is another list, five bytes per
    // level. The empty list after the loop ends the chain.
    for (int i = 0; i < 100000; ++i)
        lists.U8(9).U32(1);
    lists.U8(0).U32(0);
    EXPECT_FALSE(Open(Document(lists)));

    // The text parser needs the same limit. The brackets balance, so depth is the one thing wrong
    // here, and the braces below repeat this for compounds.
    std::string text = "{'a':" + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_FALSE(Open(FromString(text)));
    std::string compounds;
    for (int i = 0; i < 100000; ++i)
        compounds += "{'a':";
    EXPECT_FALSE(Open(FromString(compounds + "1" + std::string(100000, '}'))));
}

TEST_F(NBTBadInputTest, ADecompressionBombIsCutOff)
{
    // A valid document whose byte array inflates past the size cap.
    const std::uint32_t length = ImNBT::MaxFileBytes + 1;
    Bytes bytes = Document(ByteBuilder().Entry(7, "a").U32(length));
    // The payload goes in before the root's End tag, which is the last byte. The document stays
    // well formed, so size is the sole reason to refuse it.
    bytes.insert(bytes.end() - 1, length, 0);
    Bytes bomb = Gzip(bytes);
    bytes.clear();
    // clear() keeps the capacity. Asking for it back avoids holding this large buffer while the
    // reader inflates its own.
    bytes.shrink_to_fit();
    // Zeros compress to a tiny fraction of their size, so a check on the size of the stored file
    // would let this through. The cap has to apply to the inflated output.
    EXPECT_LT(bomb.size(), 1u << 20);
    EXPECT_FALSE(Open(bomb));
}

TEST_F(NBTBadInputTest, ManyTinyContainersPastTheNodeBudgetFail)
{
    const std::uint32_t count = ImNBT::MaxParsedNodes + 1;
    ByteBuilder members;
    members.Entry(9, "l").U8(10).U32(count);
    Bytes bytes = Document(members);
    // A single zero byte is a complete empty compound, so the list really holds as many elements
    // as it claims. The count check passes and the node budget has to stop it.
    bytes.insert(bytes.end() - 1, count, 0);
    EXPECT_FALSE(Open(Gzip(bytes)));

    // Numbers in lists cost what they take in the file and are not counted.
    ByteBuilder numbers;
    numbers.Entry(9, "l").U8(1).U32(count);
    bytes = Document(numbers);
    // The same count as above, now as a list of Byte values of 7, has to open in full.
    bytes.insert(bytes.end() - 1, count, 7);
    Reader reader;
    ASSERT_TRUE(Open(reader, Gzip(bytes)));
    ASSERT_TRUE(reader.BeginList("l"));
    EXPECT_EQ(reader.GetListSize(), static_cast<std::int32_t>(count));
}

TEST_F(NBTBadInputTest, GarbageFailsInEveryForm)
{
    // The second case has a valid gzip header followed by data that does not inflate. The two
    // short binary cases break off before and inside the root's two-byte name length.
    std::vector<Bytes> cases = {
        FromString("not nbt at all"),
        FromHex("1F 8B 08 00 00 00 00 00 00 03 FF FF FF FF"),
        FromHex("0A"),
        FromHex("0A 00"),
        FromString("{'a':1"),
        Bytes(1000, 0xFF),
    };
    for (const Bytes& bytes : cases)
        EXPECT_FALSE(Open(bytes)) << ToHex(bytes);
}
} // namespace
