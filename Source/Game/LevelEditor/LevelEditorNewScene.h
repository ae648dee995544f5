#pragma once
// "NEW CONFIRMATION" over the editor: CONTINUE starts a new level (an empty
// layer with the default frame), CANCEL keeps the one being edited. The focus
// starts on CANCEL, so an Accept at once changes nothing. Either way the
// dialog closes and the editor refills its grid from the level.

#include "Engine/Source/Core/Scene.h"
#include "Engine/Source/Input/MappedInput.h"
#include "Game/LevelEditor/DialogButton.h"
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

class LevelEditorNewScene : public Scene<LevelEditorNewScene>
{
  public:
    LevelEditorNewScene();
    ~LevelEditorNewScene() override;

    void Update(float dt) override;
    void HandleInput(const Input::MappedInput& input);

    const UISelectableGroup& GetButtons() const { return buttonGroup; }
    X::Entity GetContextRoot() const { return contextRoot; }
    bool IsEntering() const { return skeleton.IsEntering(); }
    bool IsLeaving() const { return skeleton.IsLeaving(); }

  private:
    void BuildButton(X::Space& space, X::Entity entity, int index);

    std::shared_ptr<LevelEditor::Data> levelData;
    X::Entity contextRoot;
    X::Entity buttonRoot;
    UISelectableGroup buttonGroup{world};
    std::vector<DialogButton> buttons;
    std::shared_ptr<UIVirtualCursor> cursor;
    MenuSkeleton<LevelEditorNewScene> skeleton;
    std::shared_ptr<UIPrompt> prompt;
};
