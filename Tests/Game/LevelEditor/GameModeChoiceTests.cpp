#include "Game/LevelEditor/GameModeChoices.h"
#include "Game/Levels/LevelData.h"
#include "Game/Levels/LevelRegistry.h"
#include "Game/Levels/LevelTestSupport.h"

#include <gtest/gtest.h>

using namespace LevelEditor;

namespace
{
// The level's tiles decide what may be ticked; the dialog opens after the
// allowed modes are updated, which already drops modes no longer met.
TEST(ValidationChoices, TicksFollowTheSpawnTilesOfTheLevel)
{
    struct Case
    {
        int spawns;
        int oddballs;
        uint32_t ticked; // the supported set before the dialog opens
        int accepted;    // the row accepted
        uint32_t after;
        bool sound;
    };
    const Case cases[] = {
        {3, 1, 0b011, 0, 0b000, false}, // too few spawns: ticks already dropped, nothing can be ticked
        {3, 1, 0b000, 2, 0b000, false}, {4, 0, 0b000, 0, 0b001, true},
        {4, 0, 0b001, 1, 0b011, true},  {4, 0, 0b011, 0, 0b010, true}, // a ticked mode can always be unticked
        {4, 0, 0b000, 2, 0b000, false},                                // Oddball needs an oddball spawn
        {4, 0, 0b111, 2, 0b011, false}, // and an Oddball tick without one is dropped on opening
        {5, 1, 0b011, 2, 0b111, true},  {5, 1, 0b111, 2, 0b011, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.spawns << " spawns, " << c.oddballs << " oddballs, set " << c.ticked
                                        << ", row " << c.accepted);
        LevelRegistry registry;
        Data data{registry};
        data.brush = LevelTests::SpawnId();
        for (int i = 0; i < c.spawns; ++i)
            data.PlaceTile({2 + i, 3});
        data.brush = LevelTests::OddballId();
        for (int i = 0; i < c.oddballs; ++i)
            data.PlaceTile({2 + i, 8});
        data.gameModes = c.ticked;
        data.UpdateAllowedGameModes();

        const ModeToggle toggle = ToggleMode(data.gameModes, data.allowedGameModes, c.accepted);
        EXPECT_EQ(data.gameModes, c.after);
        EXPECT_EQ(toggle != ModeToggle::Refused, c.sound);
    }
}

TEST(TestChoices, OnlySupportedModesAreOfferedWithTheHelpTextBelowThem)
{
    struct Case
    {
        uint32_t supported;
        std::vector<int> offered;
        float helpY;
        bool helpShown;
    };
    const Case cases[] = {
        {0b001, {0}, -40.0f, true},    {0b100, {2}, -40.0f, true},         {0b011, {0, 1}, -80.0f, true},
        {0b101, {0, 2}, -80.0f, true}, {0b111, {0, 1, 2}, -120.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.supported);
        const std::vector<int> offered = OfferedModes(c.supported);
        EXPECT_EQ(offered, c.offered);
        const HelpTextPlace help = TestHelpText(offered.size());
        EXPECT_FLOAT_EQ(help.y, c.helpY);
        EXPECT_EQ(help.shown, c.helpShown);
    }
}
} // namespace
