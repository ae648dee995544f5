// The fixtures are standard NBT built field by field from the format by
// Fixtures/make_fixtures.py (the gzip one through Python's gzip module): one
// level-like document as uncompressed binary, gzip and text. The reader must
// take all three alike, and the writer must produce exactly those bytes.

#include "Engine/Serialization/SerializationTestUtil.h"
#include "Engine/Source/Serialization/NBTBinary.h"
#include "Engine/Source/Serialization/NBTReader.h"
#include "Engine/Source/Serialization/NBTText.h"
#include "Engine/Source/Serialization/NBTWriter.h"
#include "Support/TestSupport.h"

#include <cstdio>
#include <gtest/gtest.h>

using namespace SerializationTest;

namespace
{
// The suffixes and array prefixes carry the types: 5b is a Byte, -2s a Short, and [I;1,2,3] an int
// array where [1,2] is a list. A value read with the wrong type therefore fails the comparison
// even if its number is right.
const char* const LevelDump = "{version:3,name:'Arena One',seed:1234567890123L,gravity:9.5f,scale:0.25d,flags:5b,"
                              "count:-2s,tiles:[{x:1,y:2,type:'wall'},{x:3,y:4,type:'spawn'}],layer:[I;1,2,3],"
                              "modes:['deathmatch','oddball'],meta:{locked:1b},grid:[[1,2],[3]],mask:[B;1,-1],"
                              "stamps:[L;5,-6],theme:'dusk'}";

// Reads through the public calls, starting at the root of a freshly opened reader. A failed ASSERT
// here returns from this helper alone, not from the calling test.
void ExpectLevel(ImNBT::Reader& reader)
{
    EXPECT_EQ(reader.ReadInt("version"), 3);
    EXPECT_EQ(reader.ReadString("name"), "Arena One");
    EXPECT_EQ(reader.ReadLong("seed"), 1234567890123);
    EXPECT_EQ(reader.ReadFloat("gravity"), 9.5f);
    // The last member in the file is read before the lists ahead of it, so lookup by name must not
    // depend on the order of reading.
    EXPECT_EQ(reader.ReadString("theme"), "dusk");
    ASSERT_TRUE(reader.BeginList("tiles"));
    ASSERT_EQ(reader.GetListSize(), 2);
    const char* types[] = {"wall", "spawn"};
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(reader.BeginCompound(""));
        // The second tile, i = 1, gives x = 3 and y = 4.
        EXPECT_EQ(reader.ReadInt("x"), 1 + 2 * i);
        EXPECT_EQ(reader.ReadInt("y"), 2 + 2 * i);
        EXPECT_EQ(reader.ReadString("type"), types[i]);
        reader.EndCompound();
    }
    reader.EndList();
    ASSERT_TRUE(reader.BeginList("modes"));
    // An empty name takes the next element of the open list, so the two reads return different
    // strings.
    EXPECT_EQ(reader.ReadString(""), "deathmatch");
    EXPECT_EQ(reader.ReadString(""), "oddball");
    reader.EndList();
    ASSERT_TRUE(reader.BeginList("grid"));
    ASSERT_TRUE(reader.BeginList(""));
    // The first inner list is left without reading its 1 and 2. The outer list must still move on,
    // so that the next BeginList enters [3].
    reader.EndList();
    ASSERT_TRUE(reader.BeginList(""));
    EXPECT_EQ(reader.ReadInt(""), 3);
    reader.EndList();
    reader.EndList();
    ASSERT_TRUE(reader.BeginCompound("meta"));
    std::vector<std::string> names;
    // Entries belong to the innermost scope, here meta, so the root's members must not appear.
    for (ImNBT::CompoundEntry entry : reader.GetCompoundEntries())
        names.emplace_back(entry.name);
    EXPECT_EQ(names, std::vector<std::string>{"locked"});
}

// The parameter is a fixture's file name. One set of expectations runs on the three forms, and the
// reader must tell the form from the content.
class LevelFixtureTest : public testing::TestWithParam<const char*>
{
};

TEST_P(LevelFixtureTest, ReadsTheSameDocument)
{
    ImNBT::Reader reader;
    ASSERT_TRUE(reader.OpenFile((FixtureDir() / GetParam()).string()));
    ExpectLevel(reader);
}

INSTANTIATE_TEST_SUITE_P(Forms, LevelFixtureTest, testing::Values("Level.nbt", "Level.nbt.gz", "Level.snbt"));

