#pragma once
// Reports changes to files below watched folders, on the main thread.
//
// For each absolute file path three events can exist: modified, removed and
// moved (its handlers receive the new absolute path). The notification source
// (Platform/DirectoryChangeSource, one background thread) hands over changes; a
// change is acted on only when its path has the matching event, and then a call
// is queued that invokes the event on the main thread in the first Dispatch
// after its due second: due = (now + 2 s) in whole seconds, so one to two seconds
// after the change was seen. Calls run oldest first; changes are not merged.
//
// Locks: each event table has its own mutex, and the queue has one. The Get
// operations return their event with the table's lock held; a queued call runs
// under the queue lock and then takes the table's lock (order: queue, then
// table). The watcher thread never holds two of these at once. A handler must
// not call Dispatch nor the Get operation of the table it was invoked from; the
// locks are not recursive.

#include "Engine/Source/Core/Event.h"
#include "Engine/Source/Platform/Clock.h"
#include "Engine/Source/Platform/DirectoryChangeSource.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

// One event of one event table with that table's lock, held until this goes
// away (or Unlock is called).
template <class EventType> struct LockedEvent
{
    EventType& event;
    std::unique_lock<std::mutex> lock;

    void Unlock() { lock.unlock(); }
};

class DirectoryWatcher
{
  public:
    using ModifiedEvent = Delegate::Event<>;
    using RemovedEvent = Delegate::Event<>;
    using MovedEvent = Delegate::Event<const std::filesystem::path&>;
    // Reads the clock in 100 ns ticks; called from both threads.
    using TickSource = std::function<std::int64_t()>;

    struct PendingCall
    {
        std::int64_t due = 0; // whole seconds of the clock
        std::function<void()> function;
    };

    // The process's watcher, made on first use.
    static DirectoryWatcher& Get();

    explicit DirectoryWatcher(TickSource clock = Platform::GetTicks);
    ~DirectoryWatcher();
    DirectoryWatcher(const DirectoryWatcher&) = delete;
    DirectoryWatcher& operator=(const DirectoryWatcher&) = delete;

    // Makes the path absolute, then AddWatch.
    void Watch(const std::filesystem::path& folder);
    // Watches the tree below an absolute folder; a folder already watched is left
    // as it is. Outside Dispatch, returns once the watch is in place, so it must
    // not be called while holding a LockedEvent.
    void AddWatch(const std::filesystem::path& folder);
    bool IsWatching(const std::filesystem::path& folder) const;

    // Main thread, once per frame: runs the queued calls whose due second has passed.
    void Dispatch();
    // Whether any call is queued.
    bool HasPendingCalls() const { return m_nextDue.load() != 0; }

    LockedEvent<ModifiedEvent> GetModifiedEvent(const std::filesystem::path& file);
    LockedEvent<RemovedEvent> GetRemovedEvent(const std::filesystem::path& file);
    LockedEvent<MovedEvent> GetMovedEvent(const std::filesystem::path& file);
    bool HasModifiedEvent(const std::filesystem::path& file) const;
    bool HasRemovedEvent(const std::filesystem::path& file) const;
    bool HasMovedEvent(const std::filesystem::path& file) const;

    // Appends a call due two seconds from now.
    void Enqueue(std::function<void()> function);

    // Ends every watch and joins the watcher thread; a later Watch starts it again.
    void Shutdown();
    // How often changes were lost to an overflow of the kernel's queue (each one is
    // also reported on the standard error stream, and the watches rebuilt).
    std::uint64_t GetOverflowCount() const { return m_source.GetOverflowCount(); }

    // The absolute, normalised form used as table key. Throws
    // std::filesystem::filesystem_error ("absolute") when it cannot be made.
    static std::filesystem::path MakeAbsolute(const std::filesystem::path& path);

  private:
    template <class EventType> struct Table
    {
        mutable std::mutex lock;
        std::unordered_map<std::string, EventType> events;
    };

    template <class EventType>
    static LockedEvent<EventType> GetEvent(Table<EventType>& table, const std::filesystem::path& file);
    template <class EventType> static bool HasEvent(const Table<EventType>& table, const std::filesystem::path& file);

    // Watcher thread: queues the calls for one change.
    void OnChange(const Platform::DirectoryChange& change);

    TickSource m_clock;
    Table<ModifiedEvent> m_modified;
    Table<MovedEvent> m_moved;
    Table<RemovedEvent> m_removed;
    std::mutex m_queueLock;
    std::atomic<std::int64_t> m_nextDue{0}; // written under the queue lock; 0 when the queue is empty
    std::deque<PendingCall> m_queue;
    bool m_dispatching = false; // main thread only
    // Last, so that its thread is joined before the tables go.
    Platform::DirectoryChangeSource m_source;
};
