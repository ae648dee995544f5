/*
 * Drives the directory watcher over real folders on disk and checks which kind and path each
 * change is reported with. Every fixture test starts with a temporary tree that is already
 * watched, subfolders included. The source's callback appends changes to a recorder from the
 * watcher thread, and the test thread waits on that list, copies it or counts in it under one
 * mutex. Expected changes are awaited with a timeout, while checks that nothing more arrives sleep
 * first and then count.
 */
#include "Engine/Source/Platform/DirectoryChangeSource.h"
#include "Support/TestSupport.h"

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace
{
namespace fs = std::filesystem;
using Kind = Platform::DirectoryChange::Kind;
using namespace std::chrono_literals;

// Collects what the watcher thread hands over.
class Recorder
{
  public:
    void operator()(const Platform::DirectoryChange& change)
    {
        std::lock_guard lock(m_mutex);
        m_changes.push_back(change);
        m_changed.notify_all();
    }

    // Waits until a change of that kind and path arrives; true when one did.
    bool WaitFor(Kind kind, const fs::path& path, std::chrono::milliseconds timeout = 5s)
    {
        std::unique_lock lock(m_mutex);
        // The predicate is tested before the first sleep too, so a change that arrived before this
        // call counts. Entries are never removed, so a second wait for the same kind and path
        // returns at once; use Count to detect a repeat.
        return m_changed.wait_for(lock, timeout, [&] { return CountLocked(kind, path) > 0; });
    }

    std::size_t Count(Kind kind, const fs::path& path)
    {
        std::lock_guard lock(m_mutex);
        return CountLocked(kind, path);
    }

    // Returns a copy, so a test can loop over it without the lock while the watcher thread goes on
    // appending.
    std::vector<Platform::DirectoryChange> Changes()
    {
        std::lock_guard lock(m_mutex);
        return m_changes;
    }

  private:
    // The caller must hold m_mutex. Locking here would deadlock, because both callers already own
    // this non-recursive mutex.
    std::size_t CountLocked(Kind kind, const fs::path& path) const
    {
        std::size_t count = 0;
        for (const auto& change : m_changes)
            count += change.kind == kind && change.path == path;
        return count;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Platform::DirectoryChange> m_changes;
};

class DirectoryChangeSourceTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The tree is made before the watch is added, so the recorder starts empty; the stop test
        // relies on that when it expects no changes at all.
        fs::create_directories(root / "Sub" / "Deeper");
        TestSupport::WriteText(root / "Sub" / "Deeper" / "data.nbt", "old");
        ASSERT_TRUE(source.AddWatch(root, true));
        ASSERT_TRUE(source.IsWatching(root));
    }

    TestSupport::TempDir dir;
    TestSupport::TempDir outside;
    fs::path root = dir / "Assets";
    Recorder recorder;
    // Declared last so that it is destroyed first, while the recorder its callback writes to and
    // the watched folder still exist.
    Platform::DirectoryChangeSource source{[this](const Platform::DirectoryChange& c) { recorder(c); }};
};
} // namespace

TEST_F(DirectoryChangeSourceTest, OneSaveOfAFileInASubFolderIsOneModification)
{
    const fs::path file = root / "Sub" / "Deeper" / "data.nbt";
    {
        std::ofstream stream(file, std::ios::binary | std::ios::trunc);
        // Each flush hands the text to the system as a separate write, yet truncating, writing
        // twice and closing must add up to one report.
        stream << "first part" << std::flush;
        stream << " second part" << std::flush;
    }
    ASSERT_TRUE(recorder.WaitFor(Kind::Modified, file));
    // A surplus report would come after the first one, so it gets time to arrive before the count.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(recorder.Count(Kind::Modified, file), 1u);

    TestSupport::WriteText(file, "saved again");
    // WaitFor would return at once on the entry from the first save, so this step sleeps and
    // compares the total.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(recorder.Count(Kind::Modified, file), 2u);
}

TEST_F(DirectoryChangeSourceTest, RemovalsAndMovesAreReportedWithTheirPaths)
{
    const fs::path file = root / "Sub" / "Deeper" / "data.nbt";
    const fs::path renamed = root / "Sub" / "renamed.nbt";
    fs::rename(file, renamed);
    // A move inside the tree is one change: path holds the old name and newPath the new one.
    ASSERT_TRUE(recorder.WaitFor(Kind::Moved, file));
    for (const auto& change : recorder.Changes())
    {
        if (change.kind == Kind::Moved)
        {
            EXPECT_EQ(change.newPath, renamed);
        }
    }

    // The target folder is not watched, so only the departure can be seen.
    fs::rename(renamed, outside / "gone.nbt");
    EXPECT_TRUE(recorder.WaitFor(Kind::Removed, renamed)) << "a move out of the tree is a removal";

    TestSupport::WriteText(root / "doomed.txt", "x");
    ASSERT_TRUE(recorder.WaitFor(Kind::Modified, root / "doomed.txt"));
    fs::remove(root / "doomed.txt");
    EXPECT_TRUE(recorder.WaitFor(Kind::Removed, root / "doomed.txt"));
}

TEST_F(DirectoryChangeSourceTest, FoldersMadeOrRenamedLaterAreWatchedUnderTheirNewPaths)
{
    // A new folder's watch is set when the thread sees the folder appear, so the
    // first writes may come before it; keep saving until one is seen.
    const fs::path made = root / "Made" / "Inner";
    fs::create_directories(made);
    bool seen = false;
    for (int attempt = 0; attempt < 50 && !seen; ++attempt)
    {
        TestSupport::WriteText(made / "level.lvl", "v" + std::to_string(attempt));
        seen = recorder.WaitFor(Kind::Modified, made / "level.lvl", 100ms);
    }
    EXPECT_TRUE(seen);

    fs::rename(root / "Sub", root / "Moved");
    std::this_thread::sleep_for(100ms); // let the rename reach the thread before the write
    const fs::path moved = root / "Moved" / "Deeper" / "data.nbt";
    TestSupport::WriteText(moved, "new");
    EXPECT_TRUE(recorder.WaitFor(Kind::Modified, moved));
    EXPECT_EQ(recorder.Count(Kind::Modified, root / "Sub" / "Deeper" / "data.nbt"), 0u);
}

TEST_F(DirectoryChangeSourceTest, EachFolderIsWatchedOnceAndUnwatchableFoldersLeaveTheTable)
{
    // False means the folder is already in the table. For a missing folder, true says only that
    // the request was taken; IsWatching shows that no watch came of it.
    EXPECT_FALSE(source.AddWatch(root, true));
    EXPECT_TRUE(source.AddWatch(dir / "Missing", true));
    EXPECT_FALSE(source.IsWatching(dir / "Missing"));
    EXPECT_TRUE(source.AddWatch(dir / "Missing", true)) << "a dropped folder can be asked for again";
}

TEST_F(DirectoryChangeSourceTest, StopEndsEveryWatchAndAWatchStartsItAgain)
{
    source.Stop();
    EXPECT_FALSE(source.IsWatching(root));
    TestSupport::WriteText(root / "after-stop.txt", "x");
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(recorder.Changes().size(), 0u);

    ASSERT_TRUE(source.AddWatch(root, true));
    TestSupport::WriteText(root / "restarted.txt", "x");
    EXPECT_TRUE(recorder.WaitFor(Kind::Modified, root / "restarted.txt"));
    // The second call finds nothing left to stop and must simply return.
    source.Stop();
    source.Stop();
}
