/*
 * Pins the level editor's decisions without drawing anything: easing curves, panel slides, the
 * window of tile types, popups, saving and the first-visit flag. Panel tests follow one chain:
 * SwitchPanel describes a change, Apply writes it to the timers, and UpdatePanels advances the
 * timers and turns them into places. Saving has a chain of its own, in which the text returned by
 * TrySave becomes the message of SaveFailure's modal. The save tests write to a folder on disk and
 * the first-visit test changes state that outlives a test, so both depend on their setup running
 * first.
 */
#include "Game/LevelEditor/EditorPanels.h"
#include "Game/LevelEditor/EditorPopups.h"
#include "Game/LevelEditor/FirstVisit.h"
#include "Game/LevelEditor/LocalFolderTest.h"
#include "Game/LevelEditor/SaveAsName.h"
#include "Game/LevelEditor/TileChoice.h"
#include "Game/LevelEditor/TileWindow.h"
#include "Game/Levels/LevelData.h"
#include "Game/Levels/LevelFiles.h"
#include "Game/Levels/LevelRegistry.h"
#include "Game/Levels/LevelTestEnvironment.h"
#include "Game/Levels/LevelTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>

using namespace LevelEditor;

namespace
{
// The inner values fit 2^(20t - 10) / 2 in the first half and its mirror image in the second: at
// 0.25 that is 2^-5 / 2 = 0.015625, and at 0.75 it is 1 - 0.015625 = 0.984375. The same formula
// gives about 0.0005 at t = 0, so the exact 0 and 1 at the ends have to be handled on their own.
TEST(EaseInOutExpo, HoldsItsEndsAndIsSymmetricAboutTheMiddle)
{
    struct Case
    {
        float t;
        float e;
    };
    const Case cases[] = {{0.0f, 0.0f}, {0.25f, 0.015625f}, {0.5f, 0.5f}, {0.75f, 0.984375f}, {1.0f, 1.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(EaseInOutExpo(c.t), c.e) << c.t;
    // The cubic is 4t^3 up to the middle, so 4 * 0.25^3 = 0.0625, and the mirrored point gives 1 -
    // 0.0625 = 0.9375.
    EXPECT_FLOAT_EQ(EaseInOutCubic(0.25f), 0.0625f);
    EXPECT_FLOAT_EQ(EaseInOutCubic(0.75f), 0.9375f);
}

// A forward timer at 0 still has its whole run ahead of it, which is why the icons slide in on the
// first updates without anyone switching them.
TEST(PanelTimers, StartClosedWithTheIconsSlidingIn)
{
    const PanelTimers timers;
    for (size_t i = 0; i < kPanelTimers.size(); ++i)
    {
        SCOPED_TRACE(kPanelTimers[i].key);
        EXPECT_EQ(timers.timers[i].value, 0.0f);
        // A reversed timer at 0 is finished: its panel rests closed.
        EXPECT_EQ(timers.timers[i].IsFinished(), kPanelTimers[i].reversed);
    }
    // The loop compares the timers with the table's own flags, so these lines hold a few entries
    // to literal values as well.
    EXPECT_FALSE(timers[PanelTimer::ToolsMin].IsReversed());
    EXPECT_TRUE(timers[PanelTimer::OpsOut].IsReversed());
    EXPECT_EQ(timers[PanelTimer::ControlsArrow].duration, 1.0f);
}

TEST(PanelSwitch, OpeningAndClosingSetTimerDirectionsAndHitAreas)
{
    struct Case
    {
        Panel panel;
        bool open;
        PanelTimer slide;
        bool slideReversed;
        PanelTimer icon; // Count: none
        bool iconReversed;
        bool listColliders;
        bool iconCollider;
        // The tile window's new slot count, 7 when the tile panel opens and 5 when it closes; rows
        // for the other panels expect 0.
        int tileWindow;
    };
    // Tools and Ops trade places with an icon, so their list and icon colliders are always
    // opposites. OpsSave and Tiles have no icon to bring back, and Controls switches no colliders
    // at all.
    const Case cases[] = {
        {Panel::Tools, true, PanelTimer::ToolsOut, false, PanelTimer::ToolsMin, true, true, false, 0},
        {Panel::Tools, false, PanelTimer::ToolsOut, true, PanelTimer::ToolsMin, false, false, true, 0},
        {Panel::Ops, true, PanelTimer::OpsOut, false, PanelTimer::OpsMin, true, true, false, 0},
        {Panel::Ops, false, PanelTimer::OpsOut, true, PanelTimer::OpsMin, false, false, true, 0},
        {Panel::OpsSave, true, PanelTimer::OpsSaveOut, false, PanelTimer::Count, false, true, false, 0},
        {Panel::OpsSave, false, PanelTimer::OpsSaveOut, true, PanelTimer::Count, false, false, false, 0},
        {Panel::Tiles, true, PanelTimer::Tiles, false, PanelTimer::Count, false, true, false, 7},
        {Panel::Tiles, false, PanelTimer::Tiles, true, PanelTimer::Count, false, false, false, 5},
        {Panel::Controls, true, PanelTimer::Controls, false, PanelTimer::Count, false, false, false, 0},
        {Panel::Controls, false, PanelTimer::Controls, true, PanelTimer::Count, false, false, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "panel " << static_cast<int>(c.panel) << (c.open ? " opened" : " closed"));
        const PanelSwitch change = SwitchPanel(c.panel, c.open);
        EXPECT_EQ(change.slide, c.slide);
        EXPECT_EQ(change.slideReversed, c.slideReversed);
        // The icon's timer is not compared directly here; its direction is checked through the
        // timers after Apply.
        EXPECT_EQ(change.hasIcon, c.icon != PanelTimer::Count);
        EXPECT_EQ(change.listCollidersEnabled, c.listColliders);
        EXPECT_EQ(change.iconColliderEnabled, c.iconCollider);
        EXPECT_EQ(change.tileWindow, c.tileWindow);
        EXPECT_EQ(change.showTileTexts, c.panel == Panel::Tiles && c.open);

        PanelTimers timers;
        for (ReversibleTimer& timer : timers.timers)
            timer.SetReversed(!c.slideReversed); // the opposite of what the switch sets
        // Because the timers start opposite to the slide, a slide that Apply forgets, or a stray
        // write in the slide's direction to another timer, shows up in the loop below.
        Apply(timers, change);
        for (size_t i = 0; i < timers.timers.size(); ++i)
        {
            const auto which = static_cast<PanelTimer>(i);
            const bool expected = which == c.slide  ? c.slideReversed
                                  : which == c.icon ? c.iconReversed
                                                    : !c.slideReversed; // untouched
            EXPECT_EQ(timers[which].IsReversed(), expected) << kPanelTimers[i].key;
        }
    }
}

TEST(PanelSlides, AtTheStartTheIconsSlideInAndEveryPanelRestsClosed)
{
    PanelTimers timers;
    PanelPlaces places;
    // Both icons travel to x = 0 from opposite sides and arrive after two steps of 0.1 s. A
    // symmetric ease gives exactly 0.5 in the middle, so the first step must leave them at half
    // their distance.
    UpdatePanels(timers, places, 0.1f, false);
    EXPECT_FLOAT_EQ(places.toolsMinX, -35.0f); // half-way, the ease's middle
    EXPECT_FLOAT_EQ(places.opsMinX, 35.0f);
    UpdatePanels(timers, places, 0.1f, false);
    EXPECT_FLOAT_EQ(places.toolsMinX, 0.0f);
    EXPECT_FLOAT_EQ(places.opsMinX, 0.0f);
    // These places belong to panels that nobody has opened, so the two updates must leave them at
    // their closed values.
    EXPECT_FLOAT_EQ(places.toolsOutX, -142.5f);
    EXPECT_FLOAT_EQ(places.opsOutX, 210.0f);
    EXPECT_FLOAT_EQ(places.controlsY, 0.0f);
    EXPECT_FLOAT_EQ(places.tilesTabScaleX, 300.0f);

    // Opening the tile panel and closing it half-way turns the slide back.
    Apply(timers, SwitchPanel(Panel::Tiles, true));
    UpdatePanels(timers, places, 0.2f, false);
    EXPECT_FLOAT_EQ(places.tilesTabY, -50.0f);
    EXPECT_FLOAT_EQ(places.tilesTabScaleX, 480.0f);
    EXPECT_FLOAT_EQ(places.dpadAlpha, 0.0f);
    EXPECT_FLOAT_EQ(places.tileArrowRightX, 130.0f);
    // Only the direction changes and the timer keeps its value, so the tab retraces its path: from
    // -50 to the midpoint -30 and then to -10, in the same 0.2 s it took to go out. A timer
    // restarted here would make the tab jump.
    Apply(timers, SwitchPanel(Panel::Tiles, false));
    UpdatePanels(timers, places, 0.1f, false);
    EXPECT_FLOAT_EQ(places.tilesTabY, -30.0f);
    UpdatePanels(timers, places, 0.1f, false);
    EXPECT_FLOAT_EQ(places.tilesTabY, -10.0f);
}

// The arrow's timer turns round at its ends by itself, while the marker's timer also needs the
// spawn type to be chosen before it moves.
TEST(PanelSlides, TheCardsArrowAndTheSpawnMarkerPulseForEver)
{
    PanelTimers timers;
    PanelPlaces places;
    // Both bounds start far outside the arrow's range, so the first frame replaces them.
    float lowest = 1000.0f;
    float highest = -1000.0f;
    for (int frame = 0; frame < 300; ++frame) // five seconds: card hidden all along
    {
        UpdatePanels(timers, places, 1.0f / 60.0f, false);
        lowest = std::min(lowest, places.controlsArrowX);
        highest = std::max(highest, places.controlsArrowX);
    }
    // A frame of 1/60 s need not land exactly on a turning point, hence the tolerance.
    EXPECT_NEAR(lowest, 185.0f, 0.05f);
    EXPECT_NEAR(highest, 205.0f, 0.05f);
    EXPECT_EQ(places.markerAlpha, 0.0f); // the marker waits while another type is chosen
    EXPECT_EQ(timers[PanelTimer::RoninFade].value, 0.0f);

    // The last argument lets the fade run. The marker follows the cubic ease: 0.25 s gives 4 *
    // 0.25^3 = 0.0625, a full second gives 1 and turns the timer round, and 0.25 s on the way back
    // gives 0.9375.
    UpdatePanels(timers, places, 0.25f, true);
    EXPECT_FLOAT_EQ(places.markerAlpha, 0.0625f);
    UpdatePanels(timers, places, 0.75f, true);
    EXPECT_FLOAT_EQ(places.markerAlpha, 1.0f);
    EXPECT_TRUE(timers[PanelTimer::RoninFade].IsReversed()); // and back
    UpdatePanels(timers, places, 0.25f, true);
    EXPECT_FLOAT_EQ(places.markerAlpha, 0.9375f);
    // Choosing another type freezes the marker's alpha where it is instead of clearing it.
    UpdatePanels(timers, places, 0.25f, false);
    EXPECT_FLOAT_EQ(places.markerAlpha, 0.9375f);
}

// The window reaches (count - 1) / 2 slots to each side of the choice, so choice 1 with 5 slots
// runs from -1 to 3. Its ends may lie outside the list of types, and callers must not use them as
// indices unchecked.
TEST(TileWindow, FollowsTheChoiceAndGrowsOnBothSides)
{
    TileWindow window;
    window.Choose(1); // the scene's first choice: Platform
    EXPECT_EQ(window.first, -1);
    EXPECT_EQ(window.last, 3);
    EXPECT_FLOAT_EQ(window.StripTargetX(), -50.0f);
    // The window already has 5 slots, so setting the same count again must not move its ends.
    window.SetCount(5);
    EXPECT_EQ(window.first, -1);
    EXPECT_EQ(window.last, 3);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(window.Shows(i)) << i; // all four types

    struct Step
    {
        int choose; // -1: none
        int count;  // 0: none
        int first;
        int last;
    };
    // The rows build on one another because one window carries through them. Seven slots around 1
    // give -2 to 4, choosing 3 moves them to 0 to 6, and returning to 5 slots takes one off each
    // side, leaving 1 to 5.
    const Step steps[] = {
        {-1, 7, -2, 4},                // the panel opens
        {3, 0, 0, 6},   {-1, 5, 1, 5}, // the panel closes
        {0, 0, -2, 2},  {-1, 7, -3, 3},
    };
    for (const Step& step : steps)
    {
        if (step.choose >= 0)
            window.Choose(step.choose);
        if (step.count > 0)
            window.SetCount(step.count);
        EXPECT_EQ(window.first, step.first) << step.choose << " " << step.count;
        EXPECT_EQ(window.last, step.last) << step.choose << " " << step.count;
    }
    // The last row leaves the window at -3 to 3, so slot 4 is the first one past its end.
    EXPECT_FALSE(window.Shows(4));
}

TEST(TileChoice, TheSwatchesListTheRegisteredTypesAndSpawnPointsDimTheCursor)
{
    using namespace LevelTests;
    // The vectors are compared element by element, so the order of the swatches is fixed as well
    // as their contents.
    const std::vector<uint32_t> order{ColliderId(), PlatformId(), SpawnId(), OddballId()};
    EXPECT_EQ(EditorTileTypes(), order);
    struct Case
    {
        uint32_t type;
        const char* name;
        const char* description;
        bool spawn;
    };
    // The oddball spawn counts as an ordinary tile despite its name: it shows no marker and keeps
    // the cursor fully opaque.
    const Case cases[] = {
        {ColliderId(), "COLLIDER", "INVISIBLE BLOCKS THAT CAN BE COLLIDED WITH", false},
        {PlatformId(), "PLATFORM", "PLAYERS STAND ON THESE", false},
        {SpawnId(), "SPAWN POINT", "PLAYERS SPAWN HERE", true},
        {OddballId(), "ODDBALL SPAWN", "ODDBALLS CAN SPAWN HERE", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TileChoice choice = ChooseTile(c.type);
        EXPECT_EQ(choice.name, c.name);
        EXPECT_EQ(choice.description, c.description);
        EXPECT_EQ(choice.spawnPoint, c.spawn);
        EXPECT_EQ(choice.markerShown, c.spawn);
        EXPECT_FLOAT_EQ(choice.cursorOpacity, c.spawn ? 0.3f : 1.0f);
    }
}

// Save checks the name first, then the category, then validity, so an unnamed invalid level gets
// only the message about its name. Save As and Test look at validity alone, which is why unnamed
// and official levels pass straight through.
TEST(EditorPopups, EachOperationAndLevelStateGetsItsPopup)
{
    using A = PopupAction;
    struct Case
    {
        const char* what;
        EditorOperation operation;
        std::string name;
        std::string category;
        bool valid;
        bool opens;
        // Compared only in rows where no popup opens; in the other rows Release is a filler.
        A direct;
        const char* message;
        std::vector<PopupButton> buttons;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"save, no name", EditorOperation::Save, "", "Local", true, true, A::Release, kNotNamedMessage, {{"OK", A::Release}}},
        {"save, no name, invalid", EditorOperation::Save, "", "", false, true, A::Release, kNotNamedMessage, {{"OK", A::Release}}},
        {"save, official", EditorOperation::Save, "Ascent", "Official", true, true, A::Release, kOtherCategoryMessage, {{"OK", A::Release}}},
        {"save, official, invalid", EditorOperation::Save, "Ascent", "Official", false, true, A::Release, kOtherCategoryMessage, {{"OK", A::Release}}},
        {"save, local, valid", EditorOperation::Save, "Mine", "Local", true, false, A::SaveAndClosePanel, "", {}},
        {"save, local, invalid", EditorOperation::Save, "Mine", "Local", false, true, A::Release, kInvalidSaveMessage,
         {{"CONTINUE", A::SaveAndClosePanel}, {"CANCEL", A::Release}}},
        {"save as, no name, valid", EditorOperation::SaveAs, "", "", true, false, A::ExitToSaveAs, "", {}},
        {"save as, official, valid", EditorOperation::SaveAs, "Ascent", "Official", true, false, A::ExitToSaveAs, "", {}},
        {"save as, invalid", EditorOperation::SaveAs, "Mine", "Local", false, true, A::Release, kInvalidSaveMessage,
         {{"CONTINUE", A::ExitToSaveAsAndClosePanel}, {"CANCEL", A::Release}}},
        {"test, no name, valid", EditorOperation::Test, "", "", true, false, A::StartTest, "", {}},
        {"test, official, valid", EditorOperation::Test, "Ascent", "Official", true, false, A::StartTest, "", {}},
        {"test, invalid", EditorOperation::Test, "Mine", "Local", false, true, A::Release, kInvalidTestMessage, {{"OK", A::Release}}},
    };
    // clang-format on
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const PopupDecision decision = DecidePopup(c.operation, c.name, c.category, c.valid);
        EXPECT_EQ(decision.opens, c.opens);
        EXPECT_EQ(decision.title, c.opens ? "WARNING" : "");
        EXPECT_EQ(decision.message, c.message);
        if (!c.opens)
        {
            EXPECT_EQ(decision.direct, c.direct);
        }
        // The sizes must match before the loop indexes both lists, so a mismatch ends the test
        // here.
        ASSERT_EQ(decision.buttons.size(), c.buttons.size());
        for (size_t i = 0; i < c.buttons.size(); ++i)
        {
            EXPECT_EQ(decision.buttons[i].label, c.buttons[i].label);
            EXPECT_EQ(decision.buttons[i].action, c.buttons[i].action);
        }
    }
}

class EditorSaveTest : public LocalFolderTest
{
  protected:
    void SetUp() override
    {
        // This override replaces the base version, so the folder setup has to be called
        // explicitly, before the level is named.
        LocalFolderTest::SetUp();
        data.name = "Mine";
        data.category = "Local";
    }

    // Declared before data, which is constructed with a reference to it; members are built in
    // declaration order and destroyed in reverse.
    LevelRegistry registry;
    LevelEditor::Data data{registry};
};

TEST_F(EditorSaveTest, AFailedSaveGivesItsReasonForTheErrorModal)
{
    // Makes the save below fail, with a name that can be recognised in the reason.
    BlockFolder("Blocked");
    const std::string reason = TrySave(data, "Mine", "Local");
    // An empty reason means the save succeeded, and then there would be no error for the modal to
    // show.
    ASSERT_FALSE(reason.empty());
    EXPECT_NE(reason.find("Blocked"), std::string::npos) << reason;

    const PopupDecision modal = SaveFailure(reason);
    EXPECT_TRUE(modal.opens);
    EXPECT_EQ(modal.title, "ERROR");
    EXPECT_EQ(modal.message, reason);
    ASSERT_EQ(modal.buttons.size(), 1u);
    EXPECT_EQ(modal.buttons[0].label, "OK");
    EXPECT_EQ(modal.buttons[0].action, PopupAction::Release);
}

TEST_F(EditorSaveTest, ASaveThatWorksReportsNothingAndWritesTheFile)
{
    EXPECT_EQ(TrySave(data, "Mine", "Local"), "");
    EXPECT_TRUE(std::filesystem::exists(LevelTestEnvironment::LocalFolder() / "Mine.lvl"));
    // A name that climbs out of the folder comes back as a reason like any other failure, so
    // callers have one result to check.
    EXPECT_NE(TrySave(data, "../Mine", "Local").find("refused"), std::string::npos);
}

TEST(FitToPopup, KeepsTheFixedMessagesAndBreaksALongReasonIntoLinesThatFitLosingNoCharacter)
{
    for (const char* fixed :
         {kNotNamedMessage, kOtherCategoryMessage, kInvalidSaveMessage, kInvalidTestMessage, kOverwriteMessage})
        EXPECT_EQ(FitToPopup(fixed), fixed);

    const std::string failedWrite = "Failed to save the level file \"/tmp/korvane-e2e-match-4410541881777230634/"
                                    "UserData/Korvane4100Ascent/SaveData/Levels/Local/MYLEVEL.lvl\": Permission denied";
    // With no blank or slash to break at, this text can only be fitted by cutting between two
    // letters.
    const std::string unbroken(130, 'x');
    // Fitting may put a line break where a blank stood, so both are removed before comparing.
    // Whatever remains must match exactly, which catches a lost or doubled character.
    const auto squeezed = [](std::string text)
    {
        std::erase_if(text, [](char c) { return c == '\n' || c == ' '; });
        return text;
    };
    // The third reason already contains line breaks, one of them at its very end, so existing
    // breaks are covered too.
    for (const std::string& reason : {failedWrite, unbroken, "short\n" + unbroken + "\n"})
    {
        const std::string fitted = FitToPopup(reason);
        std::istringstream lines(fitted);
        for (std::string line; std::getline(lines, line);)
            EXPECT_LE(line.size(), kPopupLineLength) << line;
        EXPECT_EQ(squeezed(fitted), squeezed(reason));
    }
    const std::string fitted = FitToPopup(failedWrite);
    // The long path does not fit behind the opening words, so the first line ends at the blank
    // before it.
    EXPECT_EQ(fitted.substr(0, fitted.find('\n')), "Failed to save the level file") << "broken at a blank";
    EXPECT_NE(fitted.find("/UserData/\n"), std::string::npos) << "a path is broken after a slash: " << fitted;
}

TEST(FirstVisit, IsSetUntilClearedAndResetsForTests)
{
    // The flag is shared beyond this test, so it is reset first in case it has already been
    // cleared.
    ResetFirstVisitForTests();
    EXPECT_TRUE(IsFirstVisit());
    ClearFirstVisit();
    EXPECT_FALSE(IsFirstVisit());
    // Besides checking that a cleared flag can be set again, this leaves it set for whatever runs
    // next.
    ResetFirstVisitForTests();
    EXPECT_TRUE(IsFirstVisit());
}
} // namespace
