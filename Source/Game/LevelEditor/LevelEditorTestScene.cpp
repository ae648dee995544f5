/*
 * Builds a menu of game modes from the level's gameModes and turns the player's pick into a
 * delayed test play. The constructor fills modeRows and modeEntries side by side, so one index
 * finds both a button and its mode. Accepting a button hands skeleton an action through Leave,
 * HandleInput looks at that action to decide how to go out, and Update drives skeleton before
 * anything else.
 */
#include "Game/LevelEditor/LevelEditorTestScene.h"

#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/LevelEditor/EditorSceneKit.h"
#include "Game/LevelEditor/GameModeChoices.h"
#include "Game/LevelEditor/LevelEditorContent.h"
#include "Game/Levels/LevelData.h"
#include "Game/Match/CreateGameMode.h"
#include "Game/UI/CUIContext.h"
#include "Game/UI/CUISelectable.h"
#include "Game/UI/UIHelpers.h"
#include "Game/UI/UIPrompt.h"
#include "Game/UI/UIVirtualCursor.h"

namespace
{
constexpr float kLayer = 0.91f;
}

LevelEditorTestScene::LevelEditorTestScene()
    : levelData(Engine::Get()->levelData), skeleton(this, world, "UIContext", 1.0f)
{
    X::Space& s = world;
    const EditorKit::Package package = UI::GetPackage(LevelEditorContent::kTestPackage);
    for (const int mode : LevelEditor::OfferedModes(levelData->gameModes))
    {
        // Row and entry are added in the same pass, and all entries exist before ForEach runs
        // below, because BuildModeButton looks up modeEntries by row index.
        modeRows.Add(s.CreateEntity());
        const GameModeInfo& info = GetGameModeInfo(mode);
        modeEntries.push_back({EditorKit::Upper(info.name), info.name, mode});
    }
    contextRoot = EditorKit::MakeContext(s, X::NullEntity, "Context Root");
    EditorKit::MakeBackground(s, X::NullEntity, package, 0.9f);
    EditorKit::MakeText(s, X::NullEntity, "Title", "SELECT GAMEMODE", {320.0f, 320.0f}, 30.0f);

    // Created before the buttons, which take both buttonRoot and contextRoot as they are built.
    buttonRoot = UI::CreateGroup(s, X::NullEntity, "Button Root", {320.0f, 260.0f});
    modeRows.ForEach([this](X::Space& space, X::Entity entity, int index) { BuildModeButton(space, entity, index); });
    modeRows.LinkNeighbours(false, false);
    // A level without modes gives no rows, and front() on an empty vector is undefined.
    if (!modeRows.GetMembers().empty())
        s.GetComponent<CUISelectable>(modeRows.GetMembers().front()).SetAsDefault();

    const LevelEditor::HelpTextPlace place = LevelEditor::TestHelpText(modeEntries.size());
    helpText = EditorKit::MakeText(s, buttonRoot, "HelpText", "\"VALIDATE LEVEL\" to test more game modes.",
                                   {0.0f, place.y}, 10.0f, EditorKit::kCodeFont);
    UI::SetVisible(s, helpText, place.shown);

    prompt = EditorKit::MakeDialogPrompt(s);
    cursor = EditorKit::MakeDialogCursor(s);
    s.GetComponent<CUIContext>(contextRoot).Activate();
}

LevelEditorTestScene::~LevelEditorTestScene() = default;

void LevelEditorTestScene::BuildModeButton(X::Space& space, X::Entity entity, int index)
{
    // The accept handler captures this copy by value, so it doesn't depend on modeEntries when it
    // runs. Index 2 places its button at y -80 under buttonRoot.
    const TestModeEntry entry = modeEntries[index];
    EditorKit::ButtonLook look{{250.0f, 30.0f}, kLayer, EditorKit::kCodeFont, 15.0f, {120.0f, 4.0f}, true};
    EditorKit::MakeButton(space, entity, buttonRoot, contextRoot, entry.modeName,
                          UI::GetPackage(LevelEditorContent::kTestPackage), "Button",
                          {0.0f, -40.0f * static_cast<float>(index)}, entry.label, look,
                          [this, entry](X::Space&, X::Entity)
                          {
                              UI::PlaySound(UI::kSoundAccepted);
                              skeleton.Leave([this, entry] { levelData->StartTestPlay(entry.mode); });
                          });
}

void LevelEditorTestScene::HandleInput(const Input::MappedInput& input)
{
    if (!EditorKit::HandleDialogInput(world, contextRoot, input, false))
        return;
    // A mode already chosen stays the way out.
    if (skeleton.leaveAction)
    {
        // leaveAction already holds the chosen test play, so only the transition is started; the
        // action itself is left untouched.
        UI::PlaySound(UI::kSoundAccepted);
        skeleton.exitTransition.active = true;
    }
    else
        EditorKit::CloseDialog(skeleton);
}

void LevelEditorTestScene::Update(float dt)
{
    // When Step returns false the frame ends here, and neither prompt nor cursor is advanced.
    if (!skeleton.Step(dt))
        return;
    prompt->Update(dt);
    cursor->Update(dt);
}
