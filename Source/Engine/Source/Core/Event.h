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

#include "Engine/Source/Core/Hash.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <functional>
#include <list>
#include <map>
#include <unordered_map>
#include <utility>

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
    Event(const Event& other) : m_owner(other.m_owner) { CopyListenersFrom(other); }
    Event(Event&& other) noexcept
        : m_owner(other.m_owner), m_groups(std::move(other.m_groups)), m_index(std::move(other.m_index)),
          m_nextStamp(other.m_nextStamp), m_enabled(other.m_enabled)
    {
        assert(other.m_invokeDepth == 0);
        other.m_groups.clear();
        other.m_index.clear();
    }

    // Keeps this event's owner, replaces its listeners by copies of the source's
    // and hands every listener whose context was the source's owner this event's
    // owner instead, so listeners bound to the old holder follow the new one.
    Event& operator=(const Event& other)
    {
        if (this == &other)
            return *this;
        assert(m_invokeDepth == 0 && "an event must not be assigned to while it is being invoked");
        m_groups.clear();
        m_index.clear();
        CopyListenersFrom(other);
        RetargetFrom(other.m_owner);
        return *this;
    }

    Event& operator=(Event&& other) noexcept
    {
        if (this == &other)
            return *this;
        assert(m_invokeDepth == 0 && other.m_invokeDepth == 0);
        m_groups = std::move(other.m_groups);
        m_index = std::move(other.m_index);
        m_nextStamp = other.m_nextStamp;
        m_enabled = other.m_enabled;
        other.m_groups.clear();
        other.m_index.clear();
        RetargetFrom(other.m_owner);
        return *this;
    }

    template <typename T> EventHandle Subscribe(T* context, void (*function)(T*, Args...), int16_t priority = 0)
    {
        const uint64_t functionAddress = reinterpret_cast<uint64_t>(function);
        Group& group = m_groups[priority];
        for (const Record& record : group)
        {
            if (!record.removed && record.handle.kind == EventHandle::kContextFunction && record.context == context &&
                record.functionAddress == functionAddress)
                return record.handle;
        }

        EventHandle handle{priority, EventHandle::kContextFunction,
                           reinterpret_cast<uint64_t>(context) ^ functionAddress};
        while (m_index.contains(handle))
            handle.key = Hash::Combine(handle.key, functionAddress);

        Function call = [function](void* ctx, Args... args) { function(static_cast<T*>(ctx), args...); };
        Insert(group, Record{handle, context, functionAddress, std::move(call), m_nextStamp++, false});
        return handle;
    }

    // The closure form: the listener is called with a null context.
    EventHandle Subscribe(Function function, int16_t priority = 0)
    {
        const uint64_t stamp = m_nextStamp++;
        EventHandle handle{priority, EventHandle::kClosure, stamp};
        Insert(m_groups[priority], Record{handle, nullptr, 0, std::move(function), stamp, false});
        return handle;
    }

    // Unsubscribing a handle this event does not hold does nothing.
    void Unsubscribe(const EventHandle& handle)
    {
        auto found = m_index.find(handle);
        if (found == m_index.end())
            return;
        auto record = found->second;
        m_index.erase(found);
        auto group = m_groups.find(handle.priority);
        if (m_invokeDepth > 0)
        {
            record->removed = true;
            m_purgePending = true;
            return;
        }
        group->second.erase(record);
        if (group->second.empty())
            m_groups.erase(group);
    }

    void Invoke(Args... args)
    {
        const uint64_t stampLimit = m_nextStamp;
        InvokeScope scope(*this);
        for (auto& [priority, group] : m_groups)
        {
            for (Record& record : group)
            {
                if (record.removed || record.stamp >= stampLimit)
                    continue;
                record.function(record.context, args...);
            }
        }
    }

    void* GetOwner() const { return m_owner; }
    void SetOwner(void* owner) { m_owner = owner; }
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    size_t ListenerCount() const { return m_index.size(); }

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
    using Group = std::list<Record>;

    struct InvokeScope
    {
        explicit InvokeScope(Event& event) : event(event) { ++event.m_invokeDepth; }
        ~InvokeScope()
        {
            if (--event.m_invokeDepth == 0 && event.m_purgePending)
                event.Purge();
        }
        Event& event;
    };

    void Insert(Group& group, Record record)
    {
        const EventHandle handle = record.handle;
        group.push_back(std::move(record));
        m_index.emplace(handle, std::prev(group.end()));
    }

    void Purge()
    {
        m_purgePending = false;
        for (auto group = m_groups.begin(); group != m_groups.end();)
        {
            group->second.remove_if([](const Record& record) { return record.removed; });
            group = group->second.empty() ? m_groups.erase(group) : std::next(group);
        }
    }

    void CopyListenersFrom(const Event& other)
    {
        for (const auto& [priority, otherGroup] : other.m_groups)
        {
            for (const Record& record : otherGroup)
            {
                if (!record.removed)
                    Insert(m_groups[priority], record);
            }
        }
        m_nextStamp = other.m_nextStamp;
        m_enabled = other.m_enabled;
    }

    void RetargetFrom(void* oldOwner)
    {
        if (m_owner == nullptr || oldOwner == nullptr)
            return;
        for (auto& [priority, group] : m_groups)
        {
            for (Record& record : group)
            {
                if (record.context == oldOwner)
                    record.context = m_owner;
            }
        }
    }

    void* m_owner = nullptr;
    std::map<int16_t, Group> m_groups;
    std::unordered_map<EventHandle, typename Group::iterator, EventHandleHash> m_index;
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