TEST(NBTInterop, TheThreeFormsHoldEqualDocuments)
{
    Bytes binary = ReadFile(FixtureDir() / "Level.nbt");
    ImNBT::Document fromBinary, fromGzip, fromText;
    ASSERT_TRUE(ImNBT::Internal::ParseBinary(fromBinary, binary));
    // The test unpacks the gzip itself because ParseBinary is given plain binary NBT.
    ASSERT_TRUE(ImNBT::Internal::ParseBinary(fromGzip, Gunzip(ReadFile(FixtureDir() / "Level.nbt.gz"))));
    ASSERT_TRUE(ImNBT::Internal::ParseText(fromText, ReadFile(FixtureDir() / "Level.snbt")));
    EXPECT_EQ(Dump(fromBinary), LevelDump);
    EXPECT_EQ(Dump(fromGzip), LevelDump);
    EXPECT_EQ(Dump(fromText), LevelDump);

    Bytes reserialised;
    // Starting from the text document makes this the strictest check: the text parser must have
    // kept the member order and the exact number types, or the bytes would differ.
    ImNBT::Internal::SerializeBinary(fromText, reserialised);
    EXPECT_EQ(ToHex(reserialised), ToHex(binary));
}

// Has to write the members in the fixture's order and with its types, because the result is
// compared byte for byte. No call opens the root, as the writer does that itself.
void WriteLevel(ImNBT::Writer& writer)
{
    writer.WriteInt("version", 3);
    writer.WriteString("name", "Arena One");
    writer.WriteLong("seed", 1234567890123);
    writer.WriteFloat("gravity", 9.5f);
    writer.WriteDouble("scale", 0.25);
    writer.WriteByte("flags", 5);
    writer.WriteShort("count", -2);
    writer.BeginList("tiles");
    const char* types[] = {"wall", "spawn"};
    for (int i = 0; i < 2; ++i)
    {
        writer.BeginCompound("");
        writer.WriteInt("x", 1 + 2 * i);
        writer.WriteInt("y", 2 + 2 * i);
        writer.WriteString("type", types[i]);
        writer.EndCompound();
    }
    writer.EndList();
    const std::int32_t layer[] = {1, 2, 3};
    // An int array and a list of ints are different tags in NBT, so the layer cannot be written
    // with BeginList and WriteInt.
    writer.WriteIntArray("layer", layer, 3);
    writer.BeginList("modes");
    writer.WriteString("", "deathmatch");
    writer.WriteString("", "oddball");
    writer.EndList();
    writer.BeginCompound("meta");
    writer.WriteByte("locked", 1);
    writer.EndCompound();
    writer.BeginList("grid");
    // Lists inside a list are elements and take an empty name.
    writer.BeginList("");
    writer.WriteInt("", 1);
    writer.WriteInt("", 2);
    writer.EndList();
    writer.BeginList("");
    writer.WriteInt("", 3);
    writer.EndList();
    writer.EndList();
    const std::int8_t mask[] = {1, -1};
    writer.WriteByteArray("mask", mask, 2);
    const std::int64_t stamps[] = {5, -6};
    writer.WriteLongArray("stamps", stamps, 2);
    writer.WriteString("theme", "dusk");
    writer.EndAllScopes();
}

TEST(NBTInterop, TheWriterProducesTheStandardLayoutUnderGzipDc)
{
    TestSupport::TempDir dir;
    std::string path = (dir / "Level.lvl").string();
    ImNBT::Writer writer;
    WriteLevel(writer);
    ASSERT_TRUE(writer.SaveToFile(path));
    Bytes expected = ReadFile(FixtureDir() / "Level.nbt");
    // Compares the unpacked bytes, since the compressed ones may differ between compressors and
    // settings while the content is the same.
    EXPECT_EQ(ToHex(Gunzip(ReadFile(path))), ToHex(expected));

    // The system's own gzip tool, as a player would use it.
    std::FILE* pipe = ::popen(("gzip -dc < '" + path + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    Bytes piped;
    std::uint8_t chunk[4096];
    // A pipe may deliver the output in pieces of any size, so what arrives is appended until fread
    // returns 0.
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof(chunk), pipe)) > 0;)
        piped.insert(piped.end(), chunk, chunk + got);
    // The exit status matters as well as the output: gzip can print the right bytes and then
    // report a bad checksum or length in the trailer.
    ASSERT_EQ(::pclose(pipe), 0) << "gzip -dc failed";
    EXPECT_EQ(ToHex(piped), ToHex(expected));
}

TEST(NBTInterop, ReadsANamedRootAndTrailingBytes)
{
    // Other tools name the root and may pad the file.
    Bytes bytes = ByteBuilder().Entry(10, "Level").Entry(3, "v").U32(9).U8(0).Raw("padding").Get();
    TestSupport::TempDir dir;
    WriteFile(dir / "named.nbt", Gzip(bytes));
    ImNBT::Reader reader;
    ASSERT_TRUE(reader.OpenFile((dir / "named.nbt").string()));
    // The value is read directly, without entering anything called Level: the root's name is not a
    // level of nesting. The bytes after the root's End tag are ignored.
    EXPECT_EQ(reader.ReadInt("v"), 9);
}
} // namespace
