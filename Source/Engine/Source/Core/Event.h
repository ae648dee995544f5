#pragma once
// Delegate::Event: the engine's multicast event. A listener is a function object
// plus an opaque context pointer that is handed back as the listener's first
// argument; a subscription is named by a small value record, the handle.
//
// Order: listeners run in ascending priority (most negative first) and, within
// one priority, in the order they subscribed.
//
// Re-entrancy: a listener may subscribe to or unsubscribe from the event that is
// calling it (or invoke it again). A listener removed during an invocation is not
// called afterwards; it is only marked, and the records are unlinked when the
// outermost invocation returns, so nothing that is still running is destroyed. A
// listener added during an invocation carries a stamp newer than the one the
// invocation started with and first runs on the next invocation. Destroying or
// assigning to an event while it is being invoked is not allowed.
//
// Keys: a context-and-function subscription is keyed by the context's address
// XOR the function's address; subscribing the same pair twice at one priority
// returns the first handle and adds nothing. Two different pairs whose XOR
// happens to be equal must both be kept, so the second one's key is moved on
// until it is free. A closure subscription is keyed by its stamp, which no other
// subscription of the event ever had.
//
// Copies: a copy shares the source's listener table and either one makes its
// own copy of the table before it changes it, so copying an event allocates
// nothing (colliders are copied into tracked pairs every physics step). The
// retargeting of a copy is kept as a few aliases (contexts that stand for the
// owner) instead of rewriting the shared records; an event that owns its table
// alone rewrites it in place. The copies share the listeners' function
// objects, so a closure that keeps state of its own by value (a mutable
// lambda) sees the calls of every copy; no listener of the engine or the
// game does.

#include "Engine/Source/Core/Hash.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <functional>
#include <list>
#include <memory>
#include <utility>
#include <vector>

namespace Delegate
{
struct EventHandle
{
    static constexpr uint64_t kClosure = 2;
    static constexpr uint64_t kContextFunction = 4;

    int16_t priority = 0;
    uint64_t kind = 0;
    uint64_t key = 0;

