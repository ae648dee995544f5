/*
 * Edits a level name in place and saves the shared level under it. Two contexts share the dialog:
 * one for typing, where the directions change letters, and one for the frame and the buttons,
 * where they move the focus. Turning the typing context on or off calls ShowPicker, which keeps
 * the typing flag, the picker's visibility and the frame's collider in step. Each edit changes the
 * name object and then goes through SetName, which redraws the field and the picker. Saving runs
 * from ValidateName, through a pop-up if the name needs one, to SaveLevel, which leaves only when
 * the save worked.
 */
#include "Game/LevelEditor/LevelEditorSaveAsScene.h"

#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/LevelEditor/EditorSceneKit.h"
#include "Game/LevelEditor/LevelEditorContent.h"
#include "Game/Levels/LevelData.h"
#include "Game/Rendering/CTextBox.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/UI/CUICollider.h"
#include "Game/UI/CUIContext.h"
#include "Game/UI/CUISelectable.h"
#include "Game/UI/UIHelpers.h"
#include "Game/UI/UIModal.h"
#include "Game/UI/UIVirtualCursor.h"

#include <algorithm>
#include <numbers>

namespace
{
constexpr float kLayer = 0.91f;
constexpr float kPi = std::numbers::pi_v<float>;
constexpr glm::vec4 kPickerGrey{0.8f, 0.8f, 0.8f, 1.0f};
// The name's characters advance SaveAsName::kAdvance (16.7) at this size of
// the code face, so the letter picker stands on the current letter and the
// longest name fills the frame.
constexpr float kNameSize = 20.5f;
} // namespace

