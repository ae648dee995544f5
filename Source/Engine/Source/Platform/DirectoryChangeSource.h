#pragma once
// Change notifications for folder trees, from inotify.
//
// inotify watches single folders, so a tree is watched folder by folder: every
// folder below a root gets its own watch, and folders that appear later (made or
// moved in) join as they appear. One thread owns the inotify descriptor and the
// map from watch descriptors to folder paths; it blocks in poll() on that
// descriptor and on an eventfd that carries watch requests and the stop request.
// Only the table of roots is shared with other threads, under a mutex.
//
// What reaches the handler, on the watcher thread, per file (folders themselves
// are not reported; their watches follow them):
// - modified: the first write of a write session (open to close), or the close
//   of a file opened for writing and closed unwritten; so one per save;
// - removed: the file was deleted, or moved out of the watched trees;
// - moved: renamed or moved within the watched trees, with the new path. inotify
//   reports the two halves of a rename separately; they are paired by cookie, and
//   a half whose partner has not come within a short grace time is a move out of
//   the trees (reported as removed) or into them (an addition, not reported).
//
// When the kernel's event queue overflows, events are lost: that is reported on
// the standard error stream and counted, and every watch is rebuilt from the
// roots, so the trees stay watched.
//
// The handler runs without any lock of this class held. It may take locks of its
// own, but then a caller that holds such a lock must not wait in AddWatch: the
// thread it waits for may be waiting for that lock.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace Platform
{
struct DirectoryChange
{
    enum class Kind
    {
        Modified,
        Removed,
        Moved,
    };

    Kind kind = Kind::Modified;
    std::filesystem::path path;    // absolute path of the file (its old path for a move)
    std::filesystem::path newPath; // absolute new path of a moved file; empty otherwise
};

class DirectoryChangeSource
{
  public:
    using Handler = std::function<void(const DirectoryChange&)>;

    // Starts the watcher thread. When inotify is not available, this is reported
    // on the standard error stream and nothing is ever watched.
    explicit DirectoryChangeSource(Handler handler);
    ~DirectoryChangeSource();
    DirectoryChangeSource(const DirectoryChangeSource&) = delete;
    DirectoryChangeSource& operator=(const DirectoryChangeSource&) = delete;

    // Starts watching the tree below an absolute, normalised folder path. Returns
    // false, changing nothing, when the folder is already in the table. With
    // `wait`, returns once the thread has set the watches (or found that the folder
    // cannot be watched, which drops it from the table without a message). Starts
    // the thread again after Stop.
    bool AddWatch(const std::filesystem::path& folder, bool wait);

    // Whether the folder is in the table of roots.
    bool IsWatching(const std::filesystem::path& folder) const;

    // Ends every watch and joins the thread. Safe to call more than once.
    void Stop();

    // How many times the kernel's event queue overflowed and the watches were rebuilt.
    std::uint64_t GetOverflowCount() const;

  private:
    struct Worker;

    void Start();
    void Run();

    Handler m_handler;

    mutable std::mutex m_mutex; // guards everything up to m_applied
    std::unordered_set<std::string> m_roots;
    std::vector<std::pair<std::uint64_t, std::string>> m_requests;
    std::uint64_t m_requested = 0;
    std::uint64_t m_applied = 0;
    bool m_stopRequested = false;
    bool m_running = false; // the thread is running and takes requests
    std::condition_variable m_appliedChanged;

    std::unique_ptr<Worker> m_worker; // owned by the thread while it runs
    std::thread m_thread;
    int m_eventFd = -1;
    std::uint64_t m_overflows = 0; // guarded by m_mutex
};
} // namespace Platform
