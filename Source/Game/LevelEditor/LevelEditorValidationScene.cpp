/*
 * Shows and edits two sets of modes held in the shared level data: gameModes, which the checkboxes
 * tick, and allowedGameModes, which says whose requirements are met. The constructor refreshes the
 * allowed set, then lays out one row per mode with its mark and name. From then on the rows drive
 * everything through callbacks: selecting one calls ShowRequirements, accepting one calls
 * ToggleMode. State is shown by shifting texture offsets within a picture, not by swapping
 * sprites.
 */
#include "Game/LevelEditor/LevelEditorValidationScene.h"

#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/LevelEditor/EditorSceneKit.h"
#include "Game/LevelEditor/GameModeChoices.h"
#include "Game/LevelEditor/LevelEditorContent.h"
#include "Game/Levels/LevelData.h"
#include "Game/Match/CreateGameMode.h"
#include "Game/Rendering/CTextBox.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/UI/CUICollider.h"
#include "Game/UI/CUIContext.h"
#include "Game/UI/CUISelectable.h"
#include "Game/UI/UIHelpers.h"
#include "Game/UI/UIPrompt.h"
#include "Game/UI/UIVirtualCursor.h"

namespace
{
constexpr float kLayer = 0.91f;
// Checkboxes, marks and names are placed by separate code but all use this step, which keeps them
// level: mode 3 is at y -120 in each case.
constexpr float kRowStep = 40.0f;
// The marks are drawn at their picture's size beside the 30-unit boxes.
constexpr glm::vec2 kMarkSize{20.0f, 20.0f};
constexpr float kMarkX = 45.0f;
constexpr float kNameX = 90.0f;
// The names in the narrow face, so the longest ends before the requirements.
constexpr float kNameSize = 13.0f;

// Picks one half of a picture along one axis. It belongs with a uvScale of 0.5 on that axis:
// offset 0 shows the first half, 0.5 the second.
float Offset(bool on)
{
    return on ? 0.5f : 0.0f;
}
} // namespace

LevelEditorValidationScene::LevelEditorValidationScene()
    : levelData(Engine::Get()->levelData), skeleton(this, world, "UIContext", 1.0f)
{
    X::Space& s = world;
    // Must come before the marks are made, since they read allowedGameModes. ShowRequirements and
    // ToggleMode later use the same result without refreshing it.
    levelData->UpdateAllowedGameModes();
    const EditorKit::Package package = UI::GetPackage(LevelEditorContent::kValidationPackage);
    // Rows are added in mode order, so a row's index is its mode number. ShowRequirements and
    // ToggleMode rely on this when they pass IndexOf's result on as a mode.
    for (int mode = 0; mode < LevelEditor::kGameModeCount; ++mode)
        modeRows.Add(s.CreateEntity());

    contextRoot = EditorKit::MakeContext(s, X::NullEntity, "Context Root");
    EditorKit::MakeBackground(s, X::NullEntity, package, 0.0f);
    EditorKit::MakeText(s, X::NullEntity, "Validate Level", "VALIDATE LEVEL", {320.0f, 330.0f}, 30.0f);
    EditorKit::MakeText(s, X::NullEntity, "Instructions", "Select which game modes your level supports.",
                        {320.0f, 300.0f}, 12.0f, EditorKit::kCodeFont);
    indicatorText = EditorKit::MakeText(s, X::NullEntity, "RequirementIndicatorText", "Requirements Met!",
                                        {490.0f, 260.0f}, 10.0f, EditorKit::kCodeFont, {180.0f, 17.0f});
    s.GetComponent<CTextBox>(indicatorText).alignment = 0;
    indicatorIcon = s.CreateEntity();
    EditorKit::MakeSprite(s, indicatorIcon, X::NullEntity, "RequirementIndicatorIcon", package, "CrossCheck",
                          {20.0f, 20.0f}, {380.0f, 260.0f}, kLayer);
    // Only half the picture's height is shown; ShowRequirements later chooses which half.
    s.GetComponent<CUniformsForward>(indicatorIcon).uvScale.y = 0.5f;
    const X::Entity box = s.CreateEntity();
    EditorKit::MakeSprite(s, box, X::NullEntity, "Box", package, "RoundedSquare", {270.0f, 180.0f}, {460.0f, 150.0f},
                          kLayer);
    // The heading is only the starting text: ShowRequirements overwrites it with the requirements
    // of the selected row's mode.
    requirementsText = EditorKit::MakeText(s, X::NullEntity, "Requirements", "REQUIREMENTS", {460.0f, 150.0f}, 12.0f,
                                           EditorKit::kCodeFont, {250.0f, 170.0f});
    s.GetComponent<CTextBox>(requirementsText).alignment = 0;

    // The group has to exist before ForEach, as BuildModeRow attaches each checkbox to it.
    rowsRoot = UI::CreateGroup(s, X::NullEntity, "Root", {50.0f, 220.0f});
    modeRows.ForEach([this](X::Space& space, X::Entity entity, int index) { BuildModeRow(space, entity, index); });
    modeRows.LinkNeighbours(false, false);

    for (int mode = 0; mode < LevelEditor::kGameModeCount; ++mode)
    {
        const std::string& name = GetGameModeInfo(mode).name;
        const glm::vec2 row{0.0f, -kRowStep * static_cast<float>(mode)};
        const X::Entity icon = s.CreateEntity();
        EditorKit::MakeSprite(s, icon, rowsRoot, "Icon_" + name, package, "CrossCheck", kMarkSize,
                              row + glm::vec2(kMarkX, 0.0f), kLayer);
        CUniformsForward& uniforms = s.GetComponent<CUniformsForward>(icon);
        uniforms.uvScale.y = 0.5f;
        // Each mark is set once here from allowedGameModes. Ticking a row changes its checkbox,
        // not its mark.
        uniforms.uvOffset.y = Offset(LevelEditor::HasMode(levelData->allowedGameModes, mode));
        modeIcons.push_back(icon);
        const X::Entity text = EditorKit::MakeText(s, rowsRoot, "GMName_" + name, EditorKit::Upper(name),
                                                   row + glm::vec2(kNameX, 0.0f), kNameSize, EditorKit::kCodeFont);
        s.GetComponent<CTextBox>(text).alignment = 0;
        modeNames.push_back(text);
    }

    prompt = EditorKit::MakeDialogPrompt(s);
    cursor = EditorKit::MakeDialogCursor(s);
    // front() needs at least one row, which holds as long as kGameModeCount is above zero.
    s.GetComponent<CUISelectable>(modeRows.GetMembers().front()).SetAsDefault();
    s.GetComponent<CUIContext>(contextRoot).Activate();
}