LevelEditorSaveAsScene::LevelEditorSaveAsScene()
    : levelData(Engine::Get()->levelData), skeleton(this, world, "LevelEditorSaveAsContext", 1.0f)
{
    X::Space& s = world;
    const EditorKit::Package package = UI::GetPackage(LevelEditorContent::kSaveAsPackage);
    buttons = {{"SAVE", "Save", [this](X::Space&) { ValidateName(); }},
               {"CANCEL", "Cancel", [this](X::Space&) { EditorKit::CloseDialog(skeleton); }}};
    for (size_t i = 0; i < buttons.size(); ++i)
        buttonGroup.Add(s.CreateEntity());

    contextRoot = EditorKit::MakeContext(s, X::NullEntity, "Context Root");
    mainContext = EditorKit::MakeContext(s, contextRoot, "Context Main");
    typingContext = EditorKit::MakeContext(s, contextRoot, "Context Input");
    CUIContext& typingFocus = s.GetComponent<CUIContext>(typingContext);
    // These callbacks touch the picker parts and the input frame, which are created further down,
    // so the typing context must not be activated before they exist.
    typingFocus.SetOnActivated([this](X::Space&, X::Entity) { ShowPicker(true); });
    typingFocus.SetOnDeactivated([this](X::Space&, X::Entity) { ShowPicker(false); });

    EditorKit::MakeBackground(s, X::NullEntity, package, 0.0f);
    EditorKit::MakeText(s, X::NullEntity, "SaveAs", "SAVE AS", {320.0f, 330.0f}, 30.0f);
    EditorKit::MakeText(s, X::NullEntity, "Description", "ENTER THE NAME TO SAVE THE LEVEL AS", {320.0f, 300.0f},
                        8.0f, EditorKit::kCodeFont);

    const X::Entity inputRoot = UI::CreateGroup(s, X::NullEntity, "InputRoot", {150.0f, 200.0f});
    nameField = EditorKit::MakeText(s, inputRoot, "Input", name.Get(), {155.0f, 0.0f}, kNameSize,
                                    EditorKit::kCodeFont, {320.0f, 40.0f});
    s.GetComponent<CTextBox>(nameField).alignment = 0;
    // In this context an edge is an edit, not a move: up and down change the current letter, right
    // commits it and left erases.
    CUISelectable& field = s.AddComponent<CUISelectable>(nameField, s, nameField, typingContext, true);
    field.SetOnEdgeLeft([this](X::Space&, X::Entity) { EraseLetter(); });
    field.SetOnEdgeRight([this](X::Space&, X::Entity) { CommitLetter(); });
    field.SetOnEdgeUp([this](X::Space&, X::Entity) { NextLetter(); });
    field.SetOnEdgeDown([this](X::Space&, X::Entity) { PreviousLetter(); });
    // Accept hands over to the SAVE button by selecting it; it does not start the save itself.
    field.SetOnAccept([this](X::Space& space, X::Entity)
                      { (void)space.GetComponent<CUISelectable>(buttonGroup.GetMembers().front()).Select(); });
    field.SetOnBack([this](X::Space& space, X::Entity) { space.GetComponent<CUIContext>(mainContext).Activate(); });

    EditorKit::MakeText(s, inputRoot, "Name", "NAME", {330.0f, 0.0f}, 15.0f);

    arrowRoot = UI::CreateGroup(s, inputRoot, "ArrowRoot", {0.0f, 0.0f});
    const auto sprite = [&](const char* spriteName, const char* texture, glm::vec2 size, glm::vec2 position,
                            float layer)
    {
        const X::Entity entity = s.CreateEntity();
        EditorKit::MakeSprite(s, entity, arrowRoot, spriteName, package, texture, size, position, layer);
        // The picker parts start hidden and wait for ShowPicker to reveal them.
        UI::SetVisible(s, entity, false);
        return entity;
    };
    arrowUp = sprite("ArrowUp", "RightArrow", {15.0f, 15.0f}, {0.0f, 30.0f}, kLayer);
    // Both arrows use the one right-pointing texture, turned a quarter turn up here and a quarter
    // turn down for the other.
    s.GetComponent<CTransform>(arrowUp).SetRotation(kPi / 2.0f);
    arrowDown = sprite("ArrowDown", "RightArrow", {15.0f, 15.0f}, {0.0f, -30.0f}, kLayer);
    s.GetComponent<CTransform>(arrowDown).SetRotation(-kPi / 2.0f);
    const auto letter = [&](const char* textName, glm::vec2 position)
    {
        const X::Entity entity = EditorKit::MakeText(s, arrowRoot, textName, " ", position, 10.0f,
                                                     EditorKit::kCodeFont, {10.0f, 20.0f});
        s.GetComponent<CTextBox>(entity).SetText(" ", kPickerGrey);
        UI::SetVisible(s, entity, false);
        return entity;
    };
    upLetter = letter("ArrowUpLetter", {10.0f, 40.0f});
    downLetter = letter("ArrowDownLetter", {10.0f, -40.0f});
    upLetterBox = sprite("ArrowUpLetterBox", "OutlineVertical", {15.0f, 20.0f}, {10.0f, 40.0f}, kLayer);
    downLetterBox = sprite("ArrowDownLetterBox", "OutlineVertical", {15.0f, 20.0f}, {10.0f, -40.0f}, kLayer);
    for (const X::Entity box : {upLetterBox, downLetterBox})
        s.GetComponent<CUniformsForward>(box).colour = {0.5f, 0.5f, 0.5f, 1.0f};
    textCursor = sprite("Bar", "Bar", {15.0f, 20.0f}, {0.0f, 0.0f}, 0.1f);

    inputFrame = s.CreateEntity();
    EditorKit::MakeSprite(s, inputFrame, inputRoot, "Outline", package, "Button", {320.0f, 30.0f}, {147.0f, 0.0f},
                          0.1f);
    // The frame shows half of its texture's height, and the select callbacks move the offset
    // between 0 and 0.5 to swap the resting and focused looks.
    s.GetComponent<CUniformsForward>(inputFrame).uvScale.y = 0.5f;
    s.AddComponent<CUICollider>(inputFrame, s, inputFrame, glm::vec2(160.0f, 4.0f));
    CUISelectable& frame = s.AddComponent<CUISelectable>(inputFrame, s, inputFrame, mainContext, true);
    // Down from the frame goes to member 1, CANCEL, while both buttons lead up to the frame.
    frame.SetDown(buttonGroup.GetMembers()[1]);
    frame.SetOnSelect(
        [](X::Space& space, X::Entity e)
        {
            UI::PlaySound(UI::kSoundFocusMoved);
            EditorKit::SetUVOffsetY(space, e, 0.5f);
        });
    frame.SetOnDeselect([](X::Space& space, X::Entity e) { EditorKit::SetUVOffsetY(space, e, 0.0f); });
    // The way back into typing after Back or Accept has left the field.
    frame.SetOnAccept([this](X::Space& space, X::Entity) { space.GetComponent<CUIContext>(typingContext).Activate(); });

    const X::Entity buttonsRoot = UI::CreateGroup(s, X::NullEntity, "ButtonsRoot", {320.0f, 100.0f});
    buttonGroup.ForEach(
        [this, buttonsRoot](X::Space& space, X::Entity entity, int index)
        {
            const DialogButton& button = buttons[index];
            EditorKit::ButtonLook look{{130.0f, 30.0f}, kLayer, {}, 15.0f, {60.0f, 4.0f}, true};
            EditorKit::MakeButton(space, entity, buttonsRoot, mainContext, button.entityName,
                                  UI::GetPackage(LevelEditorContent::kSaveAsPackage), "Button",
                                  {index == 0 ? -80.0f : 80.0f, 0.0f}, button.label, look,
                                  [action = button.action](X::Space& at, X::Entity) { action(at); });
            space.GetComponent<CUISelectable>(entity).SetUp(inputFrame);
        });
    buttonGroup.LinkNeighbours(true, false);

    dialog = UIModal::Create(s, mainContext, X::NullEntity, 2, 0.95f);
    dialog->SetPosition({320.0f, 180.0f});
    dialog->SetVisible(false);
    // Needs the name field, the arrow root and both picker letters, since it writes to them all.
    SetName(LevelEditor::SaveAsName::kStartName);
    cursor = EditorKit::MakeDialogCursor(s);
    // Last, because activation runs ShowPicker(true) over the entities made above.
    s.GetComponent<CUIContext>(typingContext).Activate();
}

