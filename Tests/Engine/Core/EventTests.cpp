/*
 * Checks the listener table of Delegate::Event through the calls it produces. Listeners append
 * names to a list or bump a counter, and each test compares the result with the order expected
 * from priorities, handles and owners. The first tests cover subscribing and removing, the middle
 * ones copying between owners and changes made while the event is being invoked, and the last ones
 * copies that share a table until one of them changes.
 */
#include "Engine/Source/Core/Event.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Listeners record which context they were called with, in call order.
struct Recorder
{
    std::vector<std::string> calls;
};

struct Tag
{
    Recorder* recorder;
    std::string name;
};

void RecordTag(Tag* tag, int)
{
    tag->recorder->calls.push_back(tag->name);
}

// The colliding listener in DistinctPairsWithEqualKeysAreBothKept has no usable context to record
// into, so it counts here. The test resets the counter before its first Invoke.
int g_contextFreeCalls = 0;

// Never reads its context, so it can be subscribed with a made-up one.
void CountContextFreeCall(Tag*, int)
{
    ++g_contextFreeCalls;
}

// Lower numbers run first: c at -1, then the four at 0 in the order they subscribed, then a at 2.
// The closure takes its turn between d and e, so closures and plain functions share one order.
TEST(EventTest, CallsListenersInAscendingPriorityThenSubscriptionOrder)
{
    Recorder recorder;
    Tag a{&recorder, "a"}, b{&recorder, "b"}, c{&recorder, "c"}, d{&recorder, "d"}, e{&recorder, "e"};
    Delegate::Event<int> event;
    event.Subscribe(&a, &RecordTag, 2);
    event.Subscribe(&b, &RecordTag, 0);
    event.Subscribe(&c, &RecordTag, -1);
    event.Subscribe(&d, &RecordTag, 0);
    event.Subscribe([&](void*, int) { recorder.calls.push_back("closure"); }, 0);
    event.Subscribe(&e, &RecordTag, 0);

    event.Invoke(7);

    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"c", "b", "d", "closure", "e", "a"}));
}

// Subscribing the same context and function at the same priority again returns the first handle
// and adds nothing, so there is no count to balance: one Unsubscribe removes the listener.
TEST(EventTest, DuplicateSubscriptionYieldsOneListenerThatOneUnsubscribeRemoves)
{
    Recorder recorder;
    Tag a{&recorder, "a"};
    Delegate::Event<int> event;
    const Delegate::EventHandle first = event.Subscribe(&a, &RecordTag);
    const Delegate::EventHandle second = event.Subscribe(&a, &RecordTag);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.kind, Delegate::EventHandle::kContextFunction);
    EXPECT_EQ(event.ListenerCount(), 1u);

    event.Invoke(0);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"a"}));

    event.Unsubscribe(first);
    event.Invoke(0);
    EXPECT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(event.ListenerCount(), 0u);
}

// Priority is part of a listener's identity, so the same pair at 0 and at 1 is called twice.
TEST(EventTest, SamePairAtAnotherPriorityIsASecondListener)
{
    Recorder recorder;
    Tag a{&recorder, "a"};
    Delegate::Event<int> event;
    event.Subscribe(&a, &RecordTag, 0);
    event.Subscribe(&a, &RecordTag, 1);
    event.Invoke(0);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"a", "a"}));
}

