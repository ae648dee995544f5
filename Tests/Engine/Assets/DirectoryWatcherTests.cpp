/*
 * Checks the folder watcher with real file changes and a clock set by hand. The watcher's own
 * thread sees a change and queues a call; handlers run later, when Dispatch is called and the
 * clock has passed the due time. Tests therefore subscribe first, change a file, wait for the
 * queued call, then move the clock and dispatch. Only the waiting uses real time.
 */
#include "Engine/Source/Assets/DirectoryWatcher.h"
#include "Support/TestSupport.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace
{
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::int64_t Second = Platform::TicksPerSecond;

// Linux lists one entry per thread of the process in this folder.
std::size_t ThreadCount()
{
    return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()));
}

class DirectoryWatcherTest : public ::testing::Test
{
  protected:
    void SetUp() override { fs::create_directories(assets / "Sub"); }

    // Waits for the watcher thread to queue a call.
    bool WaitForPendingCall(std::chrono::milliseconds timeout = 5s)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!watcher.HasPendingCalls())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    // The clock is set before dispatching because Dispatch compares the due times with it.
    void DispatchAt(std::int64_t ticks)
    {
        clock = ticks;
        watcher.Dispatch();
    }

    // The order of these members matters. The watcher is declared last, so it is destroyed first
    // and its thread has ended before the clock and the folder go away. The clock is atomic
    // because the watcher's thread reads it while a test sets it.
    TestSupport::TempDir dir;
    fs::path assets = dir / "Assets";
    std::atomic<std::int64_t> clock{100 * Second};
    DirectoryWatcher watcher{[this] { return clock.load(); }};
};
} // namespace

