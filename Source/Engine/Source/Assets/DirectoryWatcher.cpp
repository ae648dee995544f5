/*
 * Carries file changes from a background thread to handlers on the main thread. Asking for an
 * event creates its table entry, and a change is queued only if such an entry exists. The watcher
 * thread looks up the entry and appends a call; Dispatch later takes calls from the front and
 * invokes the events under their table's lock. An atomic due time mirrors the front of the queue,
 * so a frame with nothing due takes no lock.
 */
#include "Engine/Source/Assets/DirectoryWatcher.h"

namespace fs = std::filesystem;

DirectoryWatcher& DirectoryWatcher::Get()
{
    static DirectoryWatcher watcher;
    return watcher;
}

// The callback captures this object and uses the clock, tables and queue; m_source is declared
// last, so those are constructed before its callback can run.
DirectoryWatcher::DirectoryWatcher(TickSource clock)
    : m_clock(std::move(clock)), m_source([this](const Platform::DirectoryChange& change) { OnChange(change); })
{
}

DirectoryWatcher::~DirectoryWatcher()
{
    Shutdown();
}

fs::path DirectoryWatcher::MakeAbsolute(const fs::path& path)
{
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec)
        throw fs::filesystem_error("absolute", path, ec);
    // Resolves "." and ".." in the text alone, so the file need not exist, which matters for
    // removed files. Symbolic links are not followed, so two routes to one file stay two keys.
    absolute = absolute.lexically_normal();
    // "a/b/" and "a/b" name one folder and must be one key.
    if (!absolute.has_filename() && absolute.has_relative_path())
        absolute = absolute.parent_path();
    return absolute;
}

void DirectoryWatcher::Watch(const fs::path& folder)
{
    AddWatch(MakeAbsolute(folder));
}

void DirectoryWatcher::AddWatch(const fs::path& folder)
{
    // A handler that asks for a watch must not wait for the watcher thread, which
    // may itself be waiting for the table lock that this dispatch holds.
    m_source.AddWatch(folder, !m_dispatching);
}

bool DirectoryWatcher::IsWatching(const fs::path& folder) const
{
    return m_source.IsWatching(MakeAbsolute(folder));
}

void DirectoryWatcher::Shutdown()
{
    m_source.Stop();
}

template <class EventType>
LockedEvent<EventType> DirectoryWatcher::GetEvent(Table<EventType>& table, const fs::path& file)
{
    std::unique_lock lock(table.lock);
    // Inserts an empty event on the first request, which is what makes HasEvent true from then on.
    // References into an unordered_map survive rehashing, so the returned one stays valid when
    // other entries are added.
    EventType& event = table.events.try_emplace(MakeAbsolute(file).string()).first->second;
    return {event, std::move(lock)};
}

template <class EventType> bool DirectoryWatcher::HasEvent(const Table<EventType>& table, const fs::path& file)
{
    // Looks up without inserting, so changes to files nobody asked about do not grow the table.
    const std::string key = MakeAbsolute(file).string();
    std::lock_guard lock(table.lock);
    return table.events.count(key) != 0;
}

LockedEvent<DirectoryWatcher::ModifiedEvent> DirectoryWatcher::GetModifiedEvent(const fs::path& file)
{
    return GetEvent(m_modified, file);
}

LockedEvent<DirectoryWatcher::RemovedEvent> DirectoryWatcher::GetRemovedEvent(const fs::path& file)
{
    return GetEvent(m_removed, file);
}

LockedEvent<DirectoryWatcher::MovedEvent> DirectoryWatcher::GetMovedEvent(const fs::path& file)
{
    return GetEvent(m_moved, file);
}

bool DirectoryWatcher::HasModifiedEvent(const fs::path& file) const
{
    return HasEvent(m_modified, file);
}

bool DirectoryWatcher::HasRemovedEvent(const fs::path& file) const
{
    return HasEvent(m_removed, file);
}

bool DirectoryWatcher::HasMovedEvent(const fs::path& file) const
{
    return HasEvent(m_moved, file);
}

void DirectoryWatcher::OnChange(const Platform::DirectoryChange& change)
{
    using Kind = Platform::DirectoryChange::Kind;
    // A copy, because the queued call runs after the change it came from is gone.
    const fs::path path = change.path;
    switch (change.kind)
    {
    case Kind::Removed:
        // The table lock taken here is released before Enqueue takes the queue lock. When the call
        // runs, the temporary LockedEvent lives to the end of the statement and so covers Invoke.
        if (HasRemovedEvent(path))
            Enqueue([this, path] { GetRemovedEvent(path).event.Invoke(); });
        break;
    case Kind::Modified:
        if (HasModifiedEvent(path))
            Enqueue([this, path] { GetModifiedEvent(path).event.Invoke(); });
        break;
    case Kind::Moved:
        // The event is found under the old path; the new one is only passed to the handlers.
        if (HasMovedEvent(path))
            Enqueue([this, path, newPath = change.newPath] { GetMovedEvent(path).event.Invoke(newPath); });
        break;
    }
}

void DirectoryWatcher::Enqueue(std::function<void()> function)
{
    std::lock_guard lock(m_queueLock);
    // Rounded down to whole seconds: a change at 5.3 s gives 7.3 and so 7, and may run 1.7 s
    // later.
    const std::int64_t due = (m_clock() + 2 * Platform::TicksPerSecond) / Platform::TicksPerSecond;
    m_queue.push_back({due, std::move(function)});
    // Set only when the queue was empty; otherwise the value belongs to an earlier call at the
    // front and must stay.
    if (m_nextDue.load() == 0)
        m_nextDue.store(due);
}

void DirectoryWatcher::Dispatch()
{
    const std::int64_t now = m_clock();
    m_dispatching = true;
    // Clears the flag on every way out, including a handler that throws.
    struct Reset
    {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_dispatching};

    for (;;)
    {
        const std::int64_t due = m_nextDue.load();
        // The comparison is strict in ticks: a call due at 7 still waits when the clock reads
        // exactly 7 s.
        if (due == 0 || due * Platform::TicksPerSecond >= now)
            return;
        // Taken anew for each call and held while it runs, so the watcher thread waits in Enqueue
        // meanwhile. A queued function must not call Enqueue itself, as this mutex is not
        // recursive.
        std::lock_guard lock(m_queueLock);
        if (m_queue.empty())
        {
            m_nextDue.store(0);
            return;
        }
        // Taken out before it runs, so a call that throws is not run again.
        PendingCall call = std::move(m_queue.front());
        m_queue.pop_front();
        // Published before the call runs, so the due time still matches the queue if the call
        // throws.
        m_nextDue.store(m_queue.empty() ? 0 : m_queue.front().due);
        call.function();
    }
}
