#pragma once
// The name typed in the save-as dialog, arcade style: the last character is
// the current letter, which Up and Down step through a 38-character alphabet
// and Right commits; letter keys type it directly. The name ends in a blank
// current letter while there is room for another character, so one trailing
// blank is not part of the saved name (two blanks save as one).
//
// Then the typed name is checked and saved: an empty name is refused, one the
// level files cannot take (LevelNames) or a save folder that cannot be read
// is shown as an error, an existing level asks before it is overwritten.

#include "Game/LevelEditor/EditorPopups.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace LevelEditor
{
class Data;

class SaveAsName
{
  public:
    static constexpr std::string_view kAlphabet = " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-";
    static constexpr int32_t kMaxLength = 18; // current letter included
    static constexpr const char* kStartName = "MYLEVEL ";
    // Characters advance this far in the name field.
    static constexpr float kAdvance = 16.7f;

    SaveAsName() { Set(kStartName); }

    void Set(std::string text);
    void Next();
    void Previous();
    // Appends a blank current letter unless the current one is blank or the
    // name is full.
    void Commit();
    // Stops at one character.
    void Erase();
    void Type(char letter);

    const std::string& Get() const { return name; }
    int32_t GetLetterIndex() const { return letterIndex; }
    // The picker's next and previous letters.
    char UpLetter() const;
    char DownLetter() const;
    // The picker's x in the name field: on the last character.
    float PickerX() const;
    // Without one trailing blank.
    std::string Trimmed() const;

  private:
    void SetLast(int32_t index);

    std::string name = " ";
    int32_t letterIndex = 0;
};

enum class SaveAsStep
{
    Invalid,   // nothing left after trimming
    Overwrite, // a local level of that name exists
    Save,
    Error // the name cannot be a file name, or the folder could not be read
};

struct SaveAsCheck
{
    SaveAsStep step = SaveAsStep::Invalid;
    std::string reason; // for Error
};

inline constexpr const char* kInvalidNameMessage = "Input name is invalid!";
inline constexpr const char* kOverwriteMessage =
    "A level with this name already exists.\nIf you continue this level will be overwritten.\nAre you sure you want to "
    "continue?";

SaveAsCheck CheckSaveAsName(const std::string& trimmed);
// The dialog for a check that does not save at once; `opens` is false for Save.
PopupDecision SaveAsPopup(const SaveAsCheck& check);
// Saves as a local level; on success the level takes the name and the
// category "Local" and the result is empty, on failure it is the reason and
// the level's name and category stay.
std::string SaveAsLocal(Data& data, const std::string& trimmed);
} // namespace LevelEditor