LevelEditorSaveAsScene::~LevelEditorSaveAsScene() = default;

void LevelEditorSaveAsScene::ShowPicker(bool shown)
{
    for (const X::Entity entity : {arrowUp, arrowDown, upLetter, downLetter, upLetterBox, downLetterBox, textCursor})
        UI::SetVisible(world, entity, shown);
    // The frame's collider is the opposite of the picker: off while letters are edited, on when
    // the frame is something to choose.
    UI::SetColliderEnabled(world, inputFrame, !shown);
    // HandleInput reads this flag to decide whether WASD moves the focus and whether letter keys
    // count.
    typing = shown;
}

// Draws from the name object and not from the argument, so the screen shows what the name really
// holds. The picker moves with it, because its place and its two neighbouring letters come from
// the same object.
void LevelEditorSaveAsScene::SetName(const std::string& text)
{
    name.Set(text);
    X::Space& s = world;
    EditorKit::SetText(s, nameField, name.Get());
    s.GetComponent<CTransform>(arrowRoot).SetX(name.PickerX());
    s.GetComponent<CTextBox>(upLetter).SetText(std::string(1, name.UpLetter()), kPickerGrey);
    s.GetComponent<CTextBox>(downLetter).SetText(std::string(1, name.DownLetter()), kPickerGrey);
}

// The edit is already made when SetName is called; passing the name its own text is how the screen
// is refreshed. This and the edits below therefore need Set to accept text that Get returned
// without altering it.
void LevelEditorSaveAsScene::NextLetter()
{
    name.Next();
    SetName(name.Get());
}

void LevelEditorSaveAsScene::PreviousLetter()
{
    name.Previous();
    SetName(name.Get());
}

void LevelEditorSaveAsScene::CommitLetter()
{
    name.Commit();
    SetName(name.Get());
}

void LevelEditorSaveAsScene::EraseLetter()
{
    name.Erase();
    SetName(name.Get());
}

void LevelEditorSaveAsScene::TypeLetter(char letter)
{
    name.Type(letter);
    SetName(name.Get());
}

// The button callbacks copy their action, so the decision may be a temporary, as it is when
// SaveLevel reports a failure.
void LevelEditorSaveAsScene::ShowDialog(const LevelEditor::PopupDecision& decision)
{
    dialog->SetTitle(decision.title);
    dialog->SetMessage(LevelEditor::FitToPopup(decision.message));
    std::vector<UIModal::ButtonSpec> specs;
    for (const LevelEditor::PopupButton& button : decision.buttons)
        specs.push_back({button.label,
                         [this, action = button.action](X::Space&, X::Entity)
                         {
                             UI::PlaySound(UI::kSoundAccepted);
                             // The focus is released before SaveLevel, because a failed save opens
                             // this same dialog again. Released afterwards, it would act on the
                             // new message instead of the answered one.
                             dialog->ReleaseFocus();
                             // Any other action just dismisses the pop-up and leaves the name as
                             // typed.
                             if (action == LevelEditor::PopupAction::SaveTypedName)
                                 SaveLevel();
                         }});
    (void)dialog->SetButtons(specs);
    dialog->Open();
}

