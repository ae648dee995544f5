#pragma once
// "SAVE AS" over the editor: the player types a name with the keyboard, or
// builds it letter by letter with the arrows like an arcade high-score entry,
// then SAVE stores the level as a local level under that name (asking before
// it overwrites one) and CANCEL leaves it unsaved. A save that fails shows
// the reason and the dialog stays, with the level's name and category as
// they were.

#include "Engine/Source/Core/ReversibleTimer.h"
#include "Engine/Source/Core/Scene.h"
#include "Engine/Source/Input/MappedInput.h"
#include "Game/LevelEditor/DialogButton.h"
#include "Game/LevelEditor/EditorPopups.h"
#include "Game/LevelEditor/SaveAsName.h"
#include "Game/UI/MenuSkeleton.h"
#include "Game/UI/UISelectableGroup.h"

#include <memory>
#include <string>
#include <vector>

class UIModal;
class UIVirtualCursor;

namespace LevelEditor
{
class Data;
}

class LevelEditorSaveAsScene : public Scene<LevelEditorSaveAsScene>
{
  public:
    LevelEditorSaveAsScene();
    ~LevelEditorSaveAsScene() override;

    void Update(float dt) override;
    void HandleInput(const Input::MappedInput& input);

    void SetName(const std::string& text);
    void NextLetter();
    void PreviousLetter();
    void CommitLetter();
    void EraseLetter();
    void TypeLetter(char letter);
    void ValidateName();
    void SaveLevel();

    const LevelEditor::SaveAsName& GetName() const { return name; }
    bool IsTyping() const { return typing; }
    bool IsEntering() const { return skeleton.IsEntering(); }
    bool IsLeaving() const { return skeleton.IsLeaving(); }
    UIModal& GetDialog() { return *dialog; }
    X::Entity GetNameField() const { return nameField; }
    X::Entity GetUpLetter() const { return upLetter; }
    X::Entity GetDownLetter() const { return downLetter; }
    X::Entity GetArrowRoot() const { return arrowRoot; }
    const UISelectableGroup& GetButtons() const { return buttonGroup; }

  private:
    void ShowPicker(bool shown);
    void ShowDialog(const LevelEditor::PopupDecision& decision);

    std::shared_ptr<LevelEditor::Data> levelData;
    X::Entity contextRoot;
    X::Entity mainContext;
    X::Entity typingContext;
    X::Entity arrowRoot;
    X::Entity arrowUp, arrowDown;
    X::Entity upLetter, downLetter;
    X::Entity upLetterBox, downLetterBox;
    X::Entity textCursor;
    X::Entity nameField;
    X::Entity inputFrame;
    UISelectableGroup buttonGroup{world};
    std::vector<DialogButton> buttons;
    std::shared_ptr<UIVirtualCursor> cursor;
    std::shared_ptr<UIModal> dialog;
    MenuSkeleton<LevelEditorSaveAsScene> skeleton;
    LevelEditor::SaveAsName name;
    bool typing = false;
    ReversibleTimer blinkTimer{0.0f, 1.0f, false};
};
