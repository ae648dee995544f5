/*
 * Exercises the countdown queues that run delayed actions and pins down the order in which entries
 * tick, fire and leave. A queue owns each countdown with its action and returns an id for it;
 * Update walks the entries in order and fires those that finish. An action may append to, cancel,
 * finish or clear the very queue that runs it, so an entry finished during a pass stays linked
 * until the walk is over, while outside a pass it goes at once. Named queues live in a global
 * table and can take their step from FrameTime.
 */
#include "Engine/Source/Core/Countdown.h"
#include "Engine/Source/Core/FrameTime.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using Delegate::CountdownQueue;
using Delegate::FrameCountDown;
using Delegate::TimeCountDown;

// Ticks until the countdown finishes; returns the 1-based tick that finished it,
// or 0 when it did not within the given steps.
int TicksToFinish(Delegate::Countdown& countdown, const std::vector<float>& steps)
{
    for (size_t i = 0; i < steps.size(); ++i)
    {
        if (countdown.Tick(steps[i]))
            return static_cast<int>(i) + 1;
    }
    return 0;
}

TEST(CountdownTest, TimeCountDownFinishesWhenTheRemainderReachesZero)
{
    struct Case
    {
        float seconds;
        std::vector<float> steps;
        int finishingTick;
    };
    // Each step is subtracted first and the remainder compared afterwards. For 0.5 s with steps
    // 0.25, 0.2 and 0.1 it goes 0.25, 0.05, -0.05, so the third tick finishes. With the negative
    // step, 0.1 s goes 0.2, 0.1, 0.
    const Case cases[] = {
        {0.0f, {0.0f}, 1},              // 0 s finishes on its first tick, even with no time passing
        {0.0f, {0.016f}, 1},            //
        {0.5f, {0.25f, 0.25f}, 2},      // exactly 0 counts as run out
        {0.5f, {0.25f, 0.2f, 0.1f}, 3}, //
        {1.0f, {0.4f, 0.4f}, 0},        // not yet
        {-1.0f, {0.0f}, 1},             // already negative
        {0.1f, {-0.1f, 0.1f, 0.1f}, 3}, // a negative step winds it back
    };
    for (const Case& c : cases)
    {
        TimeCountDown countdown(c.seconds);
        EXPECT_EQ(TicksToFinish(countdown, c.steps), c.finishingTick) << "seconds " << c.seconds;
    }
}

TEST(CountdownTest, FrameCountDownFinishesAtTheTickThatFindsZero)
{
    struct Case
    {
        int32_t frames;
        int finishingTick;
    };
    // The count is tested before it is lowered, so n frames need n + 1 ticks: 3 falls to 2, 1 and
    // 0, and the fourth tick finds 0. The large step of 123 shows that elapsed time plays no part.
    for (const Case& c : {Case{0, 1}, Case{1, 2}, Case{3, 4}})
    {
        FrameCountDown countdown(c.frames);
        EXPECT_EQ(TicksToFinish(countdown, std::vector<float>(8, 123.0f)), c.finishingTick) << c.frames;
    }
}

TEST(CountdownTest, IdsStartAtOneAndArePerQueue)
{
    CountdownQueue first, second;
    EXPECT_EQ(first.Append(std::make_unique<FrameCountDown>(0), [] {}), 1u);
    EXPECT_EQ(first.Append(std::make_unique<FrameCountDown>(0), [] {}), 2u);
    EXPECT_EQ(second.Append(std::make_unique<FrameCountDown>(0), [] {}), 1u);
    first.Update(0.0f);
    // Ids are never reused after their entries are gone.
    EXPECT_EQ(first.Append(std::make_unique<FrameCountDown>(0), [] {}), 3u);
}

TEST(CountdownTest, NamedQueuesAreCreatedOnFirstUseAndKeptByName)
{
    // Named queues are global and outlive the test, so tests must not share names; a queue used
    // elsewhere would not hand out id 1 here.
    CountdownQueue& queue = Delegate::GetCountdownQueue("CountdownTest_Named");
    EXPECT_EQ(&queue, &Delegate::GetCountdownQueue(std::string("CountdownTest_Named")));
    EXPECT_EQ(Delegate::AppendCountdown("CountdownTest_Named", std::make_unique<FrameCountDown>(0), [] {}), 1u);
    EXPECT_EQ(queue.Size(), 1u);
    EXPECT_EQ(Delegate::AppendCountdown("CountdownTest_Other", std::make_unique<FrameCountDown>(0), [] {}), 1u);
}