void LevelEditorSaveAsScene::ValidateName()
{
    UI::PlaySound(UI::kSoundAccepted);
    const LevelEditor::PopupDecision decision =
        LevelEditor::SaveAsPopup(LevelEditor::CheckSaveAsName(name.Trimmed()));
    // A decision that does not open a pop-up means there is nothing to ask, so the save goes ahead
    // at once.
    if (decision.opens)
        ShowDialog(decision);
    else
        SaveLevel();
}

void LevelEditorSaveAsScene::SaveLevel()
{
    const std::string reason = LevelEditor::SaveAsLocal(*levelData, name.Trimmed());
    // An empty reason means success. Otherwise the scene stays, so the player can change the name
    // and try again.
    if (!reason.empty())
    {
        ShowDialog(LevelEditor::SaveFailure(reason));
        return;
    }
    skeleton.Leave(&EditorKit::PopDialog);
}

void LevelEditorSaveAsScene::HandleInput(const Input::MappedInput& input)
{
    const auto root = [this]() -> CUIContext& { return world.GetComponent<CUIContext>(contextRoot); };
    // WASD counts as directions only when not typing, which leaves those keys free to be letters
    // of the name.
    const auto either = [&](const char* action, const char* wasd)
    { return input.HasAction(action) || (!typing && input.HasAction(wasd)); };
    // One chain, so a call makes at most one of these moves; up wins if several arrive together.
    if (either("ACTION_Up", "ACTION_Up_WASD"))
        (void)root().NavigateUp();
    else if (either("ACTION_Down", "ACTION_Down_WASD"))
        (void)root().NavigateDown();
    else if (either("ACTION_Left", "ACTION_Left_WASD"))
        (void)root().NavigateLeft();
    else if (either("ACTION_Right", "ACTION_Right_WASD"))
        (void)root().NavigateRight();
    else if (input.HasAction("ACTION_Accept_SaveAs"))
        (void)root().Accept();
    else if (input.HasAction("ACTION_BACK_SaveAs"))
    {
        // The contexts get the first chance to use Back; the dialog closes when they have no use
        // for it.
        if (!root().Back())
            EditorKit::CloseDialog(skeleton);
    }
    else if (typing && input.HasAction("ACTION_Backspace"))
        EraseLetter();
    // Read again after the chain, since Accept or Back may just have ended typing; a letter in the
    // same input is then ignored.
    if (!typing)
        return;
    std::string action = "ACTION_ ";
    for (const char letter : LevelEditor::SaveAsName::kAlphabet)
    {
        // The trailing blank is overwritten in turn, so the letter A looks up ACTION_A without
        // building a new string for each letter.
        action.back() = letter;
        // There is no break: letters that arrive in one input are each typed, in the alphabet's
        // order and not in the order of the key presses.
        if (input.HasAction(action))
            TypeLetter(letter);
    }
}

void LevelEditorSaveAsScene::Update(float dt)
{
    if (!skeleton.Step(dt))
        return;
    if (!blinkTimer.IsFinished())
    {
        blinkTimer.Advance(dt);
        const float p = blinkTimer.GetProgress();
        // The fifth power minus 0.1 keeps the bar dark for most of the sweep: progress 0.5 gives
        // 0.03 - 0.1, clamped to 0, while 0.8 gives about 0.23 and 1 gives 0.9.
        EditorKit::SetAlpha(world, textCursor, std::clamp(p * p * p * p * p - 0.1f, 0.0f, 1.0f));
        // Turning round at the end sends the progress back along the same curve, so the bar fades
        // out as it faded in.
        if (blinkTimer.IsFinished())
            blinkTimer.SetReversed(!blinkTimer.IsReversed());
    }
    cursor->Update(dt);
}
