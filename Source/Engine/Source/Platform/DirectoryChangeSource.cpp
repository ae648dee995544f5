/*
 * Runs a thread that turns inotify events into per-file changes. Callers list a root in a
 * mutex-guarded table, queue a numbered request and ring an eventfd; the thread wakes from poll,
 * sets the watches and raises the applied number that waiting callers look for. Events update the
 * thread's own path maps and collect changes, which reach the handler at the end of the round. The
 * worker and the eventfd must exist before the thread starts and outlive it.
 */
#include "Engine/Source/Platform/DirectoryChangeSource.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <unordered_map>

namespace Platform
{
namespace
{
namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

// A watched folder's own deletion is not asked for, because IN_IGNORED comes unasked when its
// watch ends and Handle cleans up on that.
constexpr std::uint32_t WatchMask =
    IN_MODIFY | IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE | IN_EXCL_UNLINK | IN_ONLYDIR;

// How long the first half of a rename waits for its partner. The kernel queues
// both halves within one rename call, so the partner is normally in the same read.
constexpr auto MoveGrace = std::chrono::milliseconds(20);

// The character after the prefix decides: "/a/bc" starts with "/a/b" but has 'c' there, so it is
// outside, while "/a/b/c" has '/'. The folder must come without a trailing slash.
bool IsAtOrBelow(const std::string& path, const std::string& folder)
{
    return path.size() >= folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

std::string Join(const std::string& folder, const char* name)
{
    return (fs::path(folder) / name).string();
}
} // namespace

// Everything here belongs to the watcher thread alone.
struct DirectoryChangeSource::Worker
{
    struct PendingMove
    {
        std::uint32_t cookie;
        std::string from;
        bool isFolder;
        SteadyClock::time_point deadline;
    };

    int inotifyFd = -1;
    std::unordered_map<int, std::string> folders; // watch descriptor -> folder path
    std::unordered_map<int, std::string> rootOf;  // watch descriptor of a root -> that root
    std::unordered_set<std::string> writing;      // files written since their last close
    std::vector<PendingMove> pendingMoves;
    std::vector<DirectoryChange> out; // changes waiting to reach the handler
    bool reportedWatchLimit = false;

    ~Worker() { CloseInotify(); }

    bool OpenInotify()
    {
        inotifyFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        return inotifyFd >= 0;
    }

    // Closing the descriptor ends every kernel watch, so everything keyed by its watch numbers or
    // built from its events goes too. Changes in `out` stay: on a rebuild they still reach the
    // handler.
    void CloseInotify()
    {
        if (inotifyFd >= 0)
            close(inotifyFd);
        inotifyFd = -1;
        folders.clear();
        rootOf.clear();
        writing.clear();
        pendingMoves.clear();
    }

    // Watches one folder. inotify hands back the existing descriptor for a folder
    // already watched (under another path too); the first path stays.
    int WatchFolder(const std::string& folder, bool followLink)
    {
        const int wd = inotify_add_watch(inotifyFd, folder.c_str(), WatchMask | (followLink ? 0 : IN_DONT_FOLLOW));
        if (wd < 0)
        {
            if (errno == ENOSPC && !reportedWatchLimit)
            {
                reportedWatchLimit = true;
                std::cerr << "DirectoryWatcher: cannot watch \"" << folder
                          << "\": the per-user inotify watch limit is reached (fs.inotify.max_user_watches)\n";
            }
            return -1;
        }
        folders.try_emplace(wd, folder);
        return wd;
    }

    // Watches a folder and every folder below it; symbolic links below it are not followed.
    int WatchTree(const std::string& top, bool isRoot)
    {
        // Watching each folder before listing it leaves no gap for subfolders: one made earlier is
        // found by the walk, one made later raises a create event. One caught by both just gets
        // the same descriptor again.
        const int wd = WatchFolder(top, isRoot);
        if (wd < 0)
            return -1;
        std::error_code ec;
        fs::recursive_directory_iterator it(top, fs::directory_options::skip_permission_denied, ec), end;
        for (; !ec && it != end; it.increment(ec))
        {
            std::error_code statusError;
            if (it->symlink_status(statusError).type() == fs::file_type::directory)
                WatchFolder(it->path().string(), false);
        }
        return wd;
    }

