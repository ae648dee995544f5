/*
 * Checks ImNBT::Writer through the files it saves. The parameterised cases run a few write calls,
 * close all scopes, save, unzip the result and compare it byte for byte with a layout spelled in
 * hex. The remaining tests cover the order of calls and failure: a document saves only after
 * EndAllScopes, bad array arguments are refused, and a save that fails leaves the folder as it
 * was.
 */
#include "Engine/Serialization/SerializationTestUtil.h"
#include "Engine/Source/Serialization/NBTWriter.h"
#include "Support/TestSupport.h"

#include <functional>
#include <gtest/gtest.h>

using namespace SerializationTest;

namespace
{
// The uncompressed bytes a writer stores after `write` and EndAllScopes.
Bytes Saved(const std::function<void(ImNBT::Writer&)>& write)
{
    TestSupport::TempDir dir;
    ImNBT::Writer writer;
    write(writer);
    writer.EndAllScopes();
    std::string path = (dir / "out.nbt").string();
    EXPECT_TRUE(writer.SaveToFile(path));
    Bytes compressed = ReadFile(path);
    // A gzip file has at least a 10-byte header and an 8-byte trailer, 18 bytes before any data.
    // This is an EXPECT because ASSERT macros cannot be used in a function that returns a value.
    EXPECT_GE(compressed.size(), 18u);
    // 1F 8B is the gzip signature and 08 names deflate as the method.
    EXPECT_EQ(ToHex(Bytes(compressed.begin(), compressed.begin() + 3)), "1F 8B 08") << "not gzip";
    return Gunzip(compressed);
}

struct ByteCase
{
    const char* what;
    std::function<void(ImNBT::Writer&)> write;
    std::string hex; // the root's members, between 0A 00 00 and the closing 00
};

class WriterBytesTest : public testing::TestWithParam<ByteCase>
{
};

TEST_P(WriterBytesTest, StoresTheBigEndianLayout)
{
    const ByteCase& c = GetParam();
    // FromHex skips spaces, so the cases can group their digits by field. Both sides go back
    // through ToHex, which makes a mismatch readable as text.
    EXPECT_EQ(ToHex(Saved(c.write)), ToHex(FromHex("0A 00 00" + c.hex + "00")));
}

// These arrays stand at namespace scope so that the captureless lambdas below can use them.
const std::int8_t bytes3[] = {1, -1, 127};
const std::int32_t ints2[] = {1, -2};
const std::int64_t longs1[] = {-3};

// A named entry is its tag, a 16-bit name length, the name and the payload. For "int", 03 is the
// tag, 0001 the length, 78 the letter x and 00000001 the value. Negative values are stored in
// two's complement, so the byte -2 is FE.
INSTANTIATE_TEST_SUITE_P(
    Layouts, WriterBytesTest,
    testing::Values(ByteCase{"nothing", [](ImNBT::Writer&) {}, ""},
                    ByteCase{"int", [](ImNBT::Writer& w) { w.WriteInt("x", 1); }, "03 0001 78 00000001"},
                    ByteCase{"byte", [](ImNBT::Writer& w) { w.WriteByte("b", -2); }, "01 0001 62 FE"},
                    ByteCase{"short", [](ImNBT::Writer& w) { w.WriteShort("s", 0x1234); }, "02 0001 73 1234"},
                    ByteCase{"long", [](ImNBT::Writer& w) { w.WriteLong("l", -2); }, "04 0001 6C FFFFFFFFFFFFFFFE"},
                    ByteCase{"float", [](ImNBT::Writer& w) { w.WriteFloat("f", 1.5f); }, "05 0001 66 3FC00000"},
                    ByteCase{"double", [](ImNBT::Writer& w) { w.WriteDouble("d", -2.0); },
                             "06 0001 64 C000000000000000"},
                    ByteCase{"string", [](ImNBT::Writer& w) { w.WriteString("t", "hi"); }, "08 0001 74 0002 6869"},
                    ByteCase{"byte array", [](ImNBT::Writer& w) { w.WriteByteArray("a", bytes3, 3); },
                             "07 0001 61 00000003 01FF7F"},
                    ByteCase{"int array", [](ImNBT::Writer& w) { w.WriteIntArray("a", ints2, 2); },
                             "0B 0001 61 00000002 00000001 FFFFFFFE"},
                    ByteCase{"long array", [](ImNBT::Writer& w) { w.WriteLongArray("a", longs1, 1); },
                             "0C 0001 61 00000001 FFFFFFFFFFFFFFFD"},
                    ByteCase{"empty list",
                             [](ImNBT::Writer& w)
                             {
                                 // With no element to set a type, the list stores element tag 00
                                 // and a count of 0.
                                 w.BeginList("l");
                                 w.EndList();
                             },
                             "09 0001 6C 00 00000000"},
                    ByteCase{"list of shorts",
                             [](ImNBT::Writer& w)
                             {
                                 // List elements go without tag and name, so the empty names
                                 // passed here leave no bytes. The type 02 and the count 2 are
                                 // stored once, ahead of the values.
                                 w.BeginList("s");
                                 w.WriteShort("", 1);
                                 w.WriteShort("", -1);
                                 w.EndList();
                             },
                             "09 0001 73 02 00000002 0001 FFFF"},
                    ByteCase{"list of strings and of int arrays",
                             [](ImNBT::Writer& w)
                             {
                                 // The empty string still takes its two length bytes, 0000. In the
                                 // second list each array brings its own count, so the bytes after
                                 // tag 0B are one element, one int in it, and the value 1.
                                 w.BeginList("s");
                                 w.WriteString("", "a");
                                 w.WriteString("", "");
                                 w.EndList();
                                 w.BeginList("i");
                                 w.WriteIntArray("", ints2, 1);
                                 w.EndList();
                             },
                             "09 0001 73 08 00000002 0001 61 0000  09 0001 69 0B 00000001 00000001 00000001"},
                    ByteCase{"compound with an empty name, list of compounds",
                             [](ImNBT::Writer& w)
                             {
                                 // Inside the root an empty name is still stored, as length 0000;
                                 // inside the list the compounds have no name at all. The first
                                 // element is the entry v and its closing 00, the second only a
                                 // closing 00, and the last 00 closes the outer compound.
                                 w.BeginCompound("");
                                 w.BeginList("c");
                                 w.BeginCompound("");
                                 w.WriteByte("v", 1);
                                 w.EndCompound();
                                 w.BeginCompound("");
                                 w.EndCompound();
                                 w.EndList();
                                 w.EndCompound();
                             },
                             "0A 0000  09 0001 63 0A 00000002  01 0001 76 01 00  00  00"}));

TEST(NBTWriter, SavingWithAScopeOpenFailsAndCreatesNothing)
{
    TestSupport::TempDir dir;
    ImNBT::Writer writer;
    writer.WriteInt("x", 1);
    EXPECT_FALSE(writer.SaveToFile((dir / "open.nbt").string()));
    // Opening and closing an inner compound does not finish the document: the root's scope is
    // still open, so the next save must fail too.
    writer.BeginCompound("c");
    writer.EndCompound();
    EXPECT_FALSE(writer.SaveToFile((dir / "open.nbt").string()));
    EXPECT_TRUE(ListFolder(dir.Path()).empty());
    writer.EndAllScopes();
    EXPECT_TRUE(writer.SaveToFile((dir / "open.nbt").string()));
    EXPECT_TRUE(writer.SaveToFile((dir / "open.nbt").string())) << "a finished document saves again";
    // Once all scopes have ended, there is none left to take another entry.
    EXPECT_FALSE(writer.WriteInt("late", 2));
}

TEST(NBTWriter, RefusesNegativeArrayCounts)
{
    ImNBT::Writer writer;
    EXPECT_FALSE(writer.WriteIntArray("a", ints2, -1));
    // A null pointer is refused when the count is above zero, but accepted with a count of 0,
    // where there is nothing to read.
    EXPECT_FALSE(writer.WriteByteArray("a", nullptr, 3));
    EXPECT_TRUE(writer.WriteLongArray("a", nullptr, 0));
}

TEST(NBTWriter, AFailedSaveLeavesTheOldFileUntouched)
{
    TestSupport::TempDir dir;
    std::string path = (dir / "level.lvl").string();
    WriteFile(path, "old level");

    ImNBT::Writer writer;
    // The file must pass the 1024-byte limit even after compression, so the 65536 bytes are
    // scrambled by a multiplication instead of being left uniform.
    std::vector<std::int8_t> noise(1 << 16);
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<std::int8_t>(i * 2654435761u >> 13);
    writer.WriteByteArray("noise", noise.data(), static_cast<std::int32_t>(noise.size()));
    writer.EndAllScopes();

    // 0 means that the save returned false by itself; a child ended by a signal would give -1. The
    // limit applies to the child only, so the same writer can save normally below.
    EXPECT_EQ(RunWithFileSizeLimit(1024, [&] { return writer.SaveToFile(path); }), 0);
    EXPECT_EQ(ReadText(path), "old level");

    std::filesystem::create_directory(dir / "folder.nbt");
    EXPECT_FALSE(writer.SaveToFile((dir / "folder.nbt").string()));
    EXPECT_FALSE(writer.SaveToFile((dir / "missing" / "x.nbt").string()));
    EXPECT_FALSE(writer.SaveToFile(""));
    // The full listing also shows that no partial or temporary file stayed behind and that the
    // folder "missing" was not created.
    EXPECT_EQ(ListFolder(dir.Path()), (std::vector<std::string>{"folder.nbt", "level.lvl"}));

    EXPECT_TRUE(writer.SaveToFile(path));
    // Root tag and empty name take 3 bytes, then come the entry's tag 1, name length 2, "noise" 5,
    // array count 4, the data, and the root's closing byte: 65552 in all.
    EXPECT_EQ(Gunzip(ReadFile(path)).size(), 3 + 1 + 2 + 5 + 4 + noise.size() + 1);
}
} // namespace
