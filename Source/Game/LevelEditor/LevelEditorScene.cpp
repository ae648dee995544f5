/*
 * Runs the level editor: a grid edited with a cursor, with sliding panels for tools, operations
 * and tiles around it. A panel is open while its UI context is active; the context's callbacks
 * call SwitchPanel, which sets timers, and each frame Update turns those timers into positions
 * through UpdatePanels and ApplyPlaces. HandleInput offers input to the contexts first and gives
 * what they leave to the grid stroke, which edits the shared level data. Other scenes are reached
 * through LeaveTo, which stores what to do on return, and Update carries that out as the editor
 * enters again. The constructor's order matters, because later steps look up entities made by
 * earlier ones.
 */
#include "Game/LevelEditor/LevelEditorScene.h"

#include "Engine/Source/AudioInterface/Audio.h"
#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/Input/InputManager.h"
#include "Game/LevelEditor/CameraController.h"
#include "Game/LevelEditor/EditorGridCells.h"
#include "Game/LevelEditor/EditorInput.h"
#include "Game/LevelEditor/EditorSceneKit.h"
#include "Game/LevelEditor/FirstVisit.h"
#include "Game/LevelEditor/GridFill.h"
#include "Game/LevelEditor/LevelEditorContent.h"
#include "Game/LevelEditor/LevelEditorLoadScene.h"
#include "Game/LevelEditor/LevelEditorNewScene.h"
#include "Game/LevelEditor/LevelEditorSaveAsScene.h"
#include "Game/LevelEditor/LevelEditorSceneNames.h"
#include "Game/LevelEditor/LevelEditorTestScene.h"
#include "Game/LevelEditor/LevelEditorValidationScene.h"
#include "Game/LevelEditor/TileChoice.h"
#include "Game/Levels/LevelData.h"
#include "Game/Levels/PresetRegistry.h"
#include "Game/Rendering/CCamera.h"
#include "Game/Rendering/CRender.h"
#include "Game/Rendering/CTextBox.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/UI/CUICollider.h"
#include "Game/UI/CUIContext.h"
#include "Game/UI/CUISelectable.h"
#include "Game/UI/UIFonts.h"
#include "Game/UI/UIHelpers.h"
#include "Game/UI/UIModal.h"
#include "Game/UI/UIVirtualCursor.h"

#include <cmath>
#include <numbers>
#include <utility>

using LevelEditor::Panel;
using LevelEditor::PanelTimer;

namespace
{
constexpr float kPi = std::numbers::pi_v<float>;
constexpr glm::vec4 kTabBlue = EditorKit::kFocusBlue;
constexpr uint32_t kLeftButton = 1;
constexpr uint32_t kRightButton = 4;
// The labels' sizes keep the longest label of each list inside its button.
constexpr float kToolsTextSize = 12.0f;
constexpr float kOpsTextSize = 11.0f;
constexpr float kSaveTextSize = 12.0f;
// The icons are one cell of their two-state sheets, the resting one.
constexpr glm::vec2 kIconSize{32.0f, 32.0f};

// A node of the UI tree. The key finds its entity in the layout map, and the position is relative
// to the parent.
struct LayoutNode
{
    const char* key;
    const char* parent; // null: the camera
    glm::vec2 position;
    const char* name;
};

// Parents must stand before their children, because BuildLayout looks the parent up as it goes and
// at() throws on a missing key. Offsets add up: eUITools_List starts at x 320 - 320 - 142.5 + 60 =
// -82.5 and y 180 + 20 = 200 from the camera, until the panel slides.
constexpr LayoutNode kLayout[] = {
    {"eUI", nullptr, {320.0f, 180.0f}, "UIRoot"},
    {"eUITools", "eUI", {-320.0f, 0.0f}, "UITools"},
    {"eUITools_Out", "eUITools", {-142.5f, 0.0f}, "UITools_Out"},
    {"eUITools_List", "eUITools_Out", {60.0f, 20.0f}, "UITools_List"},
    {"eUITools_Min", "eUITools", {-70.0f, 0.0f}, "UITools_Min"},
    {"eUIOps", "eUI", {320.0f, 0.0f}, "UIOps"},
    {"eUIOps_Out", "eUIOps", {210.0f, 0.0f}, "UIOps_Out"},
    {"eUIOps_List", "eUIOps_Out", {-100.0f, 80.0f}, "UIOps_List"},
    {"eUIOps_Save", "eUIOps_Out", {-80.0f, 65.0f}, "UIOps_Save"},
    {"eUIOps_SaveList", "eUIOps_Save", {-65.0f, 0.0f}, "UIOps_SaveList"},
    {"eUIOps_Min", "eUIOps", {70.0f, 0.0f}, "UIOps_Min"},
    {"eUITiles", "eUI", {0.0f, 180.0f}, "UITiles"},
    {"eUITiles_List", "eUITiles", {0.0f, -25.0f}, "UITiles_List"},
    {"eUIBottom", "eUI", {0.0f, -180.0f}, "UIBottom"},
    {"eUIBottom_Controls", "eUIBottom", {0.0f, 0.0f}, "UIBottom_Controls"},
};

CUIContext& ContextOf(X::Space& space, X::Entity entity)
{
    return space.GetComponent<CUIContext>(entity);
}

void SetX(X::Space& space, X::Entity entity, float x)
{
    space.GetComponent<CTransform>(entity).SetX(x);
}

void SetY(X::Space& space, X::Entity entity, float y)
{
    space.GetComponent<CTransform>(entity).SetY(y);
}
} // namespace