TEST(EventTest, DistinctPairsWithEqualKeysAreBothKept)
{
    Recorder recorder;
    Tag tag{&recorder, "first"};

    // A second context chosen so that context XOR function equals the first
    // pair's. It points nowhere, so its listener must not read it.
    const uint64_t firstFn = reinterpret_cast<uint64_t>(&RecordTag);
    const uint64_t secondFn = reinterpret_cast<uint64_t>(&CountContextFreeCall);
    // With context2 = context1 ^ f1 ^ f2, the f2 terms cancel in context2 ^ f2 and leave context1
    // ^ f1, the first pair's key.
    Tag* collidingContext = reinterpret_cast<Tag*>(reinterpret_cast<uint64_t>(&tag) ^ firstFn ^ secondFn);

    Delegate::Event<int> event;
    const Delegate::EventHandle first = event.Subscribe(&tag, &RecordTag);
    const Delegate::EventHandle colliding = event.Subscribe(collidingContext, &CountContextFreeCall);
    // Confirms that the keys really collide. If the key were built differently, the checks below
    // would pass without testing anything.
    ASSERT_EQ(reinterpret_cast<uint64_t>(collidingContext) ^ secondFn, first.key);

    EXPECT_NE(first, colliding);
    EXPECT_EQ(event.ListenerCount(), 2u);
    g_contextFreeCalls = 0;
    event.Invoke(0);
    EXPECT_EQ(g_contextFreeCalls, 1);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"first"}));

    event.Unsubscribe(colliding);
    // Removing the colliding listener must leave the one with the same key: the next Invoke
    // reaches RecordTag a second time while the counter stays at 1.
    EXPECT_EQ(event.ListenerCount(), 1u);
    event.Invoke(0);
    EXPECT_EQ(g_contextFreeCalls, 1);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"first", "first"}));
}

// All three closures come from the same lambda expression and still get separate handles. Each
// call adds 1 for a null context and 100 for any other, so 3 after the first round also shows that
// closures receive null. With one removed, the second round adds 2.
TEST(EventTest, ClosureSubscriptionsNeverShareAHandle)
{
    Delegate::Event<> event;
    int calls = 0;
    std::vector<Delegate::EventHandle> handles;
    for (int i = 0; i < 3; ++i)
        handles.push_back(event.Subscribe([&](void* context) { calls += context == nullptr ? 1 : 100; }, 0));

    EXPECT_NE(handles[0], handles[1]);
    EXPECT_NE(handles[1], handles[2]);
    for (const Delegate::EventHandle& handle : handles)
    {
        EXPECT_EQ(handle.kind, Delegate::EventHandle::kClosure);
        EXPECT_FALSE(handle.IsEmpty());
    }
    event.Invoke();
    EXPECT_EQ(calls, 3);

    event.Unsubscribe(handles[1]);
    event.Invoke();
    EXPECT_EQ(calls, 5);
}

TEST(EventTest, ListenersGetTheirOwnContextNotTheOwner)
{
    Recorder recorder;
    Tag a{&recorder, "a"};
    int owner = 0;
    Delegate::Event<Tag*> event(&owner);
    // The unary plus turns the lambda into a plain function pointer, which selects the overload
    // that takes a context.
    event.Subscribe(
        &a, +[](Tag* self, Tag* argument) { argument->recorder->calls.push_back(self == argument ? "self" : "?"); });
    event.Invoke(&a);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"self"}));
}

struct Holder
{
    std::string name;
    std::vector<std::string>* calls;
};

void RecordHolder(Holder* holder)
{
    holder->calls->push_back(holder->name);
}

// Assignment keeps the target's owner but takes the source's listeners and enabled flag. A
// listener whose context is the source's owner is pointed at the target's owner; one bound to any
// other object stays as it is. The source keeps its own binding.
TEST(EventTest, CopyAssignmentRetargetsListenersBoundToTheSourceOwner)
{
    std::vector<std::string> calls;
    Holder source{"source", &calls}, target{"target", &calls}, other{"other", &calls};

    Delegate::Event<void> sourceEvent(&source);
    sourceEvent.Subscribe(&source, &RecordHolder);
    sourceEvent.Subscribe(&other, &RecordHolder, 1);
    sourceEvent.SetEnabled(false);

    Delegate::Event<void> targetEvent(&target);
    targetEvent.Subscribe(&target, &RecordHolder);
    targetEvent = sourceEvent;

    EXPECT_EQ(targetEvent.GetOwner(), &target);
    EXPECT_FALSE(targetEvent.IsEnabled());
    // Both events are disabled here and Invoke still calls the listeners: the flag is stored and
    // copied, but Invoke does not check it.
    targetEvent.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"target", "other"}));

    calls.clear();
    sourceEvent.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"source", "other"}));

    // Self-assignment changes nothing.
    calls.clear();
    Delegate::Event<void>& alias = targetEvent;
    targetEvent = alias;
    targetEvent.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"target", "other"}));
}

