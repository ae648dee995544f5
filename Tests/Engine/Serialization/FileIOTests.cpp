// Whole-file reads of outside files, and the replacement of saved files.

#include "Engine/Serialization/SerializationTestUtil.h"
#include "Engine/Source/Serialization/FileIO.h"
#include "Engine/Source/Serialization/IniFile.h"
#include "Engine/Source/Serialization/NBTReader.h"
#include "Support/TestSupport.h"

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
} // namespace
