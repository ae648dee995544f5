#pragma once
// What the editor does when SAVE, SAVE AS or TEST LEVEL is chosen, decided
// from the level's name, category and validity (a non-empty game-mode set
// after the allowed modes are updated), and how a failed save is reported.
// The scene turns a decision into its modal's title, message and buttons.
//
// A save can fail (an unsafe name, a folder that cannot be made or written);
// Data::Save then throws. The failure is shown in an "ERROR" modal with the
// reason and OK, and nothing that depends on the save (the panel closing, the
// save-as leaving, the name and category changing) happens.

#include <string>
#include <vector>

namespace LevelEditor
{
class Data;

enum class EditorOperation
{
    Save,
    SaveAs,
    Test
};

enum class PopupAction
{
    Release,           // give the focus back to the panel below
    SaveAndClosePanel, // save under the level's own name, close the operations panel
    ExitToSaveAs,
    ExitToSaveAsAndClosePanel,
    StartTest,    // submit the level for a test play and leave to the test scene
    SaveTypedName // save-as: save under the typed name and leave
};

struct PopupButton
{
    std::string label;
    PopupAction action;
};

struct PopupDecision
{
    // False: no pop-up, run `direct` at once.
    bool opens = false;
    PopupAction direct = PopupAction::Release;
    std::string title;
    std::string message;
    std::vector<PopupButton> buttons;
};

inline constexpr const char* kWarningTitle = "WARNING";
inline constexpr const char* kErrorTitle = "ERROR";
inline constexpr const char* kNotNamedMessage =
    "This level has not been named yet.\nUse \"SAVE AS\" to give it a name.";
inline constexpr const char* kOtherCategoryMessage =
    "Cannot overwrite levels from this category.\nTry using \"SAVE AS\" to save your\nown version of this level.";
inline constexpr const char* kInvalidSaveMessage =
    "This level is in an invalid state. You can\nsave now and load later, but it will not be\nplayable until it has "
    "been validated.";
inline constexpr const char* kInvalidTestMessage =
    "This level is in an invalid state. You can not\ntest this level until you have validated it.";

PopupDecision DecidePopup(EditorOperation operation, const std::string& name, const std::string& category, bool valid);

// The "ERROR" modal for a failed save: the reason and one OK that releases.
PopupDecision SaveFailure(const std::string& reason);

// The longest line a pop-up's message shows inside its window (the fixed
// messages above stay within it).
inline constexpr size_t kPopupLineLength = 56;

// The message broken into lines of at most kPopupLineLength characters, so
// that a long reason (a file path, say) stays inside the window: a line is
// broken at its last blank that fits, else after its last '/' that fits, else
// at the limit. Lines that fit are kept as they are.
std::string FitToPopup(const std::string& message);

// Saves; the reason when Data::Save throws (or, against its contract,
// returns false), empty on success.
std::string TrySave(Data& data, const std::string& name, const std::string& category);
} // namespace LevelEditor
