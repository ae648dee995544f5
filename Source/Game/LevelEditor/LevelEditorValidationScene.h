#pragma once
// "VALIDATE LEVEL" over the editor: a checkbox row per game mode, with a
// mark for whether the level's tiles meet the mode's requirements and, for
// the focused row, the requirements themselves. Accepting a row ticks or
// unticks the mode in the level at once; a mode can be ticked only while its
// requirements are met, and then plays no sound.

#include "Engine/Source/Core/Scene.h"
#include "Engine/Source/Input/MappedInput.h"
#include "Game/UI/MenuSkeleton.h"
#include "Game/UI/UISelectableGroup.h"

#include <memory>
#include <vector>

class UIPrompt;
class UIVirtualCursor;

namespace LevelEditor
{
class Data;
}

class LevelEditorValidationScene : public Scene<LevelEditorValidationScene>
{
  public:
    LevelEditorValidationScene();
    ~LevelEditorValidationScene() override;

    void Update(float dt) override;
    void HandleInput(const Input::MappedInput& input);

    const UISelectableGroup& GetRows() const { return modeRows; }
    const std::vector<X::Entity>& GetIcons() const { return modeIcons; }
    X::Entity GetIndicatorText() const { return indicatorText; }
    X::Entity GetIndicatorIcon() const { return indicatorIcon; }
    X::Entity GetRequirementsText() const { return requirementsText; }
    bool IsEntering() const { return skeleton.IsEntering(); }
    bool IsLeaving() const { return skeleton.IsLeaving(); }

  private:
    void BuildModeRow(X::Space& space, X::Entity entity, int index);
    void ShowRequirements(X::Space& space, X::Entity entity);
    void ToggleMode(X::Space& space, X::Entity entity);

    std::shared_ptr<LevelEditor::Data> levelData;
    X::Entity contextRoot;
    X::Entity indicatorText;
    X::Entity indicatorIcon;
    X::Entity requirementsText;
    X::Entity rowsRoot;
    UISelectableGroup modeRows{world};
    std::vector<X::Entity> modeIcons;
    std::vector<X::Entity> modeNames;
    std::shared_ptr<UIVirtualCursor> cursor;
    MenuSkeleton<LevelEditorValidationScene> skeleton;
    std::shared_ptr<UIPrompt> prompt;
};