TEST_F(DirectoryWatcherTest, AModifiedFileInASubFolderIsDispatchedOnceAfterItsDueSecond)
{
    const fs::path file = assets / "Sub" / "data.nbt";
    TestSupport::WriteText(file, "old");
    // Three spellings of one folder must count as one watch; otherwise a single save would be
    // reported several times.
    for (const fs::path& spelling : {assets, fs::path(assets.string() + "/"), assets / "Sub" / ".."})
        watcher.Watch(spelling);

    TestSupport::WriteText(assets / "Sub" / "unwatched.txt", "no event for this path");
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(watcher.HasPendingCalls()) << "a change to a path without an event queues nothing";

    int calls = 0;
    std::thread::id caller;
    // The event is asked for by a roundabout path, so it fires only if paths are normalised before
    // they are compared.
    watcher.GetModifiedEvent(assets / "Sub" / ".." / "Sub" / "data.nbt")
        .event.Subscribe(
            [&](void*)
            {
                ++calls;
                caller = std::this_thread::get_id();
            });

    clock = 100 * Second + Second / 2; // the change is seen at 100.5 s: due at second 102
    TestSupport::WriteText(file, "new");
    ASSERT_TRUE(WaitForPendingCall());
    std::this_thread::sleep_for(200ms); // room for a second, wrong, notification of the same save

    // The last tick before second 102 and second 102 itself both call nothing; one tick later the
    // call is made. The due time has to be passed, not just reached.
    DispatchAt(101 * Second + Second - 1);
    DispatchAt(102 * Second);
    EXPECT_EQ(calls, 0) << "not before its due second has passed";
    DispatchAt(102 * Second + 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(caller, std::this_thread::get_id()) << "handlers run on the thread that dispatches";
    DispatchAt(200 * Second);
    EXPECT_EQ(calls, 1) << "one save, one folder watched once: one call";
    EXPECT_FALSE(watcher.HasPendingCalls());
}

TEST_F(DirectoryWatcherTest, ARenameGivesTheMovedEventOfTheOldPathWithTheNewPath)
{
    // The file moves between two folders of the same watched tree, so both halves of the rename
    // are seen by the one watch.
    const fs::path before = assets / "Sub" / "level.lvl";
    const fs::path after = assets / "renamed.lvl";
    TestSupport::WriteText(before, "level");
    watcher.Watch(assets);

    fs::path received;
    int callsOfNewPath = 0;
    watcher.GetMovedEvent(before).event.Subscribe([&](void*, const fs::path& newPath) { received = newPath; });
    watcher.GetMovedEvent(after).event.Subscribe([&](void*, const fs::path&) { ++callsOfNewPath; });

    fs::rename(before, after);
    ASSERT_TRUE(WaitForPendingCall());
    // Far beyond any due time, so only the content of the event is tested here, not its timing.
    DispatchAt(1000 * Second);
    EXPECT_EQ(received, after);
    EXPECT_EQ(callsOfNewPath, 0);
}

TEST_F(DirectoryWatcherTest, ABurstThatOverflowsTheKernelQueueIsReportedAndTheWatchComesBack)
{
    fs::create_directories(assets / "Burst");
    watcher.Watch(assets);
    const fs::path sentinel = assets / "sentinel.txt";
    int sentinelCalls = 0;
    watcher.GetModifiedEvent(sentinel).event.Subscribe([&](void*) { ++sentinelCalls; });

    testing::internal::CaptureStderr();
    {
        // Holding a table's lock stops the watcher thread at the next change it
        // handles, so the kernel's queue (16384 events by default) fills behind it:
        // each new file below is three events.
        auto held = watcher.GetModifiedEvent(assets / "held.txt");
        // Gives the thread a change to handle, on which it stops at the held lock; the pause after
        // it lets it get there. The 10,000 files then make about 30,000 events, well over the
        // queue's 16,384.
        TestSupport::WriteText(assets / "trigger.txt", "x");
        std::this_thread::sleep_for(100ms);
        for (int i = 0; i < 10'000; ++i)
            TestSupport::WriteText(assets / "Burst" / ("f" + std::to_string(i)), "x");
    }
    // The lock was released at the end of the block. Only now can the thread drain the queue and
    // find the overflow, so the count is polled with a limit.
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (watcher.GetOverflowCount() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(10ms);
    const std::string reported = testing::internal::GetCapturedStderr();

    EXPECT_GE(watcher.GetOverflowCount(), 1u);
    EXPECT_NE(reported.find("overflowed"), std::string::npos) << reported;
    EXPECT_NE(reported.find(assets.string()), std::string::npos) << "the report names the folder: " << reported;
    EXPECT_TRUE(watcher.IsWatching(assets));

    // The burst files have no events of their own, so a queued call can only come from this write
    // and shows that the watch works again.
    TestSupport::WriteText(sentinel, "after the burst");
    ASSERT_TRUE(WaitForPendingCall()) << "the watch is back after the overflow";
    DispatchAt(1000 * Second);
    EXPECT_EQ(sentinelCalls, 1);
}

TEST(DirectoryWatcherLifetimeTests, ShutdownStopsAndJoinsTheThreadAndAWatchStartsItAgain)
{
    TestSupport::TempDir dir;
    // Taken before the watcher exists, since its constructor already starts the thread.
    const std::size_t before = ThreadCount();
    {
        DirectoryWatcher watcher;
        EXPECT_EQ(ThreadCount(), before + 1);
        watcher.Watch(dir.Path());
        int calls = 0;
        watcher.GetModifiedEvent(dir / "file.txt").event.Subscribe([&](void*) { ++calls; });

        watcher.Shutdown();
        EXPECT_EQ(ThreadCount(), before) << "the thread has ended by the time Shutdown returns";
        EXPECT_FALSE(watcher.IsWatching(dir.Path()));
        TestSupport::WriteText(dir / "file.txt", "unseen");
        std::this_thread::sleep_for(200ms);
        EXPECT_FALSE(watcher.HasPendingCalls());

        // Shutdown forgets the watched folders, so the folder has to be given again; doing so
        // starts a new thread.
        watcher.Watch(dir.Path());
        EXPECT_EQ(ThreadCount(), before + 1);
        EXPECT_TRUE(watcher.IsWatching(dir.Path()));
    }
    EXPECT_EQ(ThreadCount(), before) << "destruction joins the thread too";
}
