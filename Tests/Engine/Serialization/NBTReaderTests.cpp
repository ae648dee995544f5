/*
 * Checks how Reader moves through a document, using small documents built byte by byte. Opening a
 * file puts the reader at the root, Begin calls enter a container and End calls return to the one
 * around it. In a compound a read looks a member up by name; in a list an empty name takes the
 * next element. A read that finds nothing, or a value of another type, gives nullopt and leaves
 * the position alone. The fixture stores the bytes in a temporary folder so that they pass through
 * OpenFile, and a failed open must leave the reader empty.
 */
#include "Engine/Serialization/SerializationTestUtil.h"
#include "Engine/Source/Serialization/NBTBinary.h"
#include "Engine/Source/Serialization/NBTReader.h"
#include "Engine/Source/Serialization/NBTWriter.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>
#include <optional>

using namespace SerializationTest;
using ImNBT::Reader;
using ImNBT::Tag;

namespace
{
class NBTReaderTest : public testing::Test
{
  protected:
    // Opens the document whose root members are `members` (binary, after the
    // root's tag and empty name), stored uncompressed.
    bool OpenMembers(Reader& reader, const Bytes& members)
    {
        Bytes bytes = FromHex("0A 0000");
        bytes.insert(bytes.end(), members.begin(), members.end());
        // Closes the root, so the members passed in must not bring that End tag themselves.
        // Compounds among them still need their own.
        bytes.push_back(0);
        return OpenBytes(reader, bytes);
    }

    bool OpenBytes(Reader& reader, const Bytes& bytes)
    {
        // The counter gives each document a new file, so a test can open several with one reader
        // and none overwrites another.
        std::string path = (m_dir / ("doc" + std::to_string(m_files++))).string();
        WriteFile(path, bytes);
        return reader.OpenFile(path);
    }

