/*
 * Checks how input names are sorted into kinds, compared and looked up in the record of a frame's
 * input. Names are upper-cased when built, and the name alone decides equality and hash, so text
 * in any case finds an entry whatever its edge or direction. Actions, states, the latest ranges
 * and this frame's ranges are kept apart, and a query reads its own container.
 */
#include "Engine/Source/Input/MappedInput.h"

#include <gtest/gtest.h>

TEST(InputKind, PrefixDecidesTheKind)
{
    struct Case
    {
        const char* name;
        Input::InputKind kind;
    };
    // The prefix needs no underscore and no further text, so ACTIONX and STATEMENT count. It must
    // stand at the start, in upper case: this check does not fold case as MappedName does.
    const Case cases[] = {
        {"ACTION_ACCEPT", Input::InputKind::Action}, {"ACTIONX", Input::InputKind::Action},
        {"ACTION", Input::InputKind::Action},        {"STATE_BACK", Input::InputKind::State},
        {"STATEMENT", Input::InputKind::State},      {"RANGE_MOVEX", Input::InputKind::Range},
        {"ACT", Input::InputKind::Unknown},          {"", Input::InputKind::Unknown},
        {"MOVE_ACTION", Input::InputKind::Unknown},  {"action_accept", Input::InputKind::Unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Input::GetInputKind(c.name), c.kind) << c.name;
}

TEST(MappedName, NamesAreUpperCasedAndAloneDecideEquality)
{
    // The direction is reduced to its sign, so 5 becomes 1 and -3 becomes -1.
    Input::MappedName down("Action_Accept", Input::ActionEdge::Down, 5);
    Input::MappedName up("ACTION_ACCEPT", Input::ActionEdge::Up, -3);
    EXPECT_EQ(down.name, "ACTION_ACCEPT");
    EXPECT_EQ(down.actionDirection, 1);
    EXPECT_EQ(up.actionDirection, -1);
    EXPECT_EQ(down, up);
    // Equal names must hash alike, or the set below could hold both.
    EXPECT_EQ(Input::MappedNameHash{}(down), Input::MappedNameHash{}(up));
    EXPECT_EQ(Input::MappedName("range_x", -7).value, -1);
    EXPECT_EQ(Input::MappedName("range_x", 0).value, 0);

    Input::MappedInput input;
    input.actions.insert(down);
    // The second insert finds an equal name and is dropped, so the set keeps the first entry with
    // its Down edge.
    input.actions.insert(up);
    EXPECT_EQ(input.actions.size(), 1u);
}

TEST(MappedInput, QueriesIgnoreCase)
{
    Input::MappedInput input;
    input.actions.emplace("ACTION_Accept", Input::ActionEdge::Down);
    input.states.emplace("STATE_Back");
    input.ranges.emplace(Input::MappedName("RANGE_MoveX"), -0.75);

    EXPECT_TRUE(input.HasAction("action_accept"));
    EXPECT_TRUE(input.HasAction("ACTION_ACCEPT"));
    EXPECT_FALSE(input.HasAction("ACTION_Back"));
    EXPECT_TRUE(input.HasState("state_BACK"));
    EXPECT_FALSE(input.HasState("ACTION_Accept"));
    // -0.75 is exact in both double and float, so plain equality works here; 0.1 in the next test
    // is not and needs EXPECT_FLOAT_EQ.
    EXPECT_EQ(input.GetRange("range_movex"), -0.75f);
    EXPECT_FALSE(input.GetRange("RANGE_MoveY").has_value());

    // Names built once ahead answer as their text does, whatever their edge
    // or direction, and an action is never a state.
    const Input::MappedName accept("action_accept", Input::ActionEdge::Up, -1);
    const Input::MappedName back("State_Back");
    EXPECT_TRUE(input.HasAction(accept));
    EXPECT_FALSE(input.HasState(accept));
    EXPECT_TRUE(input.HasState(back));
    EXPECT_FALSE(input.HasAction(back));
    EXPECT_FALSE(input.HasAction(Input::MappedName("ACTION_Back")));
}

TEST(MappedInput, GetRangeReadsOnlyTheLatestValues)
{
    // The two containers get different values, 0.5 and 0.1, so the result shows which one GetRange
    // reads.
    Input::MappedInput input;
    input.rangesThisFrame.emplace(Input::MappedName("RANGE_X"), 0.5);
    EXPECT_FALSE(input.GetRange("RANGE_X").has_value());
    input.ranges.emplace(Input::MappedName("RANGE_X"), 0.1);
    EXPECT_FLOAT_EQ(*input.GetRange("RANGE_X"), 0.1f);
    input.Clear();
    EXPECT_TRUE(input.rangesThisFrame.empty());
    EXPECT_FALSE(input.GetRange("RANGE_X").has_value());
}
