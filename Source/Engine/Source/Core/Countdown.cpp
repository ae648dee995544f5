/*
 * Holds deferred actions in named lists and fires each one when its countdown runs out. A live
 * entry is one that still has a countdown; cancelling or firing during a run only takes that away.
 * m_updateDepth counts the runs in progress, and the entries left empty are unlinked when it
 * returns to 0. The free functions find or create a queue by name and forward to it.
 */
#include "Engine/Source/Core/Countdown.h"

#include "Engine/Source/Core/FrameTime.h"

#include <stdexcept>

namespace Delegate
{
bool TimeCountDown::Tick(float dt)
{
    remaining -= dt;
    return remaining <= 0.0f;
}

bool FrameCountDown::Tick(float)
{
    // The count is tested before it drops: a countdown of 2 frames sees 2, 1 and 0, and so
    // finishes on its third tick.
    const bool finished = frames == 0;
    --frames;
    return finished;
}

struct CountdownQueue::RunScope
{
    explicit RunScope(CountdownQueue& queue) : queue(queue) { ++queue.m_updateDepth; }
    ~RunScope()
    {
        // An action may start another run of the same queue. Only the outermost scope erases,
        // because an outer walk may still be standing on an emptied node.
        if (--queue.m_updateDepth == 0)
            queue.entries.remove_if([](const CountdownEntry& entry) { return !entry.countdown; });
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

    CountdownQueue& queue;
};

uint64_t CountdownQueue::Append(std::unique_ptr<Countdown> countdown, std::function<void()> action)
{
    if (entries.size() >= maxLength)
        throw std::length_error("list too long");
    const uint64_t id = nextId++;
    entries.push_back(CountdownEntry{std::move(action), std::move(countdown), id});
    return id;
}

bool CountdownQueue::Cancel(uint64_t id)
{
    for (auto entry = entries.begin(); entry != entries.end(); ++entry)
    {
        if (entry->id != id || !entry->countdown)
            continue;
        // While a run is in progress the node has to stay linked, since the walk may be on it;
        // clearing both members makes it dead to Find, Size and Update.
        if (m_updateDepth > 0)
        {
            entry->countdown.reset();
            entry->action = nullptr;
        }
        else
        {
            entries.erase(entry);
        }
        return true;
    }
    return false;
}

bool CountdownQueue::Finish(uint64_t id)
{
    CountdownEntry* entry = Find(id);
    if (!entry)
        return false;
    // The entry is emptied before its action runs, so the action cannot find,
    // cancel or finish it again; it counts as a run meanwhile, so nothing the
    // action does to the queue unlinks a node under us.
    std::function<void()> action = std::move(entry->action);
    entry->action = nullptr;
    entry->countdown.reset();
    // Opened after the entry is emptied, so when no other run is active, leaving this scope is
    // what removes the entry from the list.
    RunScope run{*this};
    if (action)
        action();
    return true;
}

void CountdownQueue::Clear()
{
    if (m_updateDepth == 0)
    {
        entries.clear();
        return;
    }
    for (CountdownEntry& entry : entries)
    {
        entry.countdown.reset();
        entry.action = nullptr;
    }
}

CountdownEntry* CountdownQueue::Find(uint64_t id)
{
    for (CountdownEntry& entry : entries)
    {
        if (entry.id == id && entry.countdown)
            return &entry;
    }
    return nullptr;
}

size_t CountdownQueue::Size() const
{
    size_t live = 0;
    for (const CountdownEntry& entry : entries)
        live += entry.countdown ? 1 : 0;
    return live;
}

void CountdownQueue::Update(float value)
{
    RunScope run{*this};
    // Appending to a std::list keeps iterators valid and the loop's end in place, which is why
    // entries added by an action are reached in this same walk.
    for (CountdownEntry& entry : entries)
    {
        if (!entry.countdown || !entry.countdown->Tick(value))
            continue;
        std::function<void()> action = std::move(entry.action);
        entry.action = nullptr;
        if (action)
            action();
        // Dropped only after the action, so while it runs the entry still counts in Size and
        // Cancel can still find it. If the action cancelled its own entry, this reset does
        // nothing.
        entry.countdown.reset();
    }
}

CountdownQueueMap& GetCountdownQueues()
{
    static CountdownQueueMap queues = []
    {
        CountdownQueueMap map;
        map.max_load_factor(1.0f);
        map.rehash(8);
        return map;
    }();
    return queues;
}

CountdownQueue& GetCountdownQueue(std::string_view name)
{
    CountdownQueueMap& queues = GetCountdownQueues();
    auto found = queues.find(name);
    if (found != queues.end())
        return found->second;
    // Growing an unordered_map does not move its elements, so references handed out earlier
    // survive the creation of further queues.
    return queues.try_emplace(std::string(name)).first->second;
}

uint64_t AppendCountdown(std::string_view queueName, std::unique_ptr<Countdown> countdown, std::function<void()> action)
{
    return GetCountdownQueue(queueName).Append(std::move(countdown), std::move(action));
}

void UpdateCountdownGroup(std::string_view queueName)
{
    GetCountdownQueue(queueName).Update(FrameTime::GetDeltaTime());
}

void UpdateCountdownList(CountdownQueue& queue, float value)
{
    queue.Update(value);
}
} // namespace Delegate
