#pragma once
// Named countdown queues: deferred work that runs where the frame names it
// ("Engine_PostUpdate", "SceneManager_ActionQueue", the player and weapon queues).
// A queue is a list of entries {action, owned countdown, id}; running it ticks
// every countdown in list order and runs the action of each one that reports
// finished.
//
// Running a queue takes two passes. The first ticks and fires; an entry whose
// countdown finished loses it. The second unlinks every entry without a
// countdown. Entries appended by an action during the first pass are visited in
// that same pass (a frame countdown of 0 appended there fires at once). An action
// may cancel entries of the queue that is running it, itself included: during a
// run a cancelled entry only loses its countdown and action, and the second pass
// of the outermost run unlinks it, so no running action and no visited node is
// ever destroyed under the walk. A firing action is moved out of its entry before
// it runs for the same reason. Finishing an entry early (Finish) runs its action
// under the same rules, as one more run of the queue.
//
// Ids start at 1 in every queue, so 0 always means "no entry".

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Delegate
{
class Countdown
{
  public:
    virtual ~Countdown() = default;
    // Returns true when the countdown has run out.
    virtual bool Tick(float value) = 0;
};

// Seconds. The step is subtracted first, so a countdown of 0 finishes on its
// first tick.
class TimeCountDown final : public Countdown
{
  public:
    explicit TimeCountDown(float seconds) : remaining(seconds) {}
    bool Tick(float dt) override;

    float remaining;
};

// Frames. Finished at the tick that finds the count at 0, so a countdown of 0
// frames fires at its first tick; the count goes down on every tick.
class FrameCountDown final : public Countdown
{
  public:
    explicit FrameCountDown(int32_t frames) : frames(frames) {}
    bool Tick(float value) override;

    int32_t frames;
};

struct CountdownEntry
{
    std::function<void()> action;
    std::unique_ptr<Countdown> countdown;
    uint64_t id = 0;
};

class CountdownQueue
{
  public:
    // Appends an entry and returns its id. Throws std::length_error("list too
    // long") when the queue already holds maxLength entries.
    uint64_t Append(std::unique_ptr<Countdown> countdown, std::function<void()> action);

    // Removes the entry without running its action; false when no live entry has
    // the id.
    bool Cancel(uint64_t id);

    // Runs the entry's action now and removes the entry, as if its countdown had
    // just run out; false when no live entry has the id. During a run the entry is
    // only cleared, as Cancel does; the action may itself cancel, finish or
    // append entries of this queue.
    bool Finish(uint64_t id);

    // Removes every entry without running any action.
    void Clear();

    // The live entry with the id, or null.
    CountdownEntry* Find(uint64_t id);

    // Live entries (those that still hold a countdown).
    size_t Size() const;

    // Ticks every entry with `value` (the two passes above).
    void Update(float value);

    std::list<CountdownEntry> entries;
    uint64_t nextId = 1;
    size_t maxLength = std::list<CountdownEntry>().max_size();

  private:
    // Counts a run for its lifetime; the outermost one unlinks the emptied entries.
    struct RunScope;
    int m_updateDepth = 0;
};

struct QueueNameHash
{
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

using CountdownQueueMap = std::unordered_map<std::string, CountdownQueue, QueueNameHash, std::equal_to<>>;

// The process-wide map of named queues.
CountdownQueueMap& GetCountdownQueues();

// The queue of that name, created empty when absent. The reference stays valid
// for the life of the process.
CountdownQueue& GetCountdownQueue(std::string_view name);

// Appends to the named queue (creating it) and returns the entry's id.
uint64_t AppendCountdown(std::string_view queueName, std::unique_ptr<Countdown> countdown,
                         std::function<void()> action);

// Runs the named queue (creating it empty) with the frame's time step.
void UpdateCountdownGroup(std::string_view queueName);

// Runs one queue with the given value.
void UpdateCountdownList(CountdownQueue& queue, float value);
} // namespace Delegate