TEST(CountdownTest, RunningAQueueFiresInListOrderAndDropsFinishedEntries)
{
    CountdownQueue queue;
    std::vector<std::string> fired;
    queue.Append(std::make_unique<FrameCountDown>(1), [&] { fired.push_back("frame1"); });
    queue.Append(std::make_unique<TimeCountDown>(0.0f), [&] { fired.push_back("time0"); });
    queue.Append(std::make_unique<FrameCountDown>(0), [&] { fired.push_back("frame0"); });

    // The first entry needs two ticks, so it stays behind while the two after it fire. A waiting
    // entry does not hold up the rest of the list.
    Delegate::UpdateCountdownList(queue, 0.016f);
    EXPECT_EQ(fired, (std::vector<std::string>{"time0", "frame0"}));
    EXPECT_EQ(queue.entries.size(), 1u);

    Delegate::UpdateCountdownList(queue, 0.016f);
    EXPECT_EQ(fired, (std::vector<std::string>{"time0", "frame0", "frame1"}));
    EXPECT_TRUE(queue.entries.empty());
}

TEST(CountdownTest, EntriesAppendedByAnActionRunInTheSamePass)
{
    CountdownQueue queue;
    std::vector<std::string> fired;
    queue.Append(std::make_unique<FrameCountDown>(0),
                 [&]
                 {
                     fired.push_back("outer");
                     queue.Append(std::make_unique<FrameCountDown>(0), [&] { fired.push_back("inner"); });
                     // Appended at the tail, so the running pass reaches this entry as well and
                     // lowers its count from 1 to 0. It fires when the next Update finds 0.
                     queue.Append(std::make_unique<FrameCountDown>(1), [&] { fired.push_back("next frame"); });
                 });
    queue.Update(0.0f);
    EXPECT_EQ(fired, (std::vector<std::string>{"outer", "inner"}));
    EXPECT_EQ(queue.Size(), 1u);
    queue.Update(0.0f);
    EXPECT_EQ(fired.back(), "next frame");
}

TEST(CountdownTest, AnActionMayCancelEntriesOfItsOwnQueue)
{
    CountdownQueue queue;
    std::vector<std::string> fired;
    // The action captures these by reference because Append returns the ids only after the lambda
    // has been made; they are set by the time Update runs it.
    uint64_t selfId = 0, laterId = 0;
    selfId = queue.Append(std::make_unique<FrameCountDown>(0),
                          [&]
                          {
                              fired.push_back("canceller");
                              EXPECT_TRUE(queue.Cancel(laterId));
                              EXPECT_TRUE(queue.Cancel(selfId)); // harmless: the running action is not destroyed
                          });
    laterId = queue.Append(std::make_unique<FrameCountDown>(0), [&] { fired.push_back("cancelled"); });
    queue.Append(std::make_unique<FrameCountDown>(0), [&] { fired.push_back("kept"); });

    // The cancelled entry is still ahead in this pass when it is cancelled, and the walk must skip
    // it but go on to the one behind it.
    queue.Update(0.0f);
    EXPECT_EQ(fired, (std::vector<std::string>{"canceller", "kept"}));
    EXPECT_TRUE(queue.entries.empty());
}

TEST(CountdownTest, CancelOutsideARunRemovesAtOnce)
{
    CountdownQueue queue;
    bool ran = false;
    const uint64_t id = queue.Append(std::make_unique<TimeCountDown>(5.0f), [&] { ran = true; });
    ASSERT_NE(queue.Find(id), nullptr);
    EXPECT_TRUE(queue.Cancel(id));
    EXPECT_TRUE(queue.entries.empty());
    EXPECT_EQ(queue.Find(id), nullptr);
    EXPECT_FALSE(queue.Cancel(id));
    // Ids start at 1, so 0 never names an entry and can stand for none.
    EXPECT_FALSE(queue.Cancel(0));
    queue.Update(10.0f);
    EXPECT_FALSE(ran);
}

TEST(CountdownTest, FinishRunsTheActionNowAndRemovesTheEntry)
{
    CountdownQueue queue;
    std::vector<std::string> fired;
    uint64_t finishedId = 0;
    finishedId = queue.Append(std::make_unique<TimeCountDown>(5.0f),
                              [&]
                              {
                                  fired.push_back("finished");
                                  // The entry is already gone for its own action.
                                  EXPECT_EQ(queue.Find(finishedId), nullptr);
                                  EXPECT_FALSE(queue.Finish(finishedId));
                                  // Lands behind the entry added as "other", which is why it fires
                                  // after it in the later Update.
                                  queue.Append(std::make_unique<FrameCountDown>(0), [&] { fired.push_back("appended"); });
                              });
    queue.Append(std::make_unique<TimeCountDown>(5.0f), [&] { fired.push_back("other"); });

    // Finish does not wait for the 5 s to pass. It takes the entry out before it runs the action,
    // so a nested Finish of the same id finds nothing and the action cannot run twice.
    EXPECT_TRUE(queue.Finish(finishedId));
    EXPECT_EQ(fired, (std::vector<std::string>{"finished"}));
    EXPECT_EQ(queue.entries.size(), 2u); // unlinked at once outside a run
    EXPECT_FALSE(queue.Finish(finishedId));
    EXPECT_FALSE(queue.Finish(0));
    EXPECT_FALSE(queue.Cancel(finishedId));

    queue.Update(10.0f);
    EXPECT_EQ(fired, (std::vector<std::string>{"finished", "other", "appended"}));
    EXPECT_TRUE(queue.entries.empty());
}