    bool IsEmpty() const { return priority == 0 && kind == 0 && key == 0; }
    bool operator==(const EventHandle&) const = default;
};

struct EventHandleHash
{
    size_t operator()(const EventHandle& handle) const
    {
        unsigned char priorityBytes[sizeof(handle.priority)];
        std::memcpy(priorityBytes, &handle.priority, sizeof(priorityBytes));
        const uint64_t priority = Hash::Fnv1a64(priorityBytes, sizeof(priorityBytes));
        const uint64_t kind = Hash::Fnv1a64(handle.kind);
        const uint64_t key = Hash::Fnv1a64(handle.key);
        return static_cast<size_t>(((priority ^ (kind << 1)) >> 1) ^ (key << 1));
    }
};

template <typename... Args> class Event
{
  public:
    using Function = std::function<void(void*, Args...)>;

    explicit Event(void* owner = nullptr) : m_owner(owner) {}
    ~Event() { assert(m_invokeDepth == 0 && "an event must not be destroyed while it is being invoked"); }

    // A copy keeps the source's owner; holders that own their events build them
    // with themselves as owner and assign, which retargets the listeners.
    Event(const Event& other) : m_owner(other.m_owner) { ShareFrom(other); }
    // A copy held by `owner`: the same as building the event with that owner and
    // assigning the source, in one go (colliders are copied this way).
    Event(void* owner, const Event& source) : m_owner(owner)
    {
        ShareFrom(source);
        RetargetFrom(source.m_owner);
    }
    Event(Event&& other) noexcept
        : m_owner(other.m_owner), m_table(std::move(other.m_table)), m_aliasCount(other.m_aliasCount),
          m_aliasTarget(other.m_aliasTarget), m_nextStamp(other.m_nextStamp), m_enabled(other.m_enabled)
    {
        assert(other.m_invokeDepth == 0);
        CopyAliases(other);
        other.m_aliasCount = 0;
    }

    // Keeps this event's owner, replaces its listeners by copies of the source's
    // and hands every listener whose context was the source's owner this event's
    // owner instead, so listeners bound to the old holder follow the new one.
    Event& operator=(const Event& other)
    {
        if (this == &other)
            return *this;
        assert(m_invokeDepth == 0 && "an event must not be assigned to while it is being invoked");
        ShareFrom(other);
        RetargetFrom(other.m_owner);
        return *this;
    }

    Event& operator=(Event&& other) noexcept
    {
        if (this == &other)
            return *this;
        assert(m_invokeDepth == 0 && other.m_invokeDepth == 0);
        m_table = std::move(other.m_table);
        m_aliasCount = other.m_aliasCount;
        CopyAliases(other);
        m_aliasTarget = other.m_aliasTarget;
        m_nextStamp = other.m_nextStamp;
        m_enabled = other.m_enabled;
        other.m_aliasCount = 0;
        RetargetFrom(other.m_owner);
        return *this;
    }

    template <typename T> EventHandle Subscribe(T* context, void (*function)(T*, Args...), int16_t priority = 0)
    {
        const uint64_t functionAddress = reinterpret_cast<uint64_t>(function);
        if (m_table)
        {
            for (const Record& record : m_table->records)
            {
                if (!record.removed && record.handle.priority == priority &&
                    record.handle.kind == EventHandle::kContextFunction && ContextOf(record) == context &&
                    record.functionAddress == functionAddress)
                    return record.handle;
            }
        }

        EventHandle handle{priority, EventHandle::kContextFunction,
                           reinterpret_cast<uint64_t>(context) ^ functionAddress};
        while (Find(handle) != nullptr)
            handle.key = Hash::Combine(handle.key, functionAddress);

        Function call = [function](void* ctx, Args... args) { function(static_cast<T*>(ctx), args...); };
        Insert(Record{handle, context, functionAddress, std::move(call), m_nextStamp++, false});
        return handle;
    }

    // The closure form: the listener is called with a null context.
    EventHandle Subscribe(Function function, int16_t priority = 0)
    {
        const uint64_t stamp = m_nextStamp++;
        EventHandle handle{priority, EventHandle::kClosure, stamp};
        Insert(Record{handle, nullptr, 0, std::move(function), stamp, false});
        return handle;
    }

    // Unsubscribing a handle this event does not hold does nothing.
    void Unsubscribe(const EventHandle& handle)
    {
        if (Find(handle) == nullptr)
            return;
        MakeUnique();
        Records& records = m_table->records;
        for (auto record = records.begin(); record != records.end(); ++record)
        {
            if (record->removed || !(record->handle == handle))
                continue;
            if (m_invokeDepth > 0)
            {
                record->removed = true;
                m_purgePending = true;
            }
            else
            {
                records.erase(record);
            }
            return;
        }
    }

    void Invoke(Args... args)
    {
        if (!m_table)
            return;
        const uint64_t stampLimit = m_nextStamp;
        InvokeScope scope(*this);
        Table* table = m_table.get();
        auto record = table->records.begin();
        while (record != table->records.end())
        {
            if (record->removed || record->stamp >= stampLimit)
            {
                ++record;
                continue;
            }
            const int16_t priority = record->handle.priority;
            const uint64_t stamp = record->stamp;
            record->function(ContextOf(*record), args...);
            if (m_table.get() == table)
            {
                ++record;
                continue;
            }
            // A listener changed a table this event shared, which made it a
            // copy of its own: carry on in the copy after the same listener.
            table = m_table.get();
            record = std::find_if(table->records.begin(), table->records.end(),
                                  [priority, stamp](const Record& r) {
                                      return r.handle.priority > priority ||
                                             (r.handle.priority == priority && r.stamp > stamp);
                                  });
        }
    }

    // True when no listener is subscribed (cheaper than counting them).
    bool IsEmpty() const { return !m_table || m_table->records.empty(); }
    void* GetOwner() const { return m_owner; }
    void SetOwner(void* owner) { m_owner = owner; }
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    size_t ListenerCount() const
    {
        if (!m_table)
            return 0;
        return static_cast<size_t>(std::count_if(m_table->records.begin(), m_table->records.end(),
                                                 [](const Record& record) { return !record.removed; }));
    }

  private:
    struct Record
    {
        EventHandle handle;
        void* context = nullptr;
        uint64_t functionAddress = 0; // identity of a plain function; 0 for closures
        Function function;
        uint64_t stamp = 0;
        bool removed = false;
    };
    // In ascending priority, then subscription (stamp) order. A list, so a
    // record stays where it is while its listener runs and adds others.
    using Records = std::list<Record>;
    struct Table
    {
        Records records;
    };
    static constexpr uint32_t kMaxAliases = 4;

    struct InvokeScope
    {
        explicit InvokeScope(Event& event) : event(event) { ++event.m_invokeDepth; }
        ~InvokeScope()
        {
            if (--event.m_invokeDepth != 0)
                return;
            if (event.m_retired)
                event.m_retired->clear();
            if (event.m_purgePending)
                event.Purge();
        }
        Event& event;
    };

    // The context a listener is called with: one of the aliases stands for the
    // alias target, which spares a shared table its rewriting on every copy.
    void* ContextOf(const Record& record) const
    {
        for (uint32_t i = 0; i < m_aliasCount; ++i)
        {
            if (record.context == m_aliases[i])
                return m_aliasTarget;
        }
        return record.context;
    }

    const Record* Find(const EventHandle& handle) const
    {
        if (!m_table)
            return nullptr;
        for (const Record& record : m_table->records)
        {
            if (!record.removed && record.handle == handle)
                return &record;
        }
        return nullptr;
    }

    // Before any change the table must be this event's alone; a table still
    // being walked by a running invocation is kept until it returns.
    void MakeUnique()
    {
        if (!m_table)
        {
            m_table = std::make_shared<Table>();
            return;
        }
        if (m_table.use_count() == 1)
            return;
        std::shared_ptr<Table> copy = std::make_shared<Table>(*m_table);
        if (m_invokeDepth > 0)
        {
            if (!m_retired)
                m_retired = std::make_unique<std::vector<std::shared_ptr<Table>>>();
            m_retired->push_back(std::move(m_table));
        }
        m_table = std::move(copy);
    }

    // Writes the aliases into the records themselves.
    void ResolveAliases()
    {
        if (m_aliasCount == 0)
            return;
        MakeUnique();
        for (Record& record : m_table->records)
            record.context = ContextOf(record);
        m_aliasCount = 0;
    }

    void Insert(Record record)
    {
        MakeUnique();
        Records& records = m_table->records;
        const int16_t priority = record.handle.priority;
        const auto after = std::find_if(records.begin(), records.end(),
                                        [priority](const Record& r) { return r.handle.priority > priority; });
        records.insert(after, std::move(record));
    }

    void Purge()
    {
        m_purgePending = false;
        MakeUnique();
        m_table->records.remove_if([](const Record& record) { return record.removed; });
    }

    // Shares the source's listeners; a source still holding removed records
    // (it is being invoked) is copied without them.
    void ShareFrom(const Event& other)
    {
        m_nextStamp = other.m_nextStamp;
        m_enabled = other.m_enabled;
        if (!other.m_table || other.m_table->records.empty())
        {
            if (m_table)
                m_table.reset();
            m_aliasCount = 0;
            return;
        }
        m_aliasCount = other.m_aliasCount;
        m_aliasTarget = other.m_aliasTarget;
        CopyAliases(other);
        if (!other.m_purgePending)
        {
            m_table = other.m_table;
            return;
        }
        m_table = std::make_shared<Table>();
        for (const Record& record : other.m_table->records)
        {
            if (!record.removed)
                m_table->records.push_back(record);
        }
    }

    // Only the aliases in use are read, so the rest are never written.
    void CopyAliases(const Event& other)
    {
        std::copy_n(other.m_aliases.begin(), other.m_aliasCount, m_aliases.begin());
    }

    // Listeners whose context is `oldOwner` get this event's owner instead.
    void RetargetFrom(void* oldOwner)
    {
        if (m_owner == nullptr || oldOwner == nullptr || oldOwner == m_owner || !m_table)
            return;
        const bool extendsAliases = m_aliasCount == 0 || (m_aliasTarget == oldOwner && m_aliasCount < kMaxAliases);
        if (m_table.use_count() == 1 || !extendsAliases)
        {
            ResolveAliases();
            MakeUnique();
            for (Record& record : m_table->records)
            {
                if (record.context == oldOwner)
                    record.context = m_owner;
            }
            return;
        }
        m_aliases[m_aliasCount++] = oldOwner;
        m_aliasTarget = m_owner;
    }

    void* m_owner = nullptr;
    // Shared between copies until one of them changes.
    std::shared_ptr<Table> m_table;
    // Tables replaced while an invocation still walks them; rare, so kept
    // behind a pointer that costs a copy of the event nothing.
    std::unique_ptr<std::vector<std::shared_ptr<Table>>> m_retired;
    std::array<void*, kMaxAliases> m_aliases;
    uint32_t m_aliasCount = 0;
    void* m_aliasTarget = nullptr;
    uint64_t m_nextStamp = 1;
    int m_invokeDepth = 0;
    bool m_purgePending = false;
    bool m_enabled = true;
};

// `Event<void>` names the event without arguments.
template <> class Event<void> : public Event<>
{
  public:
    using Event<>::Event;
};
} // namespace Delegate