LevelEditorScene::LevelEditorScene()
    : levelData(Engine::Get()->levelData), skeleton(this, world, "LevelEditorContext")
{
    X::Space& s = world;
    const EditorKit::Package package = UI::GetPackage(LevelEditorContent::kEditorPackage);

    // The camera comes first because the layout, the background and the cursor hang from it and so
    // stay put on screen while the view pans.
    cameraEntity = UI::CreateGroup(s, X::NullEntity, "Camera", {0.0f, 0.0f});
    s.AddComponent<CCamera>(cameraEntity);
    EditorKit::MakeBackground(s, cameraEntity, package, -1.0f, {0.5f, 0.5f, 0.5f, 1.0f});

    // The save list is nested in the operations context and the other panels sit directly under
    // the root. When none of them is active the root itself is the active leaf, which is how
    // IsGridFocused knows the grid has the focus.
    contexts["eUI_Root"] = EditorKit::MakeContext(s, X::NullEntity, "UIContext_Root");
    contexts["eUITools_Out"] = EditorKit::MakeContext(s, contexts["eUI_Root"], "UIContext_Tools_Out");
    contexts["eUIOps_Out"] = EditorKit::MakeContext(s, contexts["eUI_Root"], "UIContext_Ops_Out");
    contexts["eUIOps_Save"] = EditorKit::MakeContext(s, contexts["eUIOps_Out"], "UIContext_Ops_Save");
    contexts["eUITiles"] = EditorKit::MakeContext(s, contexts["eUI_Root"], "UIContext_Tiles");
    contexts["eUIBottom_Controls"] = EditorKit::MakeContext(s, contexts["eUI_Root"], "UIContext_Bottom_Controls");

    BuildLayout();
    // The transitions follow the camera too, so they cover the view wherever it has been panned.
    skeleton.enterTransition.SetParent(cameraEntity);
    skeleton.exitTransition.SetParent(cameraEntity);

    BuildToolsPanel();
    BuildOpsPanel();
    BuildTilesPanel();
    BuildControlsBar();
    // Must wait for the four panels: the maps are read with operator[], which would quietly insert
    // a default entity for a key not yet filled.
    ResolveFrameEntities();
    LevelEditor::BuildEditorGrid(s, grid, levelData->width, levelData->height);

    // Each modal hangs under the context of the panel it interrupts, and RunPopupAction hands the
    // focus back to that same panel.
    saveModal = UIModal::Create(s, contexts["eUIOps_Save"], layout["eUI"], 2, 0.05f);
    saveModal->SetVisible(false);
    testModal = UIModal::Create(s, contexts["eUIOps_Out"], layout["eUI"], 2, 0.05f);
    testModal->SetVisible(false);

    cursor = UIVirtualCursor::Create(s, {100.0f, 100.0f}, cameraEntity);
    cursor->SetDepth(0.1f);
    cursor->SetMouseEnabled(true);
    cursor->SetStickEnabled(true);

    // A child of the cursor, so it follows it without any code of its own. It starts with alpha 0,
    // and ApplyPlaces drives the alpha while a spawn point tile is chosen.
    spawnMarker = s.CreateEntity();
    EditorKit::MakeSprite(s, spawnMarker, cursor->GetRoot(), "Ronin", package, "RoninFill",
                          glm::vec2(41.0f, 51.0f) * 0.75f, {0.0f, 0.0f}, 0.11f);
    UI::SetVisible(s, spawnMarker, false);
    s.GetComponent<CUniformsForward>(spawnMarker).colour = {0.0f, 0.765f, 1.0f, 0.0f};

    // The controller needs the cursor's root, so it comes after the cursor, and FitCamera needs
    // the controller.
    cameraController = std::make_shared<LevelEditor::CameraController>(s, cameraEntity, cursor->GetRoot());
    FitCamera();
    cameraController->SetPosition(kCameraStart);

    // Starts on the second tile when there is one. With an empty list the index 0 fails
    // SelectTile's range check and nothing is chosen.
    SelectTile(1 < static_cast<int>(tileTypeIds.size()) ? 1 : 0);
    // Puts the strip at its target at once; otherwise Update would slide it there from its layout
    // position in the first frames.
    if (!layout.empty())
        SetX(s, layout["eUITiles_List"], tileListTargetX);
    SetTileListWindow(5);

    levelData->tool = LevelEditor::kPlaceMode;
    // The grid built above has the level's size; this fills its cells from the level and fits the
    // camera again.
    RebuildGridFromData();
    // Cleared only now, since BuildControlsBar has already used the flag to decide whether to open
    // the controls card.
    LevelEditor::ClearFirstVisit();
    Audio::StartMenuMusic();
}

LevelEditorScene::~LevelEditorScene() = default;

void LevelEditorScene::BuildLayout()
{
    for (const LayoutNode& node : kLayout)
    {
        // A null parent stands for the camera, which is not in the layout map.
        const X::Entity parent = node.parent == nullptr ? cameraEntity : layout.at(node.parent);
        layout[node.key] = UI::CreateGroup(world, parent, node.name, node.position);
    }
}

// ---- Panels ----------------------------------------------------------------

void LevelEditorScene::AddListButton(X::Entity entity, X::Entity parent, X::Entity context,
                                     const EditorListEntry& entry, glm::vec2 position, glm::vec2 size, float fontSize,
                                     glm::vec2 collider, float layer, X::Entity closes)
{
    X::Space& s = world;
    // The look is shared by the tools, operations and save lists; the caller sets the sizes and
    // the layer.
    EditorKit::ButtonLook look{size, layer, FontOperationalAmplifier().GetAssetName(), fontSize, collider, false};
    EditorKit::MakeButton(s, entity, parent, context, entry.buttonName, UI::GetPackage(LevelEditorContent::kEditorPackage),
                          "Button", position, entry.label, look, entry.action);
    // Moving sideways off a list button closes the context given in closes. The context is looked
    // up when the callback runs, so no component reference is kept.
    const auto close = [this, closes](X::Space& space, X::Entity) { ContextOf(space, closes).Deactivate(); };
    CUISelectable& selectable = s.GetComponent<CUISelectable>(entity);
    selectable.SetOnEdgeLeft(close);
    selectable.SetOnEdgeRight(close);
}

void LevelEditorScene::Open(const std::string& contextKey)
{
    ContextOf(world, contexts.at(contextKey)).Activate();
}

void LevelEditorScene::Close(const std::string& contextKey)
{
    ContextOf(world, contexts.at(contextKey)).Deactivate();
}

void LevelEditorScene::SetShown(const std::vector<X::Entity>& entities, bool shown)
{
    for (const X::Entity entity : entities)
        UI::SetVisible(world, entity, shown);
}

// Called from the context callbacks, so that closing a panel by any route, be it an edge, Back or
// a button, ends up here. To open or close a panel from code, use Open or Close; calling this
// directly would move the panel without moving the focus.
void LevelEditorScene::SwitchPanel(Panel panel, bool open)
{
    const LevelEditor::PanelSwitch change = LevelEditor::SwitchPanel(panel, open);
    LevelEditor::Apply(timers, change);
    X::Space& s = world;
    // Switches the colliders of a whole group, so a list that is off screen does not react to the
    // cursor.
    const auto colliders = [&](const UISelectableGroup& group, bool enabled)
    {
        for (const X::Entity member : group.GetMembers())
            UI::SetColliderEnabled(s, member, enabled);
    };
    switch (panel)
    {
    // The icon and the list have separate collider flags, because the icon is the way in while the
    // list is closed.
    case Panel::Tools:
        colliders(toolsGroup, change.listCollidersEnabled);
        UI::SetColliderEnabled(s, toolsPanel.at("eIcon"), change.iconColliderEnabled);
        break;
    case Panel::Ops:
        colliders(opsGroup, change.listCollidersEnabled);
        UI::SetColliderEnabled(s, opsPanel.at("eIcon"), change.iconColliderEnabled);
        break;
    // The save list has no icon: it opens from the SAVE LEVEL button.
    case Panel::OpsSave:
        colliders(saveGroup, change.listCollidersEnabled);
        break;
    case Panel::Tiles:
        UI::SetVisible(s, tilesPanel.at("eName"), change.showTileTexts);
        UI::SetVisible(s, tilesPanel.at("eDescription"), change.showTileTexts);
        // The number of swatches on show depends on whether the panel is open.
        SetTileListWindow(change.tileWindow);
        // The strip below the tiles is live along with the arrows, since selecting it is what
        // closes the panel.
        UI::SetColliderEnabled(s, tilesPanel.at("eDpadUp"), change.listCollidersEnabled);
        for (const char* arrow : {"eTileArrow_Left", "eTileArrow_Right"})
        {
            UI::SetVisible(s, tilesPanel.at(arrow), open);
            UI::SetColliderEnabled(s, tilesPanel.at(arrow), change.listCollidersEnabled);
        }
        break;
    // The card has no colliders to switch; its timer alone moves it.
    case Panel::Controls:
        break;
    }
}

