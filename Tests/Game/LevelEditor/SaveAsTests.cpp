/*
 * Checks the path of a typed level name, from the letter picker through the name check and its
 * popup to the save. The first tests drive the name editor alone, where the last character is the
 * one being edited and a trailing blank stands for an open slot. The later tests put files into
 * the local level folder, or block it, because the check's answer depends on what is on disk. A
 * save then either changes the level's name and category together or leaves both as they were.
 */
#include "Game/LevelEditor/LocalFolderTest.h"
#include "Game/LevelEditor/SaveAsName.h"
#include "Game/Levels/LevelData.h"
#include "Game/Levels/LevelFiles.h"
#include "Game/Levels/LevelRegistry.h"
#include "Game/Levels/LevelTestEnvironment.h"

#include <gtest/gtest.h>

using namespace LevelEditor;

namespace
{
TEST(SaveAsName, OpensOnMyLevelWithABlankCurrentLetter)
{
    const SaveAsName name;
    EXPECT_EQ(name.Get(), "MYLEVEL ");
    EXPECT_EQ(name.GetLetterIndex(), 0);
    EXPECT_EQ(name.UpLetter(), 'A');
    EXPECT_EQ(name.DownLetter(), '-');
    // The picker stands over the last character: eight characters put it at index 7, each 16.7
    // wide, after a margin of 3. A single character leaves just the margin.
    EXPECT_FLOAT_EQ(name.PickerX(), 7.0f * 16.7f + 3.0f);
    EXPECT_EQ(name.Trimmed(), "MYLEVEL");
}

TEST(SaveAsName, EditingStepsFromTheStartingName)
{
    enum Op
    {
        Up,
        Down,
        Right,
        Left,
        TypeQ
    };
    struct Case
    {
        const char* what;
        std::vector<Op> ops;
        std::string name;
        char up;
        char down;
    };
    // Up walks a ring of blank, A to Z, 0 to 9 and the hyphen, then blank again; down walks it
    // backwards. So Down, Up, Up goes from blank to hyphen, to blank, to A. Each row starts from a
    // new name, and the up and down letters are the neighbours of the last character after the
    // edits.
    const Case cases[] = {
        {"up on a blank", {Up}, "MYLEVELA", 'B', ' '},
        {"down on a blank", {Down}, "MYLEVEL-", ' ', '9'},
        {"down, down", {Down, Down}, "MYLEVEL9", '-', '8'},
        {"right on a blank does nothing", {Right}, "MYLEVEL ", 'A', '-'},
        {"right on a letter adds a slot", {Up, Right}, "MYLEVELA ", 'A', '-'},
        {"left erases back to the last letter", {Left}, "MYLEVEL", 'M', 'K'},
        {"typing adds a slot", {TypeQ}, "MYLEVELQ ", 'A', '-'},
        {"up wraps past the hyphen", {Down, Up, Up}, "MYLEVELA", 'B', ' '},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SaveAsName name;
        for (Op op : c.ops)
        {
            switch (op)
            {
            case Up:
                name.Next();
                break;
            case Down:
                name.Previous();
                break;
            case Right:
                name.Commit();
                break;
            case Left:
                name.Erase();
                break;
            case TypeQ:
                name.Type('Q');
                break;
            }
        }
        EXPECT_EQ(name.Get(), c.name);
        EXPECT_EQ(name.UpLetter(), c.up);
        EXPECT_EQ(name.DownLetter(), c.down);
    }
}

TEST(SaveAsName, EighteenCharactersAtMostAndErasingStopsAtOne)
{
    SaveAsName name;
    for (int i = 0; i < 30; ++i)
        name.Type('K');
    // The starting blank takes the first K and each K opens a new slot, until ten of them and a
    // blank make 18 characters. The eleventh fills that blank with no room for another slot, and
    // the rest overwrite the last character.
    EXPECT_EQ(name.Get(), "MYLEVEL" + std::string(11, 'K'));
    name.Type('Z'); // the last one stays replaceable
    EXPECT_EQ(name.Get(), "MYLEVEL" + std::string(10, 'K') + "Z");
    name.Next(); // on from the typed letter
    EXPECT_EQ(name.Get().back(), '0');
    // At full length a commit adds no slot, and as the last character is no blank, trimming
    // removes nothing either.
    name.Commit();
    EXPECT_EQ(name.Get().size(), 18u);
    EXPECT_EQ(name.Trimmed().size(), 18u);

    // Seventeen erases bring 18 characters down to one; the others do nothing, so there is always
    // a letter left to edit.
    for (int i = 0; i < 30; ++i)
        name.Erase();
    EXPECT_EQ(name.Get(), "M");
    name.Next();
    EXPECT_EQ(name.Get(), "N");
    EXPECT_FLOAT_EQ(name.PickerX(), 3.0f);
}

TEST(SaveAsName, OnlyOneTrailingBlankIsTrimmed)
{
    struct Case
    {
        std::string typed;
        std::string trimmed;
    };
    // The one blank removed is the open slot of the editor. Further blanks belong to the name, so
    // two blanks trim to one, and blanks inside a name stay.
    const Case cases[] = {{" ", ""}, {"  ", " "}, {"A B ", "A B"}, {"NO-BLANK", "NO-BLANK"}, {"TWO  ", "TWO "}};
    for (const Case& c : cases)
    {
        SaveAsName name;
        name.Set(c.typed);
        EXPECT_EQ(name.Trimmed(), c.trimmed) << '"' << c.typed << '"';
    }
}

class SaveAsCheckTest : public LocalFolderTest
{
  protected:
    // Declared before the data, which is built on a reference to it: members are constructed in
    // this order and destroyed in reverse.
    LevelRegistry registry;
    LevelEditor::Data data{registry};
};

TEST_F(SaveAsCheckTest, NamesAreCheckedBeforeTheyAreSaved)
{
    LevelFiles::EnsureFolder();
    TestSupport::WriteText(LevelTestEnvironment::LocalFolder() / "TAKEN.lvl", "x");
    struct Case
    {
        std::string trimmed;
        SaveAsStep step;
        const char* title;
        const char* message; // a part of it
        std::vector<std::string> labels;
    };
    // Only the empty name is invalid; a single blank is a name and may be saved. TAKEN asks first
    // because its file was written above, and a name that leads out of the folder comes back as an
    // error step, not as an exception.
    const Case cases[] = {
        {"", SaveAsStep::Invalid, "WARNING", kInvalidNameMessage, {"OK"}},
        {"TAKEN", SaveAsStep::Overwrite, "WARNING", "already exists", {"OVERWRITE", "CANCEL"}},
        {"FRESH", SaveAsStep::Save, "", "", {}},
        {" ", SaveAsStep::Save, "", "", {}},
        {"../OUT", SaveAsStep::Error, "ERROR", "refused", {"OK"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE('"' + c.trimmed + '"');
        const SaveAsCheck check = CheckSaveAsName(c.trimmed);
        EXPECT_EQ(check.step, c.step);
        const PopupDecision popup = SaveAsPopup(check);
        EXPECT_EQ(popup.opens, c.step != SaveAsStep::Save);
        EXPECT_EQ(popup.title, c.title);
        // An empty part is found at position 0, so the Save rows ask nothing of the message.
        EXPECT_NE(popup.message.find(c.message), std::string::npos) << popup.message;
        std::vector<std::string> labels;
        for (const PopupButton& button : popup.buttons)
            labels.push_back(button.label);
        EXPECT_EQ(labels, c.labels);
        if (c.step == SaveAsStep::Save)
        {
            // With no popup to press a button in, the decision itself carries the action to run at
            // once.
            EXPECT_EQ(popup.direct, PopupAction::SaveTypedName);
        }
    }
}

// A save folder that cannot be made makes Exists throw; the check shows the
// reason instead of letting the throw end the program, and a save into it
// fails with the name and category kept.
TEST_F(SaveAsCheckTest, AnUnusableFolderIsAnErrorAndTheLevelKeepsItsName)
{
    BlockFolder("BlockedSaveAs");
    data.name = "Before";
    data.category = "Official";

    const SaveAsCheck check = CheckSaveAsName("FRESH");
    EXPECT_EQ(check.step, SaveAsStep::Error);
    EXPECT_NE(check.reason.find("BlockedSaveAs"), std::string::npos) << check.reason;
    EXPECT_EQ(SaveAsPopup(check).title, "ERROR");

    // The returned text is the reason for a failure; an empty one means the level was saved.
    const std::string reason = SaveAsLocal(data, "FRESH");
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(data.name, "Before");
    EXPECT_EQ(data.category, "Official");
}

TEST_F(SaveAsCheckTest, ASavedLevelTakesTheNameAndTheLocalCategory)
{
    data.name = "Ascent";
    data.category = "Official";
    // No folder is made beforehand: the fixture has removed it, so the save has to create it.
    EXPECT_EQ(SaveAsLocal(data, "MY LEVEL-2"), "");
    EXPECT_EQ(data.name, "MY LEVEL-2");
    EXPECT_EQ(data.category, "Local");
    EXPECT_TRUE(LevelFiles::Exists("MY LEVEL-2"));
}
} // namespace