    // Removing the map entry at once means the IN_IGNORED that the kernel sends for each removed
    // watch finds no folder in Handle and is skipped.
    void UnwatchTree(const std::string& top, DirectoryChangeSource& source)
    {
        for (auto it = folders.begin(); it != folders.end();)
        {
            if (IsAtOrBelow(it->second, top))
            {
                inotify_rm_watch(inotifyFd, it->first);
                DropRoot(it->first, source);
                it = folders.erase(it);
            }
            else
                ++it;
        }
    }

    // A watch follows the folder itself, not its name, so the descriptors stay valid and just the
    // paths change: from "/a/old" to "/a/new", "/a/old/x" becomes "/a/new" + "/x".
    void RenameTree(const std::string& from, const std::string& to)
    {
        for (auto& [wd, folder] : folders)
            if (IsAtOrBelow(folder, from))
                folder = to + folder.substr(from.size());
    }

    // Does nothing for a descriptor that is not a root's, so callers may pass any they are
    // dropping. The lock covers just the shared table, as `rootOf` is the thread's own.
    void DropRoot(int wd, DirectoryChangeSource& source)
    {
        auto root = rootOf.find(wd);
        if (root == rootOf.end())
            return;
        {
            std::lock_guard lock(source.m_mutex);
            source.m_roots.erase(root->second);
        }
        rootOf.erase(root);
    }

    bool AddRoot(const std::string& root)
    {
        const int wd = WatchTree(root, true);
        if (wd < 0)
            return false;
        rootOf.try_emplace(wd, root);
        return true;
    }

    // After an overflow the kernel's queue is gone, and with it any knowledge of
    // folders made meanwhile; a fresh descriptor over the same roots is the only
    // state that is known to be right.
    void Rebuild(DirectoryChangeSource& source)
    {
        std::vector<std::string> roots;
        {
            std::lock_guard lock(source.m_mutex);
            roots.assign(source.m_roots.begin(), source.m_roots.end());
        }
        std::cerr << "DirectoryWatcher: the change queue overflowed, so changes below";
        for (const auto& root : roots)
            std::cerr << " \"" << root << "\"";
        std::cerr << " may have been missed; every watch is rebuilt\n";

        CloseInotify();
        if (!OpenInotify())
        {
            std::cerr << "DirectoryWatcher: cannot reopen inotify: " << std::strerror(errno) << "\n";
            std::lock_guard lock(source.m_mutex);
            source.m_roots.clear();
            ++source.m_overflows;
            return;
        }
        for (const auto& root : roots)
        {
            if (!AddRoot(root))
            {
                std::lock_guard lock(source.m_mutex);
                source.m_roots.erase(root);
            }
        }
        // Counted once the watches are back, so that whoever sees the count can
        // rely on changes being seen again.
        std::lock_guard lock(source.m_mutex);
        ++source.m_overflows;
    }

    void Emit(DirectoryChange::Kind kind, std::string path, std::string newPath = {})
    {
        out.push_back({kind, std::move(path), std::move(newPath)});
    }