TEST(CountdownTest, FinishDuringARunFiresOnceAndOnlyClearsTheEntry)
{
    CountdownQueue queue;
    std::vector<std::string> fired;
    uint64_t laterId = 0;
    queue.Append(std::make_unique<FrameCountDown>(0),
                 [&]
                 {
                     fired.push_back("finisher");
                     // Runs the later action at once, inside this one. Its entry stays in the list
                     // but is spent, so the walk passes over it and "later" is recorded once.
                     EXPECT_TRUE(queue.Finish(laterId));
                     EXPECT_EQ(queue.entries.size(), 2u); // still linked while the run walks the list
                 });
    laterId = queue.Append(std::make_unique<FrameCountDown>(0), [&] { fired.push_back("later"); });

    queue.Update(0.0f);
    EXPECT_EQ(fired, (std::vector<std::string>{"finisher", "later"}));
    EXPECT_TRUE(queue.entries.empty());

    // Finishing an entry whose action empties the queue leaves nothing behind.
    const uint64_t clearingId = queue.Append(std::make_unique<TimeCountDown>(1.0f), [&] { queue.Clear(); });
    queue.Append(std::make_unique<TimeCountDown>(1.0f), [&] { fired.push_back("cleared"); });
    // The action clears the queue while Finish is still handling its entry, so Finish must not
    // touch the list as if the entry were still there.
    EXPECT_TRUE(queue.Finish(clearingId));
    EXPECT_TRUE(queue.entries.empty());
    queue.Update(2.0f);
    EXPECT_EQ(fired.back(), "later");
}

TEST(CountdownTest, EmptyingAQueueRunsNoAction)
{
    CountdownQueue queue;
    int ran = 0;
    queue.Append(std::make_unique<FrameCountDown>(0), [&] { ++ran; });
    queue.Append(std::make_unique<TimeCountDown>(0.0f), [&] { ++ran; });
    queue.Clear();
    queue.Update(1.0f);
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(queue.entries.empty());

    // Emptied by one of its own actions: the rest do not run either.
    queue.Append(std::make_unique<FrameCountDown>(0),
                 [&]
                 {
                     ++ran;
                     queue.Clear();
                 });
    queue.Append(std::make_unique<FrameCountDown>(0), [&] { ran += 10; });
    queue.Update(0.0f);
    // A result of 11 would mean that the second action had run after the clear.
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(queue.entries.empty());
}

TEST(CountdownTest, AppendingPastTheMaximumLengthRaisesListTooLong)
{
    CountdownQueue queue;
    queue.maxLength = 2;
    queue.Append(std::make_unique<FrameCountDown>(0), [] {});
    queue.Append(std::make_unique<FrameCountDown>(0), [] {});
    try
    {
        // The limit is checked against the current length, so with a maximum of 2 the third append
        // throws.
        queue.Append(std::make_unique<FrameCountDown>(0), [] {});
        FAIL() << "expected std::length_error";
    }
    catch (const std::length_error& error)
    {
        EXPECT_STREQ(error.what(), "list too long");
    }
    // The refused append changes nothing: the length stays at 2 and no id is used up, so the next
    // one is still 3.
    EXPECT_EQ(queue.Size(), 2u);
    EXPECT_EQ(queue.nextId, 3u);
}

// The frame time source is a function without arguments, so the step it returns is kept in a
// global that the test can change.
float g_frameStep = 0.0f;
float ReadFrameStep()
{
    return g_frameStep;
}

TEST(CountdownTest, GroupUpdateTakesTheInstalledFrameTimeStep)
{
    int fired = 0;
    // The action refers to a local variable while the queue outlives the test, so it must have
    // fired, and its entry be gone, before the test returns.
    Delegate::AppendCountdown("CountdownTest_Group", std::make_unique<TimeCountDown>(1.0f), [&] { ++fired; });

    Delegate::UpdateCountdownGroup("CountdownTest_Group"); // no source installed: a step of 0
    EXPECT_EQ(fired, 0);

    FrameTime::SetSource(&ReadFrameStep);
    // Two steps of 0.5 s use up the 1 s exactly; the earlier update with a step of 0 took nothing
    // off.
    g_frameStep = 0.5f;
    Delegate::UpdateCountdownGroup("CountdownTest_Group");
    EXPECT_EQ(fired, 0);
    Delegate::UpdateCountdownGroup("CountdownTest_Group");
    EXPECT_EQ(fired, 1);
    // The source is global too, so it is removed again; otherwise later tests would go on reading
    // this step.
    FrameTime::SetSource(nullptr);
    EXPECT_EQ(FrameTime::GetDeltaTime(), 0.0f);

    // Running a queue that does not exist creates it empty.
    Delegate::UpdateCountdownGroup("CountdownTest_NeverUsed");
    EXPECT_TRUE(Delegate::GetCountdownQueues().contains("CountdownTest_NeverUsed"));
}
} // namespace