void LevelEditorScene::BuildToolsPanel()
{
    X::Space& s = world;
    const EditorKit::Package package = UI::GetPackage(LevelEditorContent::kEditorPackage);
    // Makes the callback for one tool. The tool is captured by value, because the callback
    // outlives this call; it also closes the panel, so the next input goes to the grid.
    const auto setTool = [this](unsigned tool)
    {
        return [this, tool](X::Space&, X::Entity)
        {
            UI::PlaySound(UI::kSoundAccepted);
            levelData->tool = tool;
            Close("eUITools_Out");
        };
    };
    // Filled before the entities are made, since its size decides how many there are and its index
    // picks each button's entry.
    toolEntries = {{"ADD", "Button_Add", setTool(LevelEditor::kPlaceMode)},
                   {"REMOVE", "Button_Remove", setTool(LevelEditor::kRemoveMode)}};

    toolsPanel["eIcon"] = s.CreateEntity();
    toolsPanel["eTab"] = s.CreateEntity();
    for (size_t i = 0; i < toolEntries.size(); ++i)
        toolsGroup.Add(s.CreateEntity());

    const X::Entity icon = toolsPanel["eIcon"];
    EditorKit::MakeSprite(s, icon, layout["eUITools_Min"], "UITools_Icon", package, "IconTools", kIconSize,
                          {20.0f, 0.0f}, 0.0f);
    // Half the texture's height is one cell of the two-state sheet.
    s.GetComponent<CUniformsForward>(icon).uvScale.y = 0.5f;
    s.AddComponent<CUICollider>(icon, s, icon, glm::vec2(10.0f, 20.0f));
    // Opening hangs on selection and not on Accept, so reaching the icon is enough.
    s.AddComponent<CUISelectable>(icon, s, icon, contexts["eUI_Root"])
        .SetOnSelect([this](X::Space&, X::Entity) { Open("eUITools_Out"); });

    const X::Entity tab = toolsPanel["eTab"];
    EditorKit::MakeSprite(s, tab, layout["eUITools_Out"], "UITools_Tab", package, "Tab", {100.0f, 140.0f},
                          {60.0f, 0.0f}, -0.1f);
    s.GetComponent<CTransform>(tab).SetRotation(kPi / 2.0f);
    s.GetComponent<CUniformsForward>(tab).colour = kTabBlue;

    // Rows are 40 apart going down: ADD at 0 and REMOVE at -40.
    toolsGroup.ForEach(
        [this](X::Space&, X::Entity entity, int index)
        {
            AddListButton(entity, layout["eUITools_List"], contexts["eUITools_Out"], toolEntries[index],
                          {0.0f, -40.0f * static_cast<float>(index)}, {100.0f, 30.0f}, kToolsTextSize, {40.0f, 2.0f}, 0.0f,
                          contexts["eUITools_Out"]);
        });
    toolsGroup.LinkNeighbours(false, true);
    s.GetComponent<CUISelectable>(toolsGroup.GetMembers().front()).SetAsDefault();

    CUIContext& context = ContextOf(s, contexts["eUITools_Out"]);
    // The panel's state follows the focus through these two callbacks; without them the context
    // would open with the list still off screen.
    context.SetOnActivated([this](X::Space&, X::Entity) { SwitchPanel(Panel::Tools, true); });
    context.SetOnDeactivated([this](X::Space&, X::Entity) { SwitchPanel(Panel::Tools, false); });
}

void LevelEditorScene::BuildOpsPanel()
{
    X::Space& s = world;
    const EditorKit::Package package = UI::GetPackage(LevelEditorContent::kEditorPackage);
    // Returns the members when a button is pressed. The group is still empty while these entries
    // are written, so a list taken now would hide nothing.
    const auto opButtons = [this] { return opsGroup.GetMembers(); };
    // Runs when the editor starts to enter again after NEW LEVEL or LOAD LEVEL. Those scenes may
    // have replaced the level, so the grid is filled again from the data and the tool goes back to
    // placing.
    const auto closeOpsThenRefill = [this]
    {
        Close("eUIOps_Out");
        levelData->tool = LevelEditor::kPlaceMode;
        RebuildGridFromData();
    };
    opsEntries = {
        {"SAVE LEVEL", "Button_SaveLevel", [this](X::Space&, X::Entity) { Open("eUIOps_Save"); }},
        {"VALIDATE LEVEL", "Button_ValidateLevel",
         [this, opButtons](X::Space&, X::Entity)
         {
             UI::PlaySound(UI::kSoundAccepted);
             // No return action: the panel stays open and the grid is not refilled when the editor
             // comes back.
             LeaveTo([this] { SceneManager::PushScene(&Engine::Get()->sceneManager,
                                                      SceneId::Of<LevelEditorValidationScene>()); },
                     opButtons(), nullptr);
         }},
        {"NEW LEVEL", "Button_NewLevel",
         [this, opButtons, closeOpsThenRefill](X::Space&, X::Entity)
         {
             UI::PlaySound(UI::kSoundAccepted);
             LeaveTo([] { SceneManager::PushScene(&Engine::Get()->sceneManager, SceneId::Of<LevelEditorNewScene>()); },
                     opButtons(), closeOpsThenRefill);
         }},
        {"LOAD LEVEL", "Button_LoadLevel",
         [this, opButtons, closeOpsThenRefill](X::Space&, X::Entity)
         {
             UI::PlaySound(UI::kSoundAccepted);
             LeaveTo([] { SceneManager::PushScene(&Engine::Get()->sceneManager, SceneId::Of<LevelEditorLoadScene>()); },
                     opButtons(), closeOpsThenRefill);
         }},
        {"TEST LEVEL", "Button_TestLevel", [this](X::Space&, X::Entity) { OnTestLevel(); }},
        {"SHOW CONTROLS", "Button_ShowControls",
         [this](X::Space&, X::Entity)
         {
             UI::PlaySound(UI::kSoundAccepted);
             ShowControls(true);
         }},
        {"EXIT", "Button_Exit",
         [this](X::Space&, X::Entity)
         {
             UI::PlaySound(UI::kSoundAccepted);
             // Leaves directly instead of through LeaveTo, because the scenes are replaced and
             // there is no return to prepare for.
             skeleton.Leave(
                 []
                 {
                     (void)SceneManager::ReplaceScenesByName(&Engine::Get()->sceneManager,
                                                             LevelEditorSceneNames::kMainMenu);
                 });
         }},
    };
    saveEntries = {{"SAVE", "Button_Save", [this](X::Space&, X::Entity) { OnSave(); }},
                   {"SAVE AS", "Button_SaveAs", [this](X::Space&, X::Entity) { OnSaveAs(); }}};

    opsPanel["eIcon"] = s.CreateEntity();
    opsPanel["eTab"] = s.CreateEntity();
    opsPanel["eTabSave"] = s.CreateEntity();
    // Entities are counted from the entries above, so a new entry needs no other change here,
    // though the gaps below go by index.
    for (size_t i = 0; i < opsEntries.size(); ++i)
        opsGroup.Add(s.CreateEntity());
    for (size_t i = 0; i < saveEntries.size(); ++i)
        saveGroup.Add(s.CreateEntity());

    const X::Entity icon = opsPanel["eIcon"];
    EditorKit::MakeSprite(s, icon, layout["eUIOps_Min"], "UIOps_Icon", package, "IconOps", kIconSize,
                          {-20.0f, 0.0f}, 0.0f);
    s.GetComponent<CUniformsForward>(icon).uvScale.y = 0.5f;
    s.AddComponent<CUICollider>(icon, s, icon, glm::vec2(10.0f, 20.0f));
    s.AddComponent<CUISelectable>(icon, s, icon, contexts["eUI_Root"])
        .SetOnSelect([this](X::Space&, X::Entity) { Open("eUIOps_Out"); });

    const X::Entity tab = opsPanel["eTab"];
    EditorKit::MakeSprite(s, tab, layout["eUIOps_Out"], "UIOps_Tab", package, "Tab", {285.0f, 210.0f},
                          {-105.0f, -35.0f}, -0.1f);
    s.GetComponent<CTransform>(tab).SetRotation(-kPi / 2.0f);
    s.GetComponent<CUniformsForward>(tab).colour = kTabBlue;

    const X::Entity tabSave = opsPanel["eTabSave"];
    EditorKit::MakeSprite(s, tabSave, layout["eUIOps_Save"], "UIOps_TabSave", package, "Tab", {90.0f, 130.0f},
                          {-65.0f, -18.0f}, -0.2f);
    s.GetComponent<CTransform>(tabSave).SetRotation(-kPi / 2.0f);
    // Starts fully transparent; ApplyPlaces sets the alpha as the save list slides.
    s.GetComponent<CUniformsForward>(tabSave).colour = {kTabBlue.r, kTabBlue.g, kTabBlue.b, 0.0f};

    // VALIDATE LEVEL and TEST LEVEL close a group: a wider gap after them.
    glm::vec2 counter{0.0f, 0.0f};
    // The counter is captured by reference and carries the height from one button to the next,
    // which works because ForEach visits them in index order.
    opsGroup.ForEach(
        [this, &counter](X::Space&, X::Entity entity, int index)
        {
            AddListButton(entity, layout["eUIOps_List"], contexts["eUIOps_Out"], opsEntries[index], counter,
                          {190.0f, 30.0f}, kOpsTextSize, {90.0f, 2.0f}, 0.0f, contexts["eUIOps_Out"]);
            // The seven buttons land at 0, -35, -80, -115, -150, -195 and -230. An entry added or
            // moved above shifts these indices, and the wider gaps with them.
            counter.y -= (index == 1 || index == 4) ? 45.0f : 35.0f;
        });
    saveGroup.ForEach(
        [this](X::Space& space, X::Entity entity, int index)
        {
            AddListButton(entity, layout["eUIOps_SaveList"], contexts["eUIOps_Save"], saveEntries[index],
                          {0.0f, -35.0f * static_cast<float>(index)}, {110.0f, 30.0f}, kSaveTextSize, {40.0f, 2.0f}, -0.11f,
                          contexts["eUIOps_Save"]);
            // Matches the transparent tab behind the buttons; both take the same alpha from
            // ApplyPlaces.
            EditorKit::SetAlpha(space, entity, 0.0f);
        });
    opsGroup.LinkNeighbours(false, true);
    saveGroup.LinkNeighbours(false, false);
    // Each list names its first button as the default, so opening it has somewhere to put the
    // focus.
    s.GetComponent<CUISelectable>(opsGroup.GetMembers().front()).SetAsDefault();
    s.GetComponent<CUISelectable>(saveGroup.GetMembers().front()).SetAsDefault();

    CUIContext& ops = ContextOf(s, contexts["eUIOps_Out"]);
    ops.SetOnActivated([this](X::Space&, X::Entity) { SwitchPanel(Panel::Ops, true); });
    ops.SetOnDeactivated([this](X::Space&, X::Entity) { SwitchPanel(Panel::Ops, false); });
    CUIContext& save = ContextOf(s, contexts["eUIOps_Save"]);
    save.SetOnActivated([this](X::Space&, X::Entity) { SwitchPanel(Panel::OpsSave, true); });
    save.SetOnDeactivated([this](X::Space&, X::Entity) { SwitchPanel(Panel::OpsSave, false); });
}

