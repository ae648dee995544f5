#pragma once
// "LOAD LEVEL" over the editor: the levels of two categories, "Official"
// (shipped with the game) and "Local" (the player's own), six rows at a time.
// Left and Right change the category, the list scrolls as the focus moves
// past its window, and accepting a level loads it into the engine's level;
// the dialog closes and the editor refills its grid. A level that cannot be
// loaded shows its error code and message, and the level stays as it was.

#include "Engine/Source/Core/Scene.h"
#include "Engine/Source/Input/MappedInput.h"
#include "Game/LevelEditor/LevelList.h"
#include "Game/UI/MenuSkeleton.h"
#include "Game/UI/UISelectableGroup.h"

#include <memory>
#include <string>
#include <vector>

class UIModal;
class UIPrompt;
class UIVirtualCursor;

namespace LevelEditor
{
class Data;
}

class LevelEditorLoadScene : public Scene<LevelEditorLoadScene>
{
  public:
    LevelEditorLoadScene();
    ~LevelEditorLoadScene() override;

    void Update(float dt) override;
    void HandleInput(const Input::MappedInput& input);

    void SelectCategory(int index);
    void ScrollList(int delta);
    // Rows 0 to 5 of the current category, its root back at the top.
    void ResetListWindow();
    void OnLevelAccepted();

    int GetCurrentCategory() const { return currentCategory; }
    const std::vector<std::string>& GetLevelNames(int category) const { return levelNames[category]; }
    const UISelectableGroup& GetGroup(int category) const { return categoryGroups[category]; }
    X::Entity GetButtonRoot(int category) const { return buttonRoots[category]; }
    X::Entity GetCategorySelector() const { return categorySelector; }
    X::Entity GetArrowUp() const { return arrowUp; }
    X::Entity GetArrowDown() const { return arrowDown; }
    const LevelEditor::LevelListWindow& GetWindow() const { return window; }
    const std::string& GetSelectedLevel() const { return selectedLevel; }
    UIModal& GetErrorModal() { return *errorModal; }
    bool IsEntering() const { return skeleton.IsEntering(); }
    bool IsLeaving() const { return skeleton.IsLeaving(); }

  private:
    void AddLevelButton(int category, int row, const std::string& name);
    int Wrap(int category) const;
    void ShowWindow();

    std::shared_ptr<LevelEditor::Data> levelData;
    X::Entity contextRoot;
    X::Entity categorySelector;
    X::Entity arrowLeft, arrowRight, arrowUp, arrowDown;
    std::vector<std::string> categories;
    std::vector<std::vector<std::string>> levelNames;
    std::vector<X::Entity> buttonRoots;
    std::vector<X::Entity> categoryContexts;
    std::vector<UISelectableGroup> categoryGroups;
    int currentCategory = 0;
    std::string selectedLevel;
    LevelEditor::LevelListWindow window;
    std::shared_ptr<UIVirtualCursor> cursor;
    MenuSkeleton<LevelEditorLoadScene> skeleton;
    std::shared_ptr<UIPrompt> prompt;
    std::shared_ptr<UIModal> errorModal;
};
