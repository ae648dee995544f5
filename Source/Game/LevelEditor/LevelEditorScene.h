#pragma once
// The level editor: a player paints an arena on the level's grid with a
// cursor steered by mouse or stick, and every change goes straight into the
// engine's one level. Four panels slide in from the edges when wanted (tools
// on the left, operations on the right, tile types at the top, a controls
// card at the bottom), each a focus context under the grid's root context.
// Everything hangs under the camera entity, so the panels stay on screen
// while the camera scrolls over the grid.
//
// The editor opens its five dialogs over itself and stays on the stack under
// them: its exit slide ends in `leaveAction` (the push), after which both
// slides are re-armed, and its input is ignored until the return's enter
// slide has ended (its listener still hears every device meanwhile).

#include "Engine/Source/Core/Scene.h"
#include "Engine/Source/Input/MappedInput.h"
#include "Game/LevelEditor/BrushStroke.h"
#include "Game/LevelEditor/EditorInput.h"
#include "Game/LevelEditor/EditorPanels.h"
#include "Game/LevelEditor/EditorPopups.h"
#include "Game/LevelEditor/Grid.h"
#include "Game/LevelEditor/TileWindow.h"
#include "Game/UI/MenuSkeleton.h"
#include "Game/UI/UISelectableGroup.h"

#include <functional>
#include <glm/vec2.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

class UIModal;
class UIVirtualCursor;

namespace LevelEditor
{
class CameraController;
class Data;
} // namespace LevelEditor

struct EditorListEntry
{
    std::string label;
    std::string buttonName;
    std::function<void(X::Space&, X::Entity)> action;
};

class LevelEditorScene : public Scene<LevelEditorScene>
{
  public:
    static constexpr float kCellSize = LevelEditor::Grid::kCellSize;
    static constexpr glm::vec2 kCameraStart{-80.0f, -10.0f};

    LevelEditorScene();
    ~LevelEditorScene() override;

    void Update(float dt) override;
    void HandleInput(const Input::MappedInput& input);

    bool ApplyBrushAtCursor();
    void ShowControls(bool show);
    void BeginExitToSaveAs();
    void OnSave();
    void OnSaveAs();
    void OnTestLevel();
    void SelectTile(int index);
    void SetTileListWindow(int count);
    void RebuildGridFromData();
    void FitCamera();

    // For tests and the pictures: the parts by their keys.
    X::Entity Context(const std::string& key) const { return contexts.at(key); }
    X::Entity Layout(const std::string& key) const { return layout.at(key); }
    const std::map<std::string, X::Entity>& ToolsPanel() const { return toolsPanel; }
    const std::map<std::string, X::Entity>& OpsPanel() const { return opsPanel; }
    const std::map<std::string, X::Entity>& TilesPanel() const { return tilesPanel; }
    const UISelectableGroup& OpsGroup() const { return opsGroup; }
    const UISelectableGroup& SaveGroup() const { return saveGroup; }
    const UISelectableGroup& ToolsGroup() const { return toolsGroup; }
    const UISelectableGroup& TilesGroup() const { return tilesGroup; }
    LevelEditor::Grid& GetGrid() { return grid; }
    LevelEditor::CameraController& GetCamera() { return *cameraController; }
    X::Entity GetCameraEntity() const { return cameraEntity; }
    X::Entity GetSpawnMarker() const { return spawnMarker; }
    UIVirtualCursor& GetCursor() { return *cursor; }
    UIModal& GetSaveModal() { return *saveModal; }
    UIModal& GetTestModal() { return *testModal; }
    const LevelEditor::PanelTimers& GetTimers() const { return timers; }
    int GetCurrentTile() const { return currentTile; }
    const LevelEditor::TileWindow& GetTileWindow() const { return tileWindow; }
    bool IsInputBlocked() const { return inputBlocked; }
    bool IsEntering() const { return skeleton.IsEntering(); }
    bool IsLeaving() const { return skeleton.IsLeaving(); }
    bool IsPainting() const { return stroke.IsPainting(); }
    bool IsSpawnPointSelected() const { return spawnPointSelected; }
    bool IsGridFocused() const;
    bool IsCardFocused() const;
    // The innermost open context: the root's own while the grid has the focus.
    X::Entity ActiveLeaf() const;

  private:
    void BuildLayout();
    void BuildToolsPanel();
    void BuildOpsPanel();
    void BuildTilesPanel();
    void BuildControlsBar();
    void AddListButton(X::Entity entity, X::Entity parent, X::Entity context, const EditorListEntry& entry,
                       glm::vec2 position, glm::vec2 size, float fontSize, glm::vec2 collider, float layer,
                       X::Entity closes);
    void AddTileListButton(X::Space& space, X::Entity entity, int index);
    void SwitchPanel(LevelEditor::Panel panel, bool open);
    void UpdatePanels(float dt);
    void ResolveFrameEntities();
    void ApplyPlaces();
    void ShowTileWindow();
    void StepTile(int delta);
    void Open(const std::string& contextKey);
    void Close(const std::string& contextKey);
    void SetShown(const std::vector<X::Entity>& entities, bool shown);
    // A leave to a dialog: the buttons hidden until the return ends.
    void LeaveTo(std::function<void()> push, std::vector<X::Entity> hidden, std::function<void()> onReturnStart);
    void ShowPopup(UIModal& modal, const LevelEditor::PopupDecision& decision);
    void RunPopupAction(UIModal& modal, LevelEditor::PopupAction action);
    void SaveOwnLevel(UIModal& modal);
    bool NavigateDirection(LevelEditor::Direction direction, bool fromStick);

    std::shared_ptr<LevelEditor::Data> levelData;
    std::map<std::string, X::Entity> contexts;
    std::map<std::string, X::Entity> layout;
    std::map<std::string, X::Entity> toolsPanel, opsPanel, tilesPanel, controlsPanel;
    // What every frame moves or asks about, looked up once after the build:
    // a look-up by a name of more than 15 letters makes a string on the heap.
    struct FrameEntities
    {
        X::Entity root, card;
        X::Entity toolsOut, toolsMin, opsOut, opsSave, opsMin, saveTab;
        X::Entity tilesTab, dpadUp, tileArrowLeft, tileArrowRight, tileList;
        X::Entity controls, controlsArrow;
    } frameEntities;
    UISelectableGroup toolsGroup{world}, opsGroup{world}, saveGroup{world}, tilesGroup{world};
    LevelEditor::Grid grid{world};
    X::Entity cameraEntity;
    X::Entity spawnMarker;
    std::shared_ptr<UIVirtualCursor> cursor;
    std::shared_ptr<UIModal> saveModal, testModal;
    std::vector<EditorListEntry> toolEntries, opsEntries, saveEntries;
    std::vector<uint32_t> tileTypeIds;
    LevelEditor::PanelTimers timers;
    LevelEditor::PanelPlaces places;
    float tileListTargetX = 0.0f;
    bool inputBlocked = false;
    int currentTile = 0;
    LevelEditor::TileWindow tileWindow;
    std::shared_ptr<LevelEditor::CameraController> cameraController;
    LevelEditor::BrushStroke stroke;
    bool spawnPointSelected = false;
    // The mouse buttons are read once a frame, whichever device's input
    // comes first: every device hears the one mouse.
    bool mouseReadThisFrame = false;
    glm::vec2 panAccumulator{0.0f, 0.0f};
    MenuSkeleton<LevelEditorScene> skeleton;
    std::function<void()> enterEndAction;
    std::function<void()> enterStartAction;
};
