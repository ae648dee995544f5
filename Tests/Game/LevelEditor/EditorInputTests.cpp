/*
 * Pins how the editor routes input according to the focus, which lies on the grid, on the card or,
 * with both flags false, in a panel. StepForDirection settles whether a direction navigates and
 * which panel it may open, BackFocusesExit judges the back button, and PanFromInput merges keys
 * and stick into one pan. Each result depends on the arguments alone, so the rows can stand in any
 * order.
 */
#include "Game/LevelEditor/EditorInput.h"

#include <gtest/gtest.h>

using namespace LevelEditor;

namespace
{
constexpr EditorFocus kGrid{true, false};
constexpr EditorFocus kCard{false, true};
constexpr EditorFocus kPanel{false, false};

TEST(EditorInput, StickDirectionsNeverOpenPanelsAndKeysOpenTheirSide)
{
    struct Case
    {
        const char* what;
        Direction direction;
        bool stick;
        EditorFocus focus;
        bool navigate;
        std::optional<Panel> opens;
    };
    // On the grid the stick neither navigates nor opens anything, while keys do both except for
    // down, which has no panel. On the card the stick navigates only downwards. Inside a panel
    // both devices navigate.
    const Case cases[] = {
        {"key up on the grid", Direction::Up, false, kGrid, true, Panel::Tiles},
        {"key left on the grid", Direction::Left, false, kGrid, true, Panel::Tools},
        {"key right on the grid", Direction::Right, false, kGrid, true, Panel::Ops},
        {"key down on the grid", Direction::Down, false, kGrid, true, std::nullopt},
        {"stick up on the grid", Direction::Up, true, kGrid, false, std::nullopt},
        {"stick left on the grid", Direction::Left, true, kGrid, false, std::nullopt},
        {"stick right on the grid", Direction::Right, true, kGrid, false, std::nullopt},
        {"stick down on the grid", Direction::Down, true, kGrid, false, std::nullopt},
        {"stick up on the card", Direction::Up, true, kCard, false, std::nullopt},
        {"stick right on the card", Direction::Right, true, kCard, false, std::nullopt},
        {"stick down on the card", Direction::Down, true, kCard, true, std::nullopt},
        {"key up on the card", Direction::Up, false, kCard, true, std::nullopt},
        {"stick up in a panel", Direction::Up, true, kPanel, true, std::nullopt},
        {"key left in a panel", Direction::Left, false, kPanel, true, std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const DirectionStep step = StepForDirection(c.direction, c.stick, c.focus);
        EXPECT_EQ(step.navigate, c.navigate);
        EXPECT_EQ(step.openWhenUnused, c.opens);
    }
}

TEST(EditorInput, BackWithNoPanelOpenFocusesExit)
{
    // All conditions must hold together: no panel open and the focus on the grid. Each line below
    // breaks one of them.
    EXPECT_TRUE(BackFocusesExit(false, kGrid));
    EXPECT_FALSE(BackFocusesExit(true, kGrid));
    EXPECT_FALSE(BackFocusesExit(false, kCard));
    EXPECT_FALSE(BackFocusesExit(false, kPanel));
}

TEST(EditorInput, WasdPansBeforeTheStickAndPanelsStopThePan)
{
    struct Case
    {
        const char* what;
        std::optional<float> wasdX, wasdY, stickX, stickY;
        EditorFocus focus;
        glm::vec2 pan;
    };
    // One device supplies the whole pan and the two are never mixed: with key x at 1 and no key y,
    // the stick's 0.5 on y is dropped and the result is (1, 0). Keys resting at zero count as
    // unused, and a missing axis counts as 0.
    const Case cases[] = {
        {"keys win", 1.0f, std::nullopt, 0.5f, 0.5f, kGrid, {1.0f, 0.0f}},
        {"zero keys give way to the stick", 0.0f, 0.0f, 0.5f, -0.25f, kGrid, {0.5f, -0.25f}},
        {"the stick alone", std::nullopt, std::nullopt, std::nullopt, 0.75f, kCard, {0.0f, 0.75f}},
        {"nothing", std::nullopt, std::nullopt, std::nullopt, std::nullopt, kGrid, {0.0f, 0.0f}},
        {"a panel has the focus", 1.0f, 1.0f, 1.0f, 1.0f, kPanel, {0.0f, 0.0f}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PanFromInput(c.wasdX, c.wasdY, c.stickX, c.stickY, c.focus), c.pan) << c.what;
}
} // namespace