    void Handle(const inotify_event& event, DirectoryChangeSource& source)
    {
        // Tested first because an overflow event belongs to no watch (its descriptor is -1) and
        // the lookup below would discard it.
        if (event.mask & IN_Q_OVERFLOW)
        {
            Rebuild(source);
            return;
        }
        auto folder = folders.find(event.wd);
        if (folder == folders.end())
            return; // a watch already dropped
        if (event.mask & IN_IGNORED)
        {
            DropRoot(event.wd, source);
            folders.erase(folder);
            return;
        }
        if (event.len == 0)
            return;

        const std::string path = Join(folder->second, event.name);
        const bool isFolder = (event.mask & IN_ISDIR) != 0;
        if (event.mask & IN_CREATE)
        {
            if (isFolder)
                WatchTree(path, false);
        }
        else if (event.mask & IN_MODIFY)
        {
            // The set holds the file for the rest of the session: with write, write, close, the
            // first insert succeeds and reports, the second finds the entry, and the close erases
            // it and stays quiet.
            if (!isFolder && writing.insert(path).second)
                Emit(DirectoryChange::Kind::Modified, path);
        }
        else if (event.mask & IN_CLOSE_WRITE)
        {
            if (!isFolder && writing.erase(path) == 0)
                Emit(DirectoryChange::Kind::Modified, path);
        }
        else if (event.mask & IN_DELETE)
        {
            if (!isFolder)
            {
                writing.erase(path);
                Emit(DirectoryChange::Kind::Removed, path);
            }
        }
        else if (event.mask & IN_MOVED_FROM)
        {
            pendingMoves.push_back({event.cookie, path, isFolder, SteadyClock::now() + MoveGrace});
        }
        else if (event.mask & IN_MOVED_TO)
        {
            // Both halves carry the same cookie. A match must return at once: the erase
            // invalidates the iterator, and the code after the loop is for folders without a known
            // origin.
            for (auto it = pendingMoves.begin(); it != pendingMoves.end(); ++it)
            {
                if (it->cookie != event.cookie)
                    continue;
                if (it->isFolder)
                    RenameTree(it->from, path);
                else
                {
                    // An open write session goes on under the new name, so its later close finds
                    // the mark and raises no second report.
                    if (writing.erase(it->from) != 0)
                        writing.insert(path);
                    Emit(DirectoryChange::Kind::Moved, it->from, path);
                }
                pendingMoves.erase(it);
                return;
            }
            if (isFolder)
                WatchTree(path, false); // moved in from outside: new to us
        }
    }

    void ReadEvents(DirectoryChangeSource& source)
    {
        alignas(inotify_event) char buffer[64 * 1024];
        const ssize_t length = read(inotifyFd, buffer, sizeof buffer);
        if (length <= 0)
            return;
        for (ssize_t offset = 0; offset < length;)
        {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            const int descriptor = inotifyFd;
            Handle(*event, source);
            if (inotifyFd != descriptor)
                return; // rebuilt: the rest of this buffer belongs to the old descriptor
        }
    }

    // Runs after the round's events are read, so a partner that came in them has already claimed
    // its half. What is past its deadline is treated as gone from the trees.
    void ExpireMoves(SteadyClock::time_point now, DirectoryChangeSource& source)
    {
        for (auto it = pendingMoves.begin(); it != pendingMoves.end();)
        {
            if (it->deadline > now)
            {
                ++it;
                continue;
            }
            if (it->isFolder)
                UnwatchTree(it->from, source);
            else
            {
                writing.erase(it->from);
                Emit(DirectoryChange::Kind::Removed, it->from);
            }
            it = pendingMoves.erase(it);
        }
    }

    // Blocks without limit when no half waits, else until the earliest deadline. Rounding up
    // matters: 0.4 ms cut down to 0 would make poll return at once, over and over, until the
    // deadline; 12.3 ms gives 13.
    int PollTimeoutMs(SteadyClock::time_point now) const
    {
        if (pendingMoves.empty())
            return -1;
        auto first = pendingMoves.front().deadline;
        for (const auto& move : pendingMoves)
            first = std::min(first, move.deadline);
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(first - now).count();
        return wait > 0 ? static_cast<int>(wait) : 0;
    }
};

DirectoryChangeSource::DirectoryChangeSource(Handler handler) : m_handler(std::move(handler))
{
    Start();
}

DirectoryChangeSource::~DirectoryChangeSource()
{
    Stop();
}

// On failure `m_running` stays false, so AddWatch refuses the folder and tries to start again on
// its next call.
void DirectoryChangeSource::Start()
{
    auto worker = std::make_unique<Worker>();
    if (!worker->OpenInotify())
    {
        std::cerr << "DirectoryWatcher: inotify is not available (" << std::strerror(errno)
                  << "); file changes are not watched\n";
        return;
    }
    m_eventFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_eventFd < 0)
    {
        std::cerr << "DirectoryWatcher: eventfd failed (" << std::strerror(errno)
                  << "); file changes are not watched\n";
        return;
    }
    m_worker = std::move(worker);
    {
        std::lock_guard lock(m_mutex);
        m_stopRequested = false;
        m_running = true;
    }
    m_thread = std::thread([this] { Run(); });
}

// Must not be called from the handler, as the thread would then join itself. The flag is set
// before the eventfd wakes poll, so the wake-up finds it; the join comes before the worker and
// eventfd go.
void DirectoryChangeSource::Stop()
{
    if (m_thread.joinable())
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopRequested = true;
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(m_eventFd, &one, sizeof one);
        m_thread.join();
    }
    m_worker.reset();
    if (m_eventFd >= 0)
        close(m_eventFd);
    m_eventFd = -1;
}