void LevelEditorScene::BuildTilesPanel()
{
    X::Space& s = world;
    const EditorKit::Package package = UI::GetPackage(LevelEditorContent::kEditorPackage);
    // The order of this list is the order on the strip. One index addresses a tile here, in
    // tilesGroup and in tileWindow, so the three must stay the same length.
    tileTypeIds = LevelEditor::EditorTileTypes();
    for (size_t i = 0; i < tileTypeIds.size(); ++i)
        tilesGroup.Add(s.CreateEntity());
    tilesGroup.ForEach([this](X::Space& space, X::Entity entity, int index) { AddTileListButton(space, entity, index); });
    tilesGroup.LinkNeighbours(true, false);

    const X::Entity tiles = layout["eUITiles"];
    // The outline does not move. It sits at x 0 at the strip's height, and choosing a tile slides
    // the strip until that swatch is inside it.
    const X::Entity highlight = s.CreateEntity();
    EditorKit::MakeSprite(s, highlight, tiles, "UITiles_Highlight", package, "SquareOutline", {35.0f, 35.0f},
                          {0.0f, -25.0f}, 0.01f);

    // An empty tile list gives an empty name, because front() must not be called on it.
    const std::string firstName =
        tileTypeIds.empty() ? std::string() : LevelEditor::ChooseTile(tileTypeIds.front()).name;
    tilesPanel["eName"] = EditorKit::MakeText(s, tiles, "UITiles_Name", firstName, {0.0f, -67.0f}, 16.0f,
                                              FontSourceCodePro().GetAssetName(), {1.0f, 1.0f}, UI::kTextLayer);
    // Hidden until SwitchPanel shows the texts for the open panel.
    UI::SetVisible(s, tilesPanel["eName"], false);
    tilesPanel["eDescription"] =
        EditorKit::MakeText(s, tiles, "UITiles_Description", "DESCRIPTION", {0.0f, -88.0f}, 8.0f,
                            FontSourceCodePro().GetAssetName(), {1.0f, 1.0f}, UI::kTextLayer);
    UI::SetVisible(s, tilesPanel["eDescription"], false);

    tilesPanel["eTab"] = s.CreateEntity();
    EditorKit::MakeSprite(s, tilesPanel["eTab"], tiles, "UITiles_Tab", package, "Tab", {300.0f, 100.0f},
                          {0.0f, -10.0f}, -0.1f);
    s.GetComponent<CUniformsForward>(tilesPanel["eTab"]).colour = kTabBlue;

    const X::Entity dpad = tilesPanel["eDpadUp"] = s.CreateEntity();
    EditorKit::MakeSprite(s, dpad, tiles, "UITiles_DpadUp", package, "DpadUp", {30.0f, 30.0f}, {0.0f, -60.0f},
                          -0.09f);
    // The collider is off until SwitchPanel opens the panel. The selectable belongs to the root
    // context, and choosing it leaves the tiles.
    s.AddComponent<CUICollider>(dpad, s, dpad, glm::vec2(200.0f, 5.0f)).SetEnabled(false);
    s.AddComponent<CUISelectable>(dpad, s, dpad, contexts["eUI_Root"])
        .SetOnSelect([this](X::Space&, X::Entity) { Close("eUITiles"); });

    const auto previous = [this](X::Space&, X::Entity) { StepTile(-1); };
    const auto next = [this](X::Space&, X::Entity) { StepTile(1); };
    // Stores each arrow under its key, which SwitchPanel and ResolveFrameEntities use to find it
    // again. Both arrows start hidden with their colliders off.
    const auto makeArrow = [&](const char* key, const char* name, float x, float rotation)
    {
        const X::Entity arrow = tilesPanel[key] = s.CreateEntity();
        EditorKit::MakeSprite(s, arrow, tiles, name, package, "TileArrow", {190.0f, 45.0f}, {x, -25.0f}, -0.09f);
        s.GetComponent<CTransform>(arrow).SetRotation(rotation);
        s.GetComponent<CUniformsForward>(arrow).colour = {1.0f, 1.0f, 1.0f, 0.5f};
        UI::SetVisible(s, arrow, false);
        s.AddComponent<CUICollider>(arrow, s, arrow, glm::vec2(80.0f, 20.0f)).SetEnabled(false);
        CUISelectable& selectable = s.AddComponent<CUISelectable>(arrow, s, arrow, contexts["eUITiles"]);
        // The arrow is half transparent at rest and solid while selected.
        selectable.SetOnSelect([](X::Space& space, X::Entity e) { EditorKit::SetAlpha(space, e, 1.0f); });
        selectable.SetOnDeselect([](X::Space& space, X::Entity e) { EditorKit::SetAlpha(space, e, 0.5f); });
        return arrow;
    };
    const X::Entity left = makeArrow("eTileArrow_Left", "UITiles_TileArrow_Left", -20.0f, 0.0f);
    CUISelectable& leftSelectable = s.GetComponent<CUISelectable>(left);
    leftSelectable.SetOnAccept(previous);
    // Whichever arrow has the focus, left steps back and right steps forward; Accept follows the
    // way the arrow points.
    leftSelectable.SetOnEdgeLeft(previous);
    leftSelectable.SetOnEdgeRight(next);
    // The same texture turned by half a turn, so it points the other way.
    const X::Entity right = makeArrow("eTileArrow_Right", "UITiles_TileArrow_Right", 20.0f, 3.14159f);
    CUISelectable& rightSelectable = s.GetComponent<CUISelectable>(right);
    rightSelectable.SetOnAccept(next);
    rightSelectable.SetOnEdgeRight(next);
    rightSelectable.SetOnEdgeLeft(previous);

    CUIContext& context = ContextOf(s, contexts["eUITiles"]);
    context.SetOnActivated([this](X::Space&, X::Entity) { SwitchPanel(Panel::Tiles, true); });
    context.SetOnDeactivated([this](X::Space&, X::Entity) { SwitchPanel(Panel::Tiles, false); });
}