    TestSupport::TempDir m_dir;
    int m_files = 0;
};

TEST_F(NBTReaderTest, OpensGzipAndUncompressedAlike)
{
    ImNBT::Writer writer;
    writer.WriteInt("i", 42);
    writer.WriteString("s", "text");
    writer.EndAllScopes();
    std::string gz = (m_dir / "saved.nbt").string();
    ASSERT_TRUE(writer.SaveToFile(gz));

    // SaveToFile writes gzip, and unpacking its output gives the same document uncompressed. The
    // two must read alike, though neither file name hints at its form.
    for (const Bytes& bytes : {ReadFile(gz), Gunzip(ReadFile(gz))})
    {
        Reader reader;
        ASSERT_TRUE(OpenBytes(reader, bytes));
        EXPECT_EQ(reader.ReadInt("i"), 42);
        EXPECT_EQ(reader.ReadString("s"), "text");
    }
}

TEST_F(NBTReaderTest, ReadsALongRootName)
{
    // A length of 40000 is above 32767, so it would turn negative if the two length bytes were
    // read as a signed number.
    std::string name(40000, 'r');
    Bytes bytes = ByteBuilder().Entry(10, name).Entry(3, "v").U32(5).U8(0).Get();
    ImNBT::Document document;
    ASSERT_TRUE(ImNBT::Internal::ParseBinary(document, bytes));
    // Entry 0 is the root.
    EXPECT_EQ(document.EntryName(0), name);

    Reader reader;
    ASSERT_TRUE(OpenBytes(reader, bytes));
    EXPECT_EQ(reader.ReadInt("v"), 5);
}

TEST_F(NBTReaderTest, TakesListElementsInOrderAndNothingPastTheEnd)
{
    Reader reader;
    // After the name come the element tag 3 for Int, the count 3 and the values 7, 8 and 9.
    ASSERT_TRUE(OpenMembers(reader, ByteBuilder().Entry(9, "l").U8(3).U32(3).U32(7).U32(8).U32(9).Get()));
    ASSERT_TRUE(reader.BeginList("l"));
    EXPECT_EQ(reader.GetListSize(), 3);
    // The failed read must not use up the element: the ReadInt after it still gets 7. The same
    // holds for the named read further down, after which 9 is still there.
    EXPECT_EQ(reader.ReadFloat(""), std::nullopt) << "values are never converted";
    EXPECT_EQ(reader.ReadInt(""), 7);
    EXPECT_EQ(reader.ReadInt(""), 8);
    EXPECT_EQ(reader.ReadInt("named"), std::nullopt);
    EXPECT_EQ(reader.ReadInt(""), 9);
    // A loop reading until a read fails must end.
    EXPECT_EQ(reader.ReadInt(""), std::nullopt);
    EXPECT_EQ(reader.ReadInt(""), std::nullopt);
    EXPECT_FALSE(reader.BeginCompound(""));
    reader.EndList();
    // The root is the innermost scope again, and a compound has no list size.
    EXPECT_EQ(reader.GetListSize(), 0);
}

TEST_F(NBTReaderTest, TypedReadsTakeTheFirstMemberOfTheName)
{
    Reader reader;
    // The name n occurs twice, as Int 1 and then as Float 2.5, to show which one a typed read
    // looks at.
    ASSERT_TRUE(OpenMembers(reader, ByteBuilder()
                                        .Entry(3, "n")
                                        .U32(1)
                                        .Entry(5, "n")
                                        .F32(2.5f)
                                        .Entry(4, "l")
                                        .U64(0x0102030405060708)
                                        .Entry(5, "f")
                                        .F32(-0.5f)
                                        .Entry(8, "s")
                                        .Name("str")
                                        .Get()));
    EXPECT_EQ(reader.ReadInt("n"), 1);
    // The search stops at the first n and does not go on to the Float behind it.
    EXPECT_EQ(reader.ReadFloat("n"), std::nullopt) << "the first member named n is an Int";
    // The eight bytes differ from one another, so a wrong byte order would show. Reversed, they
    // would read as 0x0807060504030201.
    EXPECT_EQ(reader.ReadLong("l"), 0x0102030405060708);
    EXPECT_EQ(reader.ReadFloat("f"), -0.5f);
    EXPECT_EQ(reader.ReadString("s"), "str");
    EXPECT_EQ(reader.ReadInt("s"), std::nullopt);
    EXPECT_EQ(reader.ReadInt("missing"), std::nullopt);
}

TEST_F(NBTReaderTest, EntersTheRootOnceAndNeverLeavesIt)
{
    Reader reader;
    ASSERT_TRUE(
        OpenMembers(reader, ByteBuilder().Entry(3, "c").U32(1).Entry(10, "c").Entry(3, "v").U32(2).U8(0).Get()));
    // The root is already current after opening. An empty name accepts it once, for callers that
    // begin it explicitly, and the second attempt fails.
    EXPECT_TRUE(reader.BeginCompound(""));
    EXPECT_FALSE(reader.BeginCompound(""));
    reader.EndCompound();
    EXPECT_EQ(reader.ReadInt("c"), 1) << "ending the entered root pops nothing";

    // Unlike a typed read, this skips the Int named c and finds the compound behind it.
    ASSERT_TRUE(reader.BeginCompound("c")) << "the first member named c that is a compound";
    EXPECT_EQ(reader.ReadInt("v"), 2);
    EXPECT_FALSE(reader.BeginCompound("")) << "only the root is entered by an empty name";
    reader.EndList();
    EXPECT_EQ(reader.ReadInt("v"), 2) << "EndList does not pop a compound";
    reader.EndCompound();
    EXPECT_EQ(reader.ReadInt("c"), 1);
    // Neither member named c is a list, so the search fails and the reader stays at the root.
    EXPECT_FALSE(reader.BeginList("c"));
}

TEST_F(NBTReaderTest, WalksListsOfListsAndOfCompounds)
{
    Reader reader;
    // The grid holds a list of one Int, 10, and a list of two Strings, so inner lists of one outer
    // list may differ in element type. The compounds in things have no header of their own: their
    // members follow directly and an End byte closes each.
    ASSERT_TRUE(OpenMembers(reader, ByteBuilder()
                                        .Entry(9, "grid")
                                        .U8(9)
                                        .U32(2)
                                        .U8(3)
                                        .U32(1)
                                        .U32(10)
                                        .U8(8)
                                        .U32(2)
                                        .Name("a")
                                        .Name("b")
                                        .Entry(9, "things")
                                        .U8(10)
                                        .U32(2)
                                        .Entry(3, "id")
                                        .U32(1)
                                        .U8(0)
                                        .Entry(3, "id")
                                        .U32(2)
                                        .U8(0)
                                        .Get()));
    ASSERT_TRUE(reader.BeginList("grid"));
    EXPECT_EQ(reader.GetListSize(), 2);
    // The next element is a list, so this fails and must not step over it. The BeginList that
    // follows still gets the first inner list.
    EXPECT_FALSE(reader.BeginCompound(""));
    ASSERT_TRUE(reader.BeginList(""));
    EXPECT_EQ(reader.GetListSize(), 1);
    // The 10 was never read. Ending the list still leaves the outer one at its second element.
    reader.EndList();
    ASSERT_TRUE(reader.BeginList(""));
    EXPECT_EQ(reader.GetListSize(), 2);
    EXPECT_EQ(reader.ReadString(""), "a");
    EXPECT_EQ(reader.ReadString(""), "b");
    reader.EndList();
    // Both elements have been entered, so the outer list is used up and a loop on BeginList would
    // end here.
    EXPECT_FALSE(reader.BeginList(""));
    reader.EndList();

    ASSERT_TRUE(reader.BeginList("things"));
    // Each compound entered takes the next element, so the ids arrive as 1 and then 2.
    for (int id = 1; id <= 2; ++id)
    {
        ASSERT_TRUE(reader.BeginCompound(""));
        EXPECT_EQ(reader.ReadInt("id"), id);
        reader.EndCompound();
    }
    EXPECT_FALSE(reader.BeginCompound(""));
}

TEST_F(NBTReaderTest, ListsTheMembersOfTheInnermostCompound)
{
    Reader reader;
    // The list l has the End tag as its element type and a count of 0, the usual form of an empty
    // list.
    ASSERT_TRUE(
        OpenMembers(reader, ByteBuilder().Entry(1, "b").U8(1).Entry(9, "l").U8(0).U32(0).Entry(6, "d").F64(1).Get()));
    std::vector<std::pair<std::string, Tag>> members;
    for (ImNBT::CompoundEntry entry : reader.GetCompoundEntries())
        members.emplace_back(entry.name, entry.tag);
    // The entries keep file order and carry the tag, so a caller can see a member's type before
    // choosing how to read it.
    EXPECT_EQ(members,
              (std::vector<std::pair<std::string, Tag>>{{"b", Tag::Byte}, {"l", Tag::List}, {"d", Tag::Double}}));
    ASSERT_TRUE(reader.BeginList("l"));
    // The innermost scope is now the list, which has no named members. The root's three must not
    // show through.
    EXPECT_TRUE(reader.GetCompoundEntries().empty());
    EXPECT_EQ(reader.GetListSize(), 0);
    EXPECT_EQ(reader.ReadInt(""), std::nullopt);
}

TEST_F(NBTReaderTest, AnUnopenedOrFailedReaderFindsNothing)
{
    Reader fresh;
    EXPECT_FALSE(fresh.BeginCompound(""));
    EXPECT_FALSE(fresh.BeginList("x"));
    EXPECT_EQ(fresh.ReadInt(""), std::nullopt);
    EXPECT_EQ(fresh.ReadString("x"), std::nullopt);
    EXPECT_EQ(fresh.GetListSize(), 0);
    EXPECT_TRUE(fresh.GetCompoundEntries().empty());
    // With no file opened there is no scope to leave, so the End calls must do nothing.
    fresh.EndCompound();
    fresh.EndList();

    Reader reader;
    // Opens a good document first, so that anything surviving the failed open would show: v would
    // read as 1 from this file or 2 from the broken one.
    ASSERT_TRUE(OpenMembers(reader, ByteBuilder().Entry(3, "v").U32(1).Get()));
    // A text file that breaks off after its first member: nothing of it is kept.
    EXPECT_FALSE(OpenBytes(reader, FromString("{ 'v' : 2, 'w' : }")));
    EXPECT_EQ(reader.ReadInt("v"), std::nullopt);
    EXPECT_FALSE(reader.BeginCompound(""));
    EXPECT_FALSE(reader.OpenFile((m_dir / "missing").string()));
    EXPECT_FALSE(reader.OpenFile(""));
}

// A file that does not open says why in one line; a success clears the reason.
TEST_F(NBTReaderTest, AFailedOpenSaysWhatIsWrongWithTheFile)
{
    // Half of the stream still begins with the gzip signature, so the file is recognised as gzip
    // and reported as damaged, not as unknown content.
    Bytes truncated = Gzip(FromString("{ 'v' : 2 }"));
    truncated.resize(truncated.size() / 2);
    struct Case
    {
        // Serves as the trace label and also as the file's name in the temporary folder.
        const char* what;
        std::optional<Bytes> content; // none: no file at all
        // The expected start of the message. The rest may vary, so the test does not compare it.
        const char* reason;
    };
    const Case cases[] = {
        {"missing", std::nullopt, "it cannot be read: No such file or directory"},
        {"empty", Bytes{}, "it is not NBT: the file is empty"},
        {"garbage", FromString("not a document"), "it is not NBT: neither binary NBT"},
        {"cut gzip", truncated, "it is not NBT: its gzip stream is damaged"},
        {"gzip of garbage", Gzip(FromString("not a document")), "it is not NBT: it is gzip-compressed but"},
    };
    // One reader goes through the cases, so each failure has to replace the reason left by the one
    // before. The successful open at the end has to clear the last of them.
    Reader reader;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path = (m_dir / c.what).string();
        // Without content no file is written, and the path of the missing case leads nowhere.
        if (c.content)
            WriteFile(path, *c.content);
        EXPECT_FALSE(reader.OpenFile(path));
        EXPECT_TRUE(reader.GetOpenError().starts_with(c.reason)) << reader.GetOpenError();
        EXPECT_EQ(reader.GetOpenError().find('\n'), std::string::npos);
    }
    ASSERT_TRUE(OpenBytes(reader, FromString("{ 'v' : 2 }")));
    EXPECT_EQ(reader.GetOpenError(), "");
}

TEST_F(NBTReaderTest, ReopeningStartsFromACleanState)
{
    Reader reader;
    ASSERT_TRUE(OpenMembers(reader, ByteBuilder().Entry(10, "c").U8(0).Entry(3, "a").U32(1).Get()));
    EXPECT_TRUE(reader.BeginCompound(""));
    // The reader is now inside c with the root marked as entered. Opening another document must
    // reset both.
    ASSERT_TRUE(reader.BeginCompound("c"));
    ASSERT_TRUE(OpenBytes(reader, FromString("{ 'b' : 2 }")));
    // Nothing of the first document may be found, while b must be: the reader is at the new root
    // and no longer inside c.
    EXPECT_EQ(reader.ReadInt("a"), std::nullopt);
    EXPECT_EQ(reader.ReadInt("b"), 2);
    EXPECT_TRUE(reader.BeginCompound("")) << "the new root can be entered again";
}
} // namespace