LevelEditorValidationScene::~LevelEditorValidationScene() = default;

void LevelEditorValidationScene::BuildModeRow(X::Space& space, X::Entity entity, int index)
{
    const std::string& name = GetGameModeInfo(index).name;
    EditorKit::MakeSprite(space, entity, rowsRoot, "Checkbox_" + name,
                          UI::GetPackage(LevelEditorContent::kValidationPackage), "CheckBox", {30.0f, 30.0f},
                          {0.0f, -kRowStep * static_cast<float>(index)}, kLayer);
    // The checkbox picture is used as four quarters: x tells unticked from ticked, y unfocused
    // from focused. A ticked row with the focus therefore has the offset (0.5, 0.5).
    space.GetComponent<CUniformsForward>(entity).uvScale = {0.5f, 0.5f};
    space.AddComponent<CUICollider>(entity, space, entity, glm::vec2(8.0f, 8.0f));
    CUISelectable& selectable = space.AddComponent<CUISelectable>(entity, space, entity, contextRoot);
    selectable.SetOnSelect([this](X::Space& s, X::Entity row) { ShowRequirements(s, row); });
    // Resets y alone, so a row keeps its tick when the focus moves on.
    selectable.SetOnDeselect([](X::Space& s, X::Entity row) { EditorKit::SetUVOffsetY(s, row, 0.0f); });
    selectable.SetOnAccept([this](X::Space& s, X::Entity row) { ToggleMode(s, row); });
    // The starting tick comes from gameModes, the modes chosen for the level, whereas the mark
    // beside it comes from allowedGameModes.
    space.GetComponent<CUniformsForward>(entity).uvOffset.x = Offset(LevelEditor::HasMode(levelData->gameModes, index));
}

// Runs when a row is selected: highlights the checkbox through its y offset, then fills the shared
// requirements text, icon and indicator text for that row's mode. The single panel thus describes
// the row selected last.
void LevelEditorValidationScene::ShowRequirements(X::Space& space, X::Entity entity)
{
    UI::PlaySound(UI::kSoundFocusMoved);
    const int mode = modeRows.IndexOf(entity);
    EditorKit::SetUVOffsetY(space, entity, 0.5f);
    EditorKit::SetText(space, requirementsText, GetGameModeInfo(mode).requirements);
    const bool allowed = LevelEditor::HasMode(levelData->allowedGameModes, mode);
    EditorKit::SetUVOffsetY(space, indicatorIcon, Offset(allowed));
    EditorKit::SetText(space, indicatorText, allowed ? LevelEditor::kRequirementsMet : LevelEditor::kRequirementsNotMet);
}

void LevelEditorValidationScene::ToggleMode(X::Space& space, X::Entity entity)
{
    const int mode = modeRows.IndexOf(entity);
    const LevelEditor::ModeToggle result =
        LevelEditor::ToggleMode(levelData->gameModes, levelData->allowedGameModes, mode);
    // A refused toggle returns before the sound and the offset change, so the checkbox keeps its
    // picture.
    if (result == LevelEditor::ModeToggle::Refused)
        return;
    UI::PlaySound(UI::kSoundAccepted);
    // Added gives 0.5 and the other remaining result 0. Writing x alone keeps the focus highlight
    // held in y.
    space.GetComponent<CUniformsForward>(entity).uvOffset.x = Offset(result == LevelEditor::ModeToggle::Added);
}

void LevelEditorValidationScene::HandleInput(const Input::MappedInput& input)
{
    // Closing has nothing to store or undo, because ToggleMode has already passed each change to
    // the level data.
    if (EditorKit::HandleDialogInput(world, contextRoot, input, false))
        EditorKit::CloseDialog(skeleton);
}

void LevelEditorValidationScene::Update(float dt)
{
    if (!skeleton.Step(dt))
        return;
    prompt->Update(dt);
    cursor->Update(dt);
}