void LevelEditorScene::AddTileListButton(X::Space& space, X::Entity entity, int index)
{
    const uint32_t type = tileTypeIds[index];
    // A type with no preset name or colour still gets a swatch, named just Tile_ and drawn white.
    const auto name = Tiles::PresetRegistry::presetNames.find(type);
    const auto colour = Tiles::PresetRegistry::presetColours.find(type);
    EditorKit::MakeSprite(space, entity, layout["eUITiles_List"],
                          "Tile_" + (name == Tiles::PresetRegistry::presetNames.end() ? std::string() : name->second),
                          UI::GetPackage(LevelEditorContent::kEditorPackage), "TilePlain", {25.0f, 25.0f},
                          {50.0f * static_cast<float>(index), 0.0f}, 0.0f);
    const glm::vec3 rgb = colour == Tiles::PresetRegistry::presetColours.end() ? glm::vec3(1.0f) : colour->second;
    space.GetComponent<CUniformsForward>(entity).colour = {rgb, 1.0f};
    // Off from the start: SelectTile turns on the collider of the chosen swatch alone.
    space.AddComponent<CUICollider>(entity, space, entity, glm::vec2(5.0f, 5.0f)).SetEnabled(false);
    CUISelectable& selectable = space.AddComponent<CUISelectable>(entity, space, entity, contexts["eUITiles"]);
    // Choosing a swatch is what changes the brush. StepTile counts on this, as it only selects the
    // neighbour and leaves the rest to this callback.
    selectable.SetOnSelect(
        [this](X::Space&, X::Entity swatch)
        {
            UI::PlaySound(UI::kSoundFocusMoved);
            SelectTile(tilesGroup.IndexOf(swatch));
        });
    selectable.SetOnAccept(
        [this](X::Space&, X::Entity)
        {
            UI::PlaySound(UI::kSoundAccepted);
            Close("eUITiles");
            // Choosing a tile also returns to placing, so the next stroke lays it down even if
            // REMOVE was the last tool.
            levelData->tool = LevelEditor::kPlaceMode;
        });
    selectable.SetOnEdgeDown([this](X::Space&, X::Entity) { Close("eUITiles"); });
}

void LevelEditorScene::BuildControlsBar()
{
    X::Space& s = world;
    const EditorKit::Package package = UI::GetPackage(LevelEditorContent::kEditorPackage);
    const X::Entity node = layout["eUIBottom_Controls"];
    // The card is a selectable with no collider, so it is reached through its context. Its edges
    // double as shortcuts: up opens the tiles, right the operations and left the tools.
    const X::Entity card = controlsPanel["eControls"] = s.CreateEntity();
    EditorKit::MakeSprite(s, card, node, "Controls", package, "Controls", {500.0f, 250.0f}, {0.0f, -130.0f}, -0.1f);
    CUISelectable& selectable = s.AddComponent<CUISelectable>(card, s, card, contexts["eUIBottom_Controls"], true);
    selectable.SetOnEdgeUp([this](X::Space&, X::Entity) { Open("eUITiles"); });
    selectable.SetOnEdgeRight([this](X::Space&, X::Entity) { Open("eUIOps_Out"); });
    selectable.SetOnEdgeLeft([this](X::Space&, X::Entity) { Open("eUITools_Out"); });

    const X::Entity arrow = controlsPanel["eArrow"] = s.CreateEntity();
    EditorKit::MakeSprite(s, arrow, node, "Arrow", package, "Arrow", {8.0f, 19.2f}, {210.0f, -130.0f}, -0.09f);
    s.GetComponent<CUniformsForward>(arrow).flipX = true;

    CUIContext& context = ContextOf(s, contexts["eUIBottom_Controls"]);
    context.SetOnActivated([this](X::Space&, X::Entity) { SwitchPanel(Panel::Controls, true); });
    context.SetOnDeactivated([this](X::Space&, X::Entity) { SwitchPanel(Panel::Controls, false); });
    // Comes after the callbacks are set; opened any earlier, the card would take the focus without
    // sliding in.
    if (LevelEditor::IsFirstVisit())
        ShowControls(true);
}

void LevelEditorScene::ShowControls(bool show)
{
    if (show)
        Open("eUIBottom_Controls");
    else
        Close("eUIBottom_Controls");
}

void LevelEditorScene::UpdatePanels(float dt)
{
    // Advances the timers and works out the places without touching an entity; ApplyPlaces then
    // does the writing.
    LevelEditor::UpdatePanels(timers, places, dt, spawnPointSelected);
    ApplyPlaces();
}