TEST(EventTest, CopyAssignmentWithoutOwnersKeepsContexts)
{
    std::vector<std::string> calls;
    Holder source{"source", &calls};
    Delegate::Event<void> sourceEvent(&source);
    sourceEvent.Subscribe(&source, &RecordHolder);
    Delegate::Event<void> ownerless;
    // The target has no owner to point listeners at, so the context stays &source. Replacing it
    // with null would make RecordHolder dereference a null pointer.
    ownerless = sourceEvent;
    ownerless.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"source"}));
}

// In the first round a listener removed before its turn is not called, and one added during the
// round waits for the next, even at priority -5. The second round then starts with it.
TEST(EventTest, AListenerMayChangeTheEventThatIsCallingIt)
{
    Delegate::Event<> event;
    std::vector<std::string> calls;
    Delegate::EventHandle self, later, added;

    self = event.Subscribe(
        [&](void*)
        {
            calls.push_back("self");
            // The closure removes itself and goes on using its captures in the lines below, so the
            // event must keep it alive until the call returns.
            event.Unsubscribe(self);
            event.Unsubscribe(later);
            added = event.Subscribe([&](void*) { calls.push_back("added"); }, -5);
        },
        0);
    later = event.Subscribe([&](void*) { calls.push_back("later"); }, 0);
    event.Subscribe([&](void*) { calls.push_back("kept"); }, 1);

    event.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "kept"}));

    calls.clear();
    event.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"added", "kept"}));
    EXPECT_EQ(event.ListenerCount(), 2u);
}

// The outer call removes the second listener and then invokes the event again. Neither the inner
// round nor the rest of the outer one may call it. The depth argument stops the recursion after
// one level.
TEST(EventTest, ReentrantInvokeSeesRemovalsOfTheOuterCall)
{
    Delegate::Event<int> event;
    std::vector<std::string> calls;
    Delegate::EventHandle second;
    event.Subscribe(
        [&](void*, int depth)
        {
            calls.push_back("first" + std::to_string(depth));
            if (depth == 0)
            {
                event.Unsubscribe(second);
                event.Invoke(1);
            }
        },
        0);
    second = event.Subscribe([&](void*, int depth) { calls.push_back("second" + std::to_string(depth)); }, 0);

    event.Invoke(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"first0", "first1"}));
}

TEST(EventTest, CopiesAreIndependentOnceEitherChanges)
{
    std::vector<std::string> calls;
    Holder a{"a", &calls}, b{"b", &calls};
    Delegate::Event<void> source;
    const Delegate::EventHandle first = source.Subscribe(&a, &RecordHolder);
    Delegate::Event<void> copy(source);

    source.Subscribe(&b, &RecordHolder);
    // The handle came from the source, yet it identifies the same listener in the copy. Adding b
    // to the source and removing a from the copy leaves two listeners in one and none in the
    // other.
    copy.Unsubscribe(first);
    source.Invoke();
    copy.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(source.ListenerCount(), 2u);
    EXPECT_EQ(copy.ListenerCount(), 0u);
}

// The copy exists before the first Invoke, so the listener's changes separate the two events in
// the middle of a round. That round must continue in the event's own listeners: "removed" is
// skipped, "last" still runs, and the copy keeps all three.
TEST(EventTest, AListenerChangingASharedEventCarriesOnInItsOwnListeners)
{
    Delegate::Event<> event;
    std::vector<std::string> calls;
    Delegate::EventHandle removed;
    bool change = true;
    event.Subscribe(
        [&](void*)
        {
            calls.push_back("changer");
            if (!change)
                return;
            event.Unsubscribe(removed);
            event.Subscribe([&](void*) { calls.push_back("added"); }, 0);
        },
        0);
    removed = event.Subscribe([&](void*) { calls.push_back("removed"); }, 0);
    event.Subscribe([&](void*) { calls.push_back("last"); }, 1);
    const Delegate::Event<> copy(event);

    event.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"changer", "last"}));
    calls.clear();
    // Without this the second round would subscribe "added" once more.
    change = false;
    event.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"changer", "added", "last"}));
    EXPECT_EQ(copy.ListenerCount(), 3u);
}

