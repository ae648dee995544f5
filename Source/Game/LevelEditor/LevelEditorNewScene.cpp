/*
 * Asks before the current level is thrown away. The constructor builds the whole dialog, and
 * HandleInput and Update then only pass input and time on to it. Both buttons end with the
 * skeleton leaving; CONTINUE changes the level data it shares with the engine before that, so the
 * scene underneath finds the new level when it comes back. The button list has to be filled before
 * the entities are made and dressed, because a button is matched to its entry by index.
 */
#include "Game/LevelEditor/LevelEditorNewScene.h"

#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/LevelEditor/EditorSceneKit.h"
#include "Game/LevelEditor/LevelEditorContent.h"
#include "Game/Levels/LevelData.h"
#include "Game/UI/CUIContext.h"
#include "Game/UI/CUISelectable.h"
#include "Game/UI/UIHelpers.h"
#include "Game/UI/UIPrompt.h"
#include "Game/UI/UIVirtualCursor.h"

namespace
{
constexpr float kDialogLayer = 1.0f;
constexpr float kLayer = 0.91f;
} // namespace

LevelEditorNewScene::LevelEditorNewScene()
    : levelData(Engine::Get()->levelData), skeleton(this, world, "UIContext", kDialogLayer)
{
    X::Space& s = world;
    const EditorKit::Package package = UI::GetPackage(LevelEditorContent::kNewPackage);
    buttons = {{"CONTINUE", "Continue",
                [this](X::Space&)
                {
                    UI::PlaySound(UI::kSoundAccepted);
                    // The level is replaced here, before the leave begins, so nothing is left to
                    // do once the dialog has popped.
                    levelData->Reset(true);
                    levelData->ResetToDefault();
                    skeleton.Leave(&EditorKit::PopDialog);
                }},
               {"CANCEL", "Cancel", [this](X::Space&) { EditorKit::CloseDialog(skeleton); }}};
    // One entity for each entry keeps a member's index equal to its index in buttons, which
    // BuildButton relies on.
    for (size_t i = 0; i < buttons.size(); ++i)
        buttonGroup.Add(s.CreateEntity());

    contextRoot = EditorKit::MakeContext(s, X::NullEntity, "Context Root");
    EditorKit::MakeBackground(s, X::NullEntity, package, 0.9f);
    const auto text = [&](const char* name, const char* words, float y, float size, const char* font)
    {
        EditorKit::MakeText(s, X::NullEntity, name, words, {320.0f, y}, size, font);
    };
    text("New Confirmation", "NEW CONFIRMATION", 280.0f, 30.0f, "");
    text("Text1", "YOU WILL LOSE ANY UNSAVED CHANGES ON THE CURRENT LEVEL", 225.0f, 12.0f, EditorKit::kCodeFont);
    text("Text2", "ARE YOU SURE YOU WANT TO START A NEW LEVEL?", 200.0f, 12.0f, EditorKit::kCodeFont);

    buttonRoot = UI::CreateGroup(s, X::NullEntity, "Button Root", {320.0f, 120.0f});
    // Runs after contextRoot and buttonRoot are set, since BuildButton hands both to the kit.
    buttonGroup.ForEach([this](X::Space& space, X::Entity entity, int index) { BuildButton(space, entity, index); });
    buttonGroup.LinkNeighbours(true, false);
    // Member 1 is CANCEL. The default is chosen before the context is activated at the end, so it
    // is in place when the focus arrives.
    s.GetComponent<CUISelectable>(buttonGroup.GetMembers()[1]).SetAsDefault();

    prompt = EditorKit::MakeDialogPrompt(s);
    cursor = EditorKit::MakeDialogCursor(s);
    s.GetComponent<CUIContext>(contextRoot).Activate();
}

LevelEditorNewScene::~LevelEditorNewScene() = default;

void LevelEditorNewScene::BuildButton(X::Space& space, X::Entity entity, int index)
{
    const DialogButton& button = buttons[index];
    // 13 rather than 15: CONTINUE fits its 130-unit button.
    EditorKit::ButtonLook look{{130.0f, 30.0f}, kLayer, {}, 13.0f, {60.0f, 12.0f}, true};
    // With the root at x 320, CONTINUE is centred on 220 and CANCEL on 420. The callback keeps its
    // own copy of the action, so it does not depend on the buttons vector staying where it is.
    EditorKit::MakeButton(space, entity, buttonRoot, contextRoot, button.entityName,
                          UI::GetPackage(LevelEditorContent::kNewPackage), "Button",
                          {index == 0 ? -100.0f : 100.0f, 0.0f}, button.label, look,
                          [action = button.action](X::Space& s, X::Entity) { action(s); });
}

void LevelEditorNewScene::HandleInput(const Input::MappedInput& input)
{
    if (EditorKit::HandleDialogInput(world, contextRoot, input, true))
        EditorKit::CloseDialog(skeleton);
}

void LevelEditorNewScene::Update(float dt)
{
    // While the skeleton reports false, the prompt and the cursor stand still.
    if (!skeleton.Step(dt))
        return;
    prompt->Update(dt);
    cursor->Update(dt);
}