// Keeps the entities that the per-frame code needs as plain members, so ApplyPlaces and the focus
// tests do no string look-ups. These are copies: if a map entry is ever replaced, this has to run
// again.
void LevelEditorScene::ResolveFrameEntities()
{
    FrameEntities& f = frameEntities;
    f.root = contexts["eUI_Root"];
    f.card = contexts["eUIBottom_Controls"];
    f.toolsOut = layout["eUITools_Out"];
    f.toolsMin = layout["eUITools_Min"];
    f.opsOut = layout["eUIOps_Out"];
    f.opsSave = layout["eUIOps_Save"];
    f.opsMin = layout["eUIOps_Min"];
    f.saveTab = opsPanel["eTabSave"];
    f.tilesTab = tilesPanel["eTab"];
    f.dpadUp = tilesPanel["eDpadUp"];
    f.tileArrowLeft = tilesPanel["eTileArrow_Left"];
    f.tileArrowRight = tilesPanel["eTileArrow_Right"];
    f.tileList = layout["eUITiles_List"];
    f.controls = layout["eUIBottom_Controls"];
    f.controlsArrow = controlsPanel["eArrow"];
}

void LevelEditorScene::ApplyPlaces()
{
    X::Space& s = world;
    const FrameEntities& f = frameEntities;
    SetX(s, f.toolsOut, places.toolsOutX);
    SetX(s, f.toolsMin, places.toolsMinX);
    SetX(s, f.opsOut, places.opsOutX);
    SetX(s, f.opsSave, places.opsSaveX);
    // The save buttons share the tab's alpha, so the list fades as one piece.
    EditorKit::SetAlpha(s, f.saveTab, places.saveAlpha);
    for (const X::Entity button : saveGroup.GetMembers())
        EditorKit::SetAlpha(s, button, places.saveAlpha);
    SetX(s, f.opsMin, places.opsMinX);
    CTransform& tab = s.GetComponent<CTransform>(f.tilesTab);
    tab.SetY(places.tilesTabY);
    // The places give a width only, so the present height is read back and kept.
    tab.SetScale({places.tilesTabScaleX, tab.GetScale().y});
    EditorKit::SetAlpha(s, f.dpadUp, places.dpadAlpha);
    SetY(s, f.dpadUp, places.dpadY);
    SetX(s, f.tileArrowLeft, places.tileArrowLeftX);
    SetX(s, f.tileArrowRight, places.tileArrowRightX);
    // For other tiles the marker's alpha is left alone; SelectTile decides whether it is visible
    // at all.
    if (spawnPointSelected)
        EditorKit::SetAlpha(s, spawnMarker, places.markerAlpha);
    SetY(s, f.controls, places.controlsY);
    SetX(s, f.controlsArrow, places.controlsArrowX);
}

// Applies the window to the swatches. It has to follow each change of the window's count or chosen
// tile, as the window itself does not touch the entities.
void LevelEditorScene::ShowTileWindow()
{
    tilesGroup.ForEach([this](X::Space& space, X::Entity swatch, int index)
                       { UI::SetVisible(space, swatch, tileWindow.Shows(index)); });
}

void LevelEditorScene::SelectTile(int index)
{
    // An index out of range is ignored and the old choice stays, which also covers an empty tile
    // list.
    if (index < 0 || index >= static_cast<int>(tileTypeIds.size()))
        return;
    X::Space& s = world;
    // Swatches are 50 apart, so the strip moves left by 50 for each step: tile 3 asks for x -150,
    // which brings it to the highlight at 0. Only the target is set here; Update does the sliding.
    tileListTargetX = -50.0f * static_cast<float>(index);
    const LevelEditor::TileChoice choice = LevelEditor::ChooseTile(tileTypeIds[index]);
    EditorKit::SetText(s, tilesPanel["eName"], choice.name);
    EditorKit::SetText(s, tilesPanel["eDescription"], choice.description);
    const std::vector<X::Entity>& swatches = tilesGroup.GetMembers();
    // Makes the panel open on this tile the next time its context is activated.
    s.GetComponent<CUISelectable>(swatches[index]).SetAsDefault();
    // Off before on: when the same tile is chosen again both lines touch one swatch, and the other
    // order would leave its collider off.
    UI::SetColliderEnabled(s, swatches[currentTile], false);
    UI::SetColliderEnabled(s, swatches[index], true);
    tileWindow.Choose(index);
    currentTile = index;
    ShowTileWindow();
    // Read by UpdatePanels and ApplyPlaces to drive the marker under the cursor.
    spawnPointSelected = choice.spawnPoint;
    if (cursor)
        cursor->SetOpacity(choice.cursorOpacity);
    if (!spawnMarker.IsNull())
        UI::SetVisible(s, spawnMarker, choice.markerShown);
    // The brush lives in the shared level data, where the grid edits find it.
    levelData->brush = choice.type;
}

void LevelEditorScene::SetTileListWindow(int count)
{
    tileWindow.SetCount(count);
    ShowTileWindow();
}

void LevelEditorScene::StepTile(int delta)
{
    UI::PlaySound(UI::kSoundFocusMoved);
    const int next = currentTile + delta;
    // The list does not wrap: a step past either end keeps the current tile.
    if (next < 0 || next >= static_cast<int>(tilesGroup.GetMembers().size()))
        return;
    (void)world.GetComponent<CUISelectable>(tilesGroup.GetMembers()[next]).Select();
}

// ---- Grid and camera -------------------------------------------------------

void LevelEditorScene::FitCamera()
{
    // The camera's fit depends on the grid's size, so this must follow any refill that can change
    // it.
    cameraController->FitToGrid(grid.GetSize());
}

void LevelEditorScene::RebuildGridFromData()
{
    LevelEditor::RefillGrid(grid, *levelData);
    // The controller is made late in the constructor, so a refill without one simply skips the
    // fit.
    if (cameraController)
        FitCamera();
}

bool LevelEditorScene::ApplyBrushAtCursor()
{
    return LevelEditor::ApplyBrush(grid, *levelData, cursor->GetPosition(), cursor->IsActive());
}

// The grid has the focus when the root context has no active child. The const_cast is there to
// call GetComponent from a const method; nothing is modified.
bool LevelEditorScene::IsGridFocused() const
{
    return const_cast<X::Space&>(world).GetComponent<CUIContext>(frameEntities.root).IsActiveLeaf();
}

bool LevelEditorScene::IsCardFocused() const
{
    // Compares contexts: the frame entity for the card is its context, not the card's sprite.
    return ActiveLeaf() == frameEntities.card;
}

X::Entity LevelEditorScene::ActiveLeaf() const
{
    return const_cast<X::Space&>(world).GetComponent<CUIContext>(frameEntities.root).GetActiveLeaf();
}

// ---- Frame and input -------------------------------------------------------