// Each holder owns an event assigned from the previous one's, which stays
// alive, so every hop shares the table and retargets it by aliases.
TEST(EventTest, ListenersFollowTheirHolderThroughAChainOfCopies)
{
    std::vector<std::string> calls;
    std::vector<Holder> holders;
    for (int i = 0; i < 8; ++i)
        holders.push_back({"holder" + std::to_string(i), &calls});
    Holder other{"other", &calls};
    std::vector<Delegate::Event<void>> events;
    // The events keep pointers to the holders, so the holder list is complete before the first
    // address is taken. Reserving keeps the events in place too, so growth makes no extra copies
    // or moves of them.
    events.reserve(holders.size());
    events.emplace_back(&holders[0]);
    events[0].Subscribe(&holders[0], &RecordHolder);
    events[0].Subscribe(&other, &RecordHolder, 1);
    for (size_t i = 1; i < holders.size(); ++i)
    {
        events.emplace_back(&holders[i]);
        events[i] = events[i - 1];
    }
    for (Delegate::Event<void>& event : events)
        event.Invoke();
    std::vector<std::string> expected;
    for (const Holder& holder : holders)
    {
        expected.push_back(holder.name);
        expected.push_back("other");
    }
    EXPECT_EQ(calls, expected);

    // The last holder subscribing itself again finds its retargeted listener.
    events.back().Subscribe(&holders.back(), &RecordHolder);
    // The new subscription matches the retargeted entry, so the count stays at 2. A stale context
    // in the table would have made it 3.
    EXPECT_EQ(events.back().ListenerCount(), 2u);
}

// A copy built for a new holder must retarget as assigning to an event of that
// holder does, through enough copies to outgrow the shared table's aliases and
// with the two forms mixed.
TEST(EventTest, ACopyBuiltForAHolderRetargetsLikeAssignment)
{
    std::vector<std::string> calls;
    std::vector<Holder> holders;
    for (int i = 0; i < 9; ++i)
        holders.push_back({"holder" + std::to_string(i), &calls});
    Holder other{"other", &calls};
    std::vector<Delegate::Event<void>> events;
    events.reserve(holders.size());
    events.emplace_back(&holders[0]);
    events[0].Subscribe(&holders[0], &RecordHolder);
    events[0].Subscribe(&other, &RecordHolder, 1);
    events[0].SetEnabled(false);
    for (size_t i = 1; i < holders.size(); ++i)
    {
        // Holders 3 and 6 get their event by construction and assignment, the others by the
        // constructor that takes a holder and a source. Each hop copies from the previous event,
        // so either form has to work on the result of the other.
        if (i % 3 == 0)
        {
            events.emplace_back(&holders[i]);
            events[i] = events[i - 1];
        }
        else
        {
            events.emplace_back(&holders[i], events[i - 1]);
        }
    }
    std::vector<std::string> expected;
    for (size_t i = 0; i < holders.size(); ++i)
    {
        EXPECT_EQ(events[i].GetOwner(), &holders[i]);
        // The flag was cleared on the first event alone, so finding it cleared on each one shows
        // that both forms pass it along.
        EXPECT_FALSE(events[i].IsEnabled());
        events[i].Invoke();
        expected.push_back(holders[i].name);
        expected.push_back("other");
    }
    EXPECT_EQ(calls, expected);

    // An empty source leaves an empty copy, whatever the holder.
    const Delegate::Event<void> empty(&other);
    const Delegate::Event<void> emptyCopy(&holders[0], empty);
    EXPECT_TRUE(emptyCopy.IsEmpty());
}
} // namespace
