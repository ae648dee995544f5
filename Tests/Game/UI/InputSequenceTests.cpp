/*
 * Drives a three-step InputSequence with hand-made input records and checks, after each one,
 * whether it completed and how many steps are matched. Record builds the input, Update consumes
 * it, and GetProgress is read afterwards because completing already puts it back to 0. The tests
 * also cover replaced, empty and caller-modified name lists.
 */
#include "Game/UI/InputSequence.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// A record with the given actions; an empty list is a record of ranges or
// states only.
Input::MappedInput Record(const std::vector<const char*>& actions)
{
    Input::MappedInput input;
    for (const char* action : actions)
        input.actions.insert(Input::MappedName(action, Input::ActionEdge::Down));
    // Each record carries a state, so the case without actions shows that a state alone neither
    // advances nor breaks the sequence.
    input.states.insert(Input::MappedName("STATE_Back"));
    return input;
}
} // namespace

TEST(InputSequenceTest, RecognisesTheSequenceOneRecordAtATime)
{
    struct Event
    {
        std::vector<const char*> actions;
        bool completes;
        int progress;
    };
    struct Case
    {
        const char* what;
        std::vector<Event> events;
    };
    // Progress counts the steps matched so far. In the third case the first ACTION_B is the
    // expected step and moves 1 to 2; the second is no longer expected, so being on the ignore
    // list keeps it at 2.
    const Case cases[] = {
        {"in order", {{{"ACTION_A"}, false, 1}, {{"ACTION_B"}, false, 2}, {{"ACTION_C"}, true, 0}}},
        {"ignored actions in between",
         {{{"ACTION_A"}, false, 1},
          {{"ACTION_I"}, false, 1},
          {{"ACTION_B"}, false, 2},
          {{"ACTION_I"}, false, 2},
          {{"ACTION_C"}, true, 0}}},
        {"an expected action that is also ignored advances",
         {{{"ACTION_A"}, false, 1}, {{"ACTION_B"}, false, 2}, {{"ACTION_B"}, false, 2}, {{"ACTION_C"}, true, 0}}},
        {"a wrong action starts over and is not a first step",
         {{{"ACTION_A"}, false, 1}, {{"ACTION_D"}, false, 0}, {{"ACTION_B"}, false, 0}, {{"ACTION_C"}, false, 0}}},
        {"a wrong action that is the first step still breaks",
         {{{"ACTION_A"}, false, 1}, {{"ACTION_B"}, false, 2}, {{"ACTION_A"}, false, 0}}},
        {"a record without actions changes nothing",
         {{{"ACTION_A"}, false, 1}, {{}, false, 1}, {{"ACTION_B"}, false, 2}}},
        {"names in any letter case", {{{"action_a"}, false, 1}, {{"Action_B"}, false, 2}, {{"ACTION_C"}, true, 0}}},
        {"the expected action among others", {{{"ACTION_D", "ACTION_A"}, false, 1}}},
        {"after completing it starts over",
         {{{"ACTION_A"}, false, 1}, {{"ACTION_B"}, false, 2}, {{"ACTION_C"}, true, 0}, {{"ACTION_A"}, false, 1}}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        // A fresh sequence per case keeps progress from leaking into the next.
        InputSequence sequence;
        sequence.SetSequence({"ACTION_A", "ACTION_B", "ACTION_C"});
        // ACTION_B is both a step and ignored, which is what lets the table tell which of the two
        // rules is applied first.
        sequence.SetIgnoredActions({"ACTION_I", "ACTION_B"});
        for (size_t i = 0; i < test.events.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(sequence.Update(Record(test.events[i].actions)), test.events[i].completes);
            EXPECT_EQ(sequence.GetProgress(), test.events[i].progress);
        }
    }
}

TEST(InputSequenceTest, NamesAreOwnedAndAnEmptySequenceNeverCompletes)
{
    InputSequence sequence;
    EXPECT_FALSE(sequence.Update(Record({"ACTION_A"}))) << "no steps";
    EXPECT_EQ(sequence.GetProgress(), 0);
    {
        std::string first = "ACTION_A";
        std::string second = "ACTION_B";
        sequence.SetSequence({first, second});
        // Overwriting one string and clearing the other changes the characters a mere view of them
        // would read.
        first.assign(64, 'x');
        second.clear();
    }
    EXPECT_FALSE(sequence.Update(Record({"ACTION_A"})));
    EXPECT_TRUE(sequence.Update(Record({"ACTION_B"}))) << "the sequence keeps its own copies of the names";

    // Leaves one of two steps matched, so the 0 after SetSequence comes from the reset.
    EXPECT_FALSE(sequence.Update(Record({"ACTION_A"})));
    sequence.SetSequence({"ACTION_Z"});
    EXPECT_EQ(sequence.GetProgress(), 0) << "a new sequence starts over";
    EXPECT_TRUE(sequence.Update(Record({"ACTION_Z"})));
    sequence.SetSequence({});
    EXPECT_FALSE(sequence.Update(Record({"ACTION_Z"})));
    EXPECT_FALSE(sequence.Update(Record({})));
}