void LevelEditorScene::Update(float dt)
{
    // Cleared once a frame, so the first HandleInput after this reads the mouse and later ones in
    // the same frame do not.
    mouseReadThisFrame = false;
    SceneTransitionEnter& enter = skeleton.enterTransition;
    SceneTransitionExit& exit = skeleton.exitTransition;
    // While entering, nothing below runs: panels, cursor, grid and camera stand still until the
    // transition has finished.
    if (enter.timer > 0.0f)
    {
        // The action is emptied as it is taken, so it runs on the first entering frame only and
        // not again at the next return.
        if (enterStartAction)
            std::exchange(enterStartAction, nullptr)();
        enter.Update(dt);
        if (enter.timer <= 0.0f)
        {
            // Input opens before the end action runs, in the same frame in which the transition
            // ends.
            inputBlocked = false;
            if (enterEndAction)
                std::exchange(enterEndAction, nullptr)();
        }
        return;
    }
    if (exit.active)
    {
        // The exit plays to its end before anything else happens, so the scene change takes place
        // behind the finished transition.
        if (exit.timer > 0.0f)
        {
            exit.Update(dt);
            return;
        }
        // This is what pushes or replaces the scene. The lines after it rewind both transitions,
        // so that if the editor is updated again it starts by entering.
        if (skeleton.leaveAction)
            skeleton.leaveAction();
        inputBlocked = true;
        enter.timer = enter.length;
        // A step of zero puts the transition in its starting state at once, without using up any
        // of its time.
        enter.Update(0.0f);
        exit.timer = exit.length;
        exit.active = false;
        exit.Update(0.0f);
        return;
    }
    UpdatePanels(dt);
    X::Space& s = world;
    CTransform& strip = s.GetComponent<CTransform>(frameEntities.tileList);
    const float x = strip.GetPosition().x;
    // Closes a share of the remaining gap each frame: at 60 frames a second that is 20/60, so a
    // gap of 50 shrinks by about 17 in the first step. Within 0.1 of the target it stops.
    if (std::abs(tileListTargetX - x) > 0.1f)
        strip.SetX(x + (tileListTargetX - x) * dt * 20.0f);
    cursor->Update(dt);
    // An inactive cursor neither highlights a cell nor pushes the camera at the edges.
    if (cursor->IsActive())
        grid.Highlight(cursor->GetPosition());
    grid.Update(dt);
    if (cursor->IsActive())
        cameraController->UpdateEdgePush(dt);
    cameraController->Update(dt);
    saveModal->Update(dt);
    testModal->Update(dt);
    // Emptied at the end of the frame, after the camera has moved; the next frame's input calls
    // add up from zero.
    panAccumulator = {0.0f, 0.0f};
}

bool LevelEditorScene::NavigateDirection(LevelEditor::Direction direction, bool fromStick)
{
    // The focus is read before navigating, since the navigation itself may change it.
    const LevelEditor::EditorFocus focus{IsGridFocused(), IsCardFocused()};
    const LevelEditor::DirectionStep step = LevelEditor::StepForDirection(direction, fromStick, focus);
    // False means that the direction is not for the UI in this focus, and neither the contexts nor
    // the panels see it.
    if (!step.navigate)
        return false;
    CUIContext& root = ContextOf(world, contexts["eUI_Root"]);
    bool used = false;
    switch (direction)
    {
    case LevelEditor::Direction::Up: used = root.NavigateUp(); break;
    case LevelEditor::Direction::Down: used = root.NavigateDown(); break;
    case LevelEditor::Direction::Left: used = root.NavigateLeft(); break;
    case LevelEditor::Direction::Right: used = root.NavigateRight(); break;
    }
    // A panel opens only if the contexts had no use for the direction, so moving within an open
    // list never opens another one.
    if (!used && step.openWhenUnused)
    {
        switch (*step.openWhenUnused)
        {
        case Panel::Tiles: Open("eUITiles"); break;
        case Panel::Tools: Open("eUITools_Out"); break;
        case Panel::Ops: Open("eUIOps_Out"); break;
        // These two are not opened by a direction from here.
        case Panel::OpsSave:
        case Panel::Controls: break;
        }
    }
    return true;
}

void LevelEditorScene::HandleInput(const Input::MappedInput& input)
{
    // Set when the editor has left and lifted when the entering transition ends, so a press made
    // in between does nothing.
    if (inputBlocked)
        return;
    // Built once: every device's input runs this each frame, and a name of
    // more than 15 letters would make a string on the heap at each look-up.
    using Input::MappedName;
    static const MappedName kAccept("ACTION_Accept");
    static const MappedName kAcceptUp("ACTION_Accept_Up");
    static const MappedName kBack("ACTION_Back");
    static const MappedName kDown("ACTION_Down");
    static const MappedName kDownStick("ACTION_Down_Stick");
    static const MappedName kLeft("ACTION_Left");
    static const MappedName kLeftStick("ACTION_Left_Stick");
    static const MappedName kRemove("ACTION_Remove");
    static const MappedName kRight("ACTION_Right");
    static const MappedName kRightStick("ACTION_Right_Stick");
    static const MappedName kUp("ACTION_Up");
    static const MappedName kUpStick("ACTION_Up_Stick");
    static const MappedName kStickX("RANGE_LS_MoveX");
    static const MappedName kStickY("RANGE_LS_MoveY");
    static const MappedName kKeysX("RANGE_WASD_MoveX");
    static const MappedName kKeysY("RANGE_WASD_MoveY");
    static const MappedName kAcceptHeld("STATE_Accept");
    const LevelEditor::EditorFocus focus{IsGridFocused(), IsCardFocused()};
    const glm::vec2 pan =
        LevelEditor::PanFromInput(input.GetRange(kKeysX), input.GetRange(kKeysY),
                                  input.GetRange(kStickX), input.GetRange(kStickY), focus);
    // Several devices may call this in one frame, so their pans are added up and the controller
    // always gets the sum so far. With the focus in a panel the pan is set to zero, which stops
    // the view.
    if (focus.grid || focus.card)
    {
        panAccumulator += pan;
        cameraController->SetPanInput(panAccumulator);
    }
    else
        cameraController->SetPanInput({0.0f, 0.0f});

    Input::InputManager* manager = Input::InputManager::Get();
    // The mouse state is shared by all devices, so only the first call of a frame may read it;
    // otherwise one click would be handled once per device. Without an input manager the mouse
    // tests all give false.
    const bool readMouse = manager != nullptr && !mouseReadThisFrame;
    const auto mouse = [&](bool (Input::InputManager::*test)(uint32_t), uint32_t mask)
    { return readMouse && (manager->*test)(mask); };
    // A press with both buttons counts as the left one: the stroke is told it is the right button
    // only when the left was not pressed.
    const bool leftPressed = mouse(&Input::InputManager::IsMouseButtonPressed, kLeftButton);
    const bool rightPressed = mouse(&Input::InputManager::IsMouseButtonPressed, kRightButton);
    const bool released = mouse(&Input::InputManager::IsMouseButtonReleased, kLeftButton) ||
                          mouse(&Input::InputManager::IsMouseButtonReleased, kRightButton);
    const bool held = mouse(&Input::InputManager::IsMouseButtonHeld, kLeftButton) ||
                      mouse(&Input::InputManager::IsMouseButtonHeld, kRightButton);
    mouseReadThisFrame = mouseReadThisFrame || readMouse;

    const glm::vec2 at = cursor->GetPosition();
    const bool active = cursor->IsActive();
    using LevelEditor::Direction;
    // The second argument says whether the direction came from the stick. If the button and the
    // stick arrive together, the button wins and it is not treated as a stick move. The chain
    // handles one kind of input per call, with directions ahead of strokes.
    if (input.HasAction(kDown) || input.HasAction(kDownStick))
        NavigateDirection(Direction::Down, !input.HasAction(kDown));
    else if (input.HasAction(kUp) || input.HasAction(kUpStick))
        NavigateDirection(Direction::Up, !input.HasAction(kUp));
    else if (input.HasAction(kLeft) || input.HasAction(kLeftStick))
        NavigateDirection(Direction::Left, !input.HasAction(kLeft));
    else if (input.HasAction(kRight) || input.HasAction(kRightStick))
        NavigateDirection(Direction::Right, !input.HasAction(kRight));
    else if (input.HasAction(kAccept))
    {
        // The UI is asked first, so accepting a button does not also paint the cell behind it.
        if (!ContextOf(world, frameEntities.root).Accept())
            stroke.Accept(grid, *levelData, at, active, IsGridFocused());
    }
    else if (leftPressed || rightPressed)
        stroke.Press(grid, *levelData, at, active, IsGridFocused(), !leftPressed);
    else if (input.HasAction(kAcceptUp) || released)
        stroke.Release();
    else if (input.HasState(kAcceptHeld) || held)
        stroke.Hold(grid, *levelData, at, active, IsGridFocused());
    else if (input.HasAction(kBack))
    {
        // Back first tries to close whatever is open. Whether that worked, together with the focus
        // it left behind, decides if the last operations button, EXIT, is selected.
        const bool closed = ContextOf(world, frameEntities.root).ReturnToParent();
        if (LevelEditor::BackFocusesExit(closed, {IsGridFocused(), IsCardFocused()}))
            (void)world.GetComponent<CUISelectable>(opsGroup.GetMembers().back()).Select();
    }
    else if (input.HasAction(kRemove) && IsGridFocused())
    {
        // The remove key borrows the tool for a single edit and puts the old one back, so the
        // player's chosen tool survives.
        const unsigned tool = levelData->tool;
        levelData->tool = LevelEditor::kRemoveMode;
        ApplyBrushAtCursor();
        levelData->tool = tool;
    }
}