bool DirectoryChangeSource::AddWatch(const std::filesystem::path& folder, bool wait)
{
    bool running = false;
    {
        std::lock_guard lock(m_mutex);
        running = m_running;
    }
    if (!running)
    {
        Stop(); // joins a thread that has ended on its own
        Start();
    }
    // The state is looked at again, since Start may have failed. True means that the request was
    // queued; after a wait, IsWatching tells whether the root could be watched.
    std::unique_lock lock(m_mutex);
    if (!m_running || !m_roots.insert(folder.string()).second)
        return false;
    // Numbered and queued under one lock, so numbers rise in queue order and `m_applied` can stand
    // for all requests up to it.
    const std::uint64_t id = ++m_requested;
    m_requests.emplace_back(id, folder.string());
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(m_eventFd, &one, sizeof one);
    // The wait releases the mutex, which the thread needs to take the request. The `>=` also lets
    // a caller go when later requests, or the thread's end, have moved the number past its own.
    if (wait)
        m_appliedChanged.wait(lock, [&] { return m_applied >= id; });
    return true;
}

bool DirectoryChangeSource::IsWatching(const std::filesystem::path& folder) const
{
    std::lock_guard lock(m_mutex);
    return m_roots.count(folder.string()) != 0;
}

std::uint64_t DirectoryChangeSource::GetOverflowCount() const
{
    std::lock_guard lock(m_mutex);
    return m_overflows;
}

void DirectoryChangeSource::Run()
{
    // However the thread ends, nobody may be left waiting for a watch it will
    // never set, and no folder may look watched.
    struct ReleaseWaiters
    {
        DirectoryChangeSource& source;
        ~ReleaseWaiters()
        {
            std::lock_guard lock(source.m_mutex);
            source.m_running = false;
            source.m_roots.clear();
            source.m_requests.clear();
            // Counts requests not yet handled as applied: with 5 requested and 3 applied, callers
            // waiting for 4 and 5 both wake. The emptied table tells them that nothing is watched.
            source.m_applied = source.m_requested;
            source.m_appliedChanged.notify_all();
        }
    } releaseWaiters{*this};

    Worker& worker = *m_worker;
    for (;;)
    {
        // Built anew each round because a rebuild replaces the inotify descriptor.
        pollfd descriptors[2] = {{worker.inotifyFd, POLLIN, 0}, {m_eventFd, POLLIN, 0}};
        const int ready = poll(descriptors, 2, worker.PollTimeoutMs(SteadyClock::now()));
        if (ready < 0 && errno != EINTR)
        {
            std::cerr << "DirectoryWatcher: poll failed (" << std::strerror(errno)
                      << "); file changes are no longer watched\n";
            return;
        }

        if (ready > 0 && (descriptors[1].revents & POLLIN))
        {
            std::uint64_t count = 0;
            // Reading sets the counter back to 0; otherwise poll would keep returning at once.
            // Several rings may merge into one, so the whole queue is taken below.
            [[maybe_unused]] const ssize_t got = read(m_eventFd, &count, sizeof count);
            std::vector<std::pair<std::uint64_t, std::string>> requests;
            {
                std::lock_guard lock(m_mutex);
                if (m_stopRequested)
                    return;
                requests.swap(m_requests);
            }
            for (const auto& [id, root] : requests)
            {
                const bool watched = worker.AddRoot(root);
                std::lock_guard lock(m_mutex);
                // Dropped before the number rises, under the same lock, so a woken caller finds
                // the table settled.
                if (!watched)
                    m_roots.erase(root);
                m_applied = id;
                m_appliedChanged.notify_all();
            }
        }
        if (ready > 0 && (descriptors[0].revents & POLLIN))
            worker.ReadEvents(*this);
        worker.ExpireMoves(SteadyClock::now(), *this);

        // The mutex is not held here, so the handler may call IsWatching, or AddWatch without
        // `wait`; waiting would block the very thread that has to apply the request.
        for (const DirectoryChange& change : worker.out)
            m_handler(change);
        worker.out.clear();
    }
}
} // namespace Platform
