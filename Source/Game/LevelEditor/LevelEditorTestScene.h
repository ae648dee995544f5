#pragma once
// "SELECT GAMEMODE" over the editor: one button per game mode the level
// supports, in game-mode order. Accepting one starts a test play of the
// edited level in that mode once the exit slide has covered the screen (the
// new mode then clears the stack); BACK without a choice closes the dialog.
// A choice stays made: BACK during the slide still starts the test.

#include "Engine/Source/Core/Scene.h"
#include "Engine/Source/Input/MappedInput.h"
#include "Game/UI/MenuSkeleton.h"
#include "Game/UI/UISelectableGroup.h"

#include <memory>
#include <string>
#include <vector>

class UIPrompt;
class UIVirtualCursor;

namespace LevelEditor
{
class Data;
}

struct TestModeEntry
{
    std::string label;
    std::string modeName;
    int mode = 0;
};

class LevelEditorTestScene : public Scene<LevelEditorTestScene>
{
  public:
    LevelEditorTestScene();
    ~LevelEditorTestScene() override;

    void Update(float dt) override;
    void HandleInput(const Input::MappedInput& input);

    const std::vector<TestModeEntry>& GetEntries() const { return modeEntries; }
    const UISelectableGroup& GetButtons() const { return modeRows; }
    X::Entity GetHelpText() const { return helpText; }
    bool IsEntering() const { return skeleton.IsEntering(); }
    bool IsLeaving() const { return skeleton.IsLeaving(); }

  private:
    void BuildModeButton(X::Space& space, X::Entity entity, int index);

    std::shared_ptr<LevelEditor::Data> levelData;
    X::Entity contextRoot;
    X::Entity buttonRoot;
    X::Entity helpText;
    UISelectableGroup modeRows{world};
    std::vector<TestModeEntry> modeEntries;
    std::shared_ptr<UIVirtualCursor> cursor;
    MenuSkeleton<LevelEditorTestScene> skeleton;
    std::shared_ptr<UIPrompt> prompt;
};
