// Whole-file reads of outside files, and the replacement of saved files.

#include "Engine/Serialization/SerializationTestUtil.h"
#include "Engine/Source/Serialization/FileIO.h"
#include "Engine/Source/Serialization/IniFile.h"
#include "Engine/Source/Serialization/NBTReader.h"
#include "Support/TestSupport.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace SerializationTest;

namespace
{
bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A regression here blocks on the FIFO until the test's time-out.
TEST(FileKindTests, EveryReaderRefusesWhatIsNotARegularFileWithoutBlocking)
{
    TestSupport::TempDir dir;
    for (const TestSupport::NotAFile& entry : TestSupport::MakeNotAFiles(dir.Path()))
    {
        SCOPED_TRACE(entry.kind);
        const std::string path = entry.path.string();
        std::string why;
        std::vector<std::uint8_t> bytes{1, 2, 3};
        EXPECT_FALSE(Serialization::ReadWholeFile(path, 1 << 20, bytes, why));
        EXPECT_TRUE(Contains(why, entry.reason)) << why;
        EXPECT_TRUE(bytes.empty());

        EXPECT_EQ(Serialization::OpenRegularFile(path, why), -1);
        EXPECT_TRUE(Contains(why, entry.reason)) << why;
        EXPECT_EQ(Serialization::OpenRegularFileStream(path, why), nullptr);
        EXPECT_FALSE(Serialization::IsRegularFile(path, why));
        EXPECT_TRUE(Contains(why, entry.reason)) << why;

        IniFile ini;
        ini.GetOrAddSection("Left over");
        EXPECT_FALSE(ini.Load(path, why));
        EXPECT_TRUE(Contains(why, entry.reason)) << why;
        EXPECT_FALSE(ini.HasSection("Left over")) << "a refused file loads as nothing, not as what was there";

        ImNBT::Reader reader;
        EXPECT_FALSE(reader.OpenFile(path)) << "neither as a file nor through the gzip reader";
    }
}

TEST(FileKindTests, ARegularFileReadsWholeAndTheCapHolds)
{
    TestSupport::TempDir dir;
    WriteFile(dir / "file.bin", std::string_view("0123456789"));
    const std::string path = (dir / "file.bin").string();
    std::string why;
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(Serialization::ReadWholeFile(path, 10, bytes, why)) << why;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0123456789");

    EXPECT_FALSE(Serialization::ReadWholeFile(path, 9, bytes, why));
    EXPECT_TRUE(Contains(why, "larger than 9 bytes")) << why;

    EXPECT_FALSE(Serialization::ReadWholeFile((dir / "absent").string(), 10, bytes, why));
    EXPECT_EQ(why, "No such file or directory");

    // A link to a file is the file.
    std::filesystem::create_symlink(dir / "file.bin", dir / "link.bin");
    EXPECT_TRUE(Serialization::ReadWholeFile((dir / "link.bin").string(), 10, bytes, why)) << why;
    int fd = Serialization::OpenRegularFile(path, why);
    ASSERT_GE(fd, 0) << why;
    ::close(fd);
}

// The id of a process that has ended and been reaped.
pid_t GoneProcess()
{
    pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST(AtomicWriteTests, ASaveSweepsTheTemporaryFilesOfItsTargetWhoseWriterIsGone)
{
    TestSupport::TempDir dir;
    const std::string gone = std::to_string(GoneProcess());
    const std::string self = std::to_string(::getpid());
    const std::string alive = std::to_string(::getppid());
    const std::vector<std::string> kept = {
        "User.Stats.tmp-" + self + "-3",  // this process may be writing it now
        "User.Stats.tmp-" + alive + "-0", // its writer still runs
        "Other.nbt.tmp-" + gone + "-0",   // another target's, swept when that one is saved
        "User.Stats.tmp-" + gone,         // not a name the writer makes
        "User.Stats.tmp-x" + gone + "-0",
    };
    const std::string stale = "User.Stats.tmp-" + gone + "-12";
    for (const std::string& name : kept)
        WriteFile(dir / name, std::string_view("kept"));
    WriteFile(dir / stale, std::string_view("left by a killed save"));

    const std::vector<std::uint8_t> bytes = {'n', 'e', 'w'};
    ASSERT_TRUE(Serialization::WriteFileAtomically((dir / "User.Stats").string(), bytes));

    EXPECT_EQ(ReadText(dir / "User.Stats"), "new");
    EXPECT_FALSE(std::filesystem::exists(dir / stale));
    for (const std::string& name : kept)
        EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
    EXPECT_EQ(ListFolder(dir.Path()).size(), kept.size() + 1) << "the save leaves no temporary file of its own";
}
// A target name of any length the file system takes can be saved: the
// temporary file beside it stays within the 255-byte name limit too, and a
// stale one of such a target is swept like any other.
TEST(AtomicWriteTests, TargetsOfEveryLengthUpToTheNameLimitCanBeSaved)
{
    TestSupport::TempDir dir;
    const std::vector<std::uint8_t> bytes = {'n', 'e', 'w'};
    for (const size_t length : {size_t{1}, size_t{200}, size_t{229}, size_t{236}, size_t{251}, size_t{255}})
    {
        SCOPED_TRACE(length);
        const std::string name(length, 'n');
        ASSERT_TRUE(Serialization::WriteFileAtomically((dir / name).string(), bytes));
        EXPECT_EQ(ReadText(dir / name), "new");
        EXPECT_EQ(ListFolder(dir.Path()).size(), 1u) << "the save leaves no temporary file of its own";
        std::filesystem::remove(dir / name);
    }

    // Multi-byte characters are not cut in half: the shortened name stays valid UTF-8.
    std::string accented;
    while (accented.size() + 2 <= 254)
        accented += "\xc3\xa9";
    ASSERT_TRUE(Serialization::WriteFileAtomically((dir / accented).string(), bytes));
    EXPECT_EQ(ReadText(dir / accented), "new");
}

TEST(AtomicWriteTests, AStaleTemporaryFileOfALongTargetIsSwept)
{
    TestSupport::TempDir dir;
    const std::string target(251, 't');
    const std::string gone = std::to_string(GoneProcess());
    // What a killed writer of that target leaves: the target's name cut to
    // leave room for the mark, the process and the counter.
    const std::string stale = target.substr(0, 255 - 26) + ".tmp-" + gone + "-7";
    WriteFile(dir / stale, std::string_view("left by a killed save"));
    ASSERT_TRUE(Serialization::WriteFileAtomically((dir / target).string(), std::vector<std::uint8_t>{'x'}));
    EXPECT_FALSE(std::filesystem::exists(dir / stale));
    EXPECT_EQ(ListFolder(dir.Path()).size(), 1u);
}

// A failed save says why, in the system's words.
TEST(AtomicWriteTests, AFailedSaveGivesTheSystemsReason)
{
    TestSupport::TempDir dir;
    WriteFile(dir / "plain-file", std::string_view("not a folder"));
    struct Case
    {
        const char* what;
        std::string path;
        int error;
    };
    const Case cases[] = {
        {"the folder is a file", (dir / "plain-file" / "save.nbt").string(), ENOTDIR},
        {"the folder is missing", (dir / "missing" / "save.nbt").string(), ENOENT},
        {"the name is too long", (dir / std::string(256, 'n')).string(), ENAMETOOLONG},
        {"the target is a folder", dir.Path().string(), EISDIR},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string why;
        EXPECT_FALSE(Serialization::WriteFileAtomically(c.path, std::vector<std::uint8_t>{'x'}, why));
        EXPECT_EQ(why, std::strerror(c.error));
    }
    EXPECT_EQ(ListFolder(dir.Path()).size(), 1u) << "no temporary file is left behind";
}
} // namespace