// ---- Leaving, pop-ups ------------------------------------------------------

void LevelEditorScene::LeaveTo(std::function<void()> push, std::vector<X::Entity> hidden,
                               std::function<void()> onReturnStart)
{
    // The buttons are hidden for the whole trip and shown again once the editor has fully entered.
    // The list is captured by value, because the callback runs long after the caller's list is
    // gone.
    SetShown(hidden, false);
    enterEndAction = [this, hidden] { SetShown(hidden, true); };
    // Runs on the first entering frame, while the transition still covers the change; it may be
    // empty, and Update checks for that.
    enterStartAction = std::move(onReturnStart);
    skeleton.Leave(std::move(push));
}

// Hides both the operations and the save buttons, since this can start with the save list open.
// The operations panel closes on the way back, not here.
void LevelEditorScene::BeginExitToSaveAs()
{
    std::vector<X::Entity> hidden = opsGroup.GetMembers();
    hidden.insert(hidden.end(), saveGroup.GetMembers().begin(), saveGroup.GetMembers().end());
    LeaveTo([] { SceneManager::PushScene(&Engine::Get()->sceneManager, SceneId::Of<LevelEditorSaveAsScene>()); },
            std::move(hidden), [this] { Close("eUIOps_Out"); });
}

void LevelEditorScene::ShowPopup(UIModal& modal, const LevelEditor::PopupDecision& decision)
{
    modal.SetTitle(decision.title);
    modal.SetMessage(LevelEditor::FitToPopup(decision.message));
    std::vector<UIModal::ButtonSpec> buttons;
    for (const LevelEditor::PopupButton& button : decision.buttons)
        buttons.push_back({button.label,
                           [this, &modal, action = button.action](X::Space&, X::Entity)
                           {
                               UI::PlaySound(UI::kSoundAccepted);
                               RunPopupAction(modal, action);
                           }});
    (void)modal.SetButtons(buttons);
    modal.Open();
}

// Saves under the name and category the level already has. A failure is shown in the same modal
// and the panel stays open; success closes the panel.
void LevelEditorScene::SaveOwnLevel(UIModal& modal)
{
    const std::string reason = LevelEditor::TrySave(*levelData, levelData->name, levelData->category);
    if (!reason.empty())
    {
        ShowPopup(modal, LevelEditor::SaveFailure(reason));
        return;
    }
    Close("eUIOps_Out");
}

void LevelEditorScene::RunPopupAction(UIModal& modal, LevelEditor::PopupAction action)
{
    using LevelEditor::PopupAction;
    switch (action)
    {
    case PopupAction::Release:
    {
        modal.ReleaseFocus();
        // The focus goes back to the panel the modal opened over.
        const X::Entity parent = &modal == saveModal.get() ? contexts["eUIOps_Save"] : contexts["eUIOps_Out"];
        // Without this the focus would not be sure to return to the list the player came from.
        ContextOf(world, parent).Activate();
        break;
    }
    case PopupAction::SaveAndClosePanel:
        // Released before the save, because a failure opens this modal again with the reason and
        // must keep its focus.
        modal.ReleaseFocus();
        SaveOwnLevel(modal);
        break;
    // Leaves the modal's focus and the panel as they are; BeginExitToSaveAs closes the panel when
    // the editor returns.
    case PopupAction::ExitToSaveAs:
        BeginExitToSaveAs();
        break;
    // Here the panel also closes at once. The close that BeginExitToSaveAs has stored for the
    // return still runs.
    case PopupAction::ExitToSaveAsAndClosePanel:
        modal.ReleaseFocus();
        BeginExitToSaveAs();
        Close("eUIOps_Out");
        break;
    case PopupAction::StartTest:
    {
        // The level is submitted before the exit starts, so it is ready by the time the test scene
        // is pushed.
        levelData->SubmitForTest();
        LeaveTo([] { SceneManager::PushScene(&Engine::Get()->sceneManager, SceneId::Of<LevelEditorTestScene>()); },
                opsGroup.GetMembers(), nullptr);
        break;
    }
    // Belongs to the Save As dialog, where a name has been typed; the editor has none to save.
    case PopupAction::SaveTypedName:
        break;
    }
}

void LevelEditorScene::OnSave()
{
    UI::PlaySound(UI::kSoundAccepted);
    // Brings the game modes up to date with the level first, because the decision depends on
    // whether there are any.
    levelData->UpdateAllowedGameModes();
    const LevelEditor::PopupDecision decision = LevelEditor::DecidePopup(
        LevelEditor::EditorOperation::Save, levelData->name, levelData->category, levelData->gameModes != 0);
    if (decision.opens)
        ShowPopup(*saveModal, decision);
    else
        SaveOwnLevel(*saveModal);
}

void LevelEditorScene::OnSaveAs()
{
    UI::PlaySound(UI::kSoundAccepted);
    levelData->UpdateAllowedGameModes();
    const LevelEditor::PopupDecision decision = LevelEditor::DecidePopup(
        LevelEditor::EditorOperation::SaveAs, levelData->name, levelData->category, levelData->gameModes != 0);
    // Without a pop-up the decision names the action to take directly, and it runs through the
    // same switch as a pop-up button would.
    if (decision.opens)
        ShowPopup(*saveModal, decision);
    else
        RunPopupAction(*saveModal, decision.direct);
}

void LevelEditorScene::OnTestLevel()
{
    UI::PlaySound(UI::kSoundAccepted);
    levelData->UpdateAllowedGameModes();
    const LevelEditor::PopupDecision decision = LevelEditor::DecidePopup(
        LevelEditor::EditorOperation::Test, levelData->name, levelData->category, levelData->gameModes != 0);
    // The test modal is used here because it lies over the operations panel, so dismissing it
    // returns there and not to the save list.
    if (decision.opens)
        ShowPopup(*testModal, decision);
    else
        RunPopupAction(*testModal, decision.direct);
}
