/*
 * Builds the load dialog once in the constructor, then lets focus and accept callbacks drive it.
 * Parallel vectors hold the names, button root, context and button group of each category under
 * the same index, and a row's place in its group is also its place in levelNames. Focusing a row
 * stores its name in selectedLevel, which OnLevelAccepted loads. The list window decides which
 * rows are visible, and ShowWindow copies that decision to the entities, so a change to the window
 * has to be followed by a call to it.
 */
#include "Game/LevelEditor/LevelEditorLoadScene.h"

#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/LevelEditor/EditorPopups.h"
#include "Game/LevelEditor/EditorSceneKit.h"
#include "Game/LevelEditor/LevelEditorContent.h"
#include "Game/Levels/LevelData.h"
#include "Game/Levels/LevelRegistry.h"
#include "Game/Rendering/CTextBox.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/UI/CUICollider.h"
#include "Game/UI/CUIContext.h"
#include "Game/UI/CUISelectable.h"
#include "Game/UI/UIHelpers.h"
#include "Game/UI/UIModal.h"
#include "Game/UI/UIPrompt.h"
#include "Game/UI/UIVirtualCursor.h"

#include <iostream>
#include <numbers>

namespace
{
// Buttons, arrows and the box share this layer, below the texts at kDialogTextLayer (0.92) and the
// error modal at 0.95.
constexpr float kLayer = 0.91f;
constexpr float kPi = std::numbers::pi_v<float>;

void Selected(X::Space& space, X::Entity entity)
{
    UI::PlaySound(UI::kSoundFocusMoved);
    EditorKit::Highlight(space, entity);
}

void Faded(X::Space& space, X::Entity entity, float alpha)
{
    EditorKit::SetAlpha(space, entity, alpha);
}
} // namespace

// The order of the steps matters. Groups, roots and contexts come before AddLevelButton, which
// looks them up by index; the arrows come before SelectCategory, which shows or hides them; and
// the root context is activated last, when the links and defaults are in place.
LevelEditorLoadScene::LevelEditorLoadScene()
    : levelData(Engine::Get()->levelData), skeleton(this, world, "UIContext", 1.0f)
{
    X::Space& s = world;
    const EditorKit::Package package = UI::GetPackage(LevelEditorContent::kLoadPackage);
    // This order fixes the category indices used below. Index 0, the official levels, is the one
    // shown first.
    categories = {LevelRegistry::kOfficialCategory, LevelEditor::Data::kLocalCategory};

    contextRoot = EditorKit::MakeContext(s, X::NullEntity, "ContextRoot");
    std::vector<std::vector<std::string>> listed;
    for (const std::string& category : categories)
    {
        // A warning does not stop the dialog: it goes to the console, and the names returned with
        // it are still listed.
        LevelEditor::CategoryLevels levels = LevelEditor::ListCategoryLevels(category);
        if (!levels.warning.empty())
            std::cout << "Level editor: " << levels.warning << "\n";
        listed.push_back(std::move(levels.names));
        buttonRoots.push_back(UI::CreateGroup(s, X::NullEntity, "ButtonsRoot_" + category, {320.0f, 200.0f}));
        categoryContexts.push_back(EditorKit::MakeContext(s, contextRoot, "ContextRoot_" + category));
        // Makes one empty string per level, so that AddLevelButton can write each name by its
        // index.
        levelNames.emplace_back(listed.back().size());
        categoryGroups.emplace_back(s);
        // The entities are only reserved here and become buttons further down. Adding them in list
        // order is what makes a member's index equal its row.
        for (size_t i = 0; i < listed.back().size(); ++i)
            categoryGroups.back().Add(s.CreateEntity());
    }

    EditorKit::MakeBackground(s, X::NullEntity, package, 0.0f);
    EditorKit::MakeText(s, X::NullEntity, "Load Level", "LOAD LEVEL", {320.0f, 340.0f}, 25.0f);
    EditorKit::MakeText(s, X::NullEntity, "Description", "YOU WILL LOSE UNSAVED CHANGES ON THE CURRENT LEVEL",
                        {320.0f, 310.0f}, 8.0f, EditorKit::kCodeFont);
    EditorKit::MakeText(s, X::NullEntity, "CategoryText", "CATEGORY", {320.0f, 280.0f}, 10.0f);

    categorySelector = s.CreateEntity();
    // The selector is given no accept callback; it acts through its left and right edges instead.
    EditorKit::ButtonLook selectorLook{{120.0f, 20.0f}, kLayer, EditorKit::kCodeFont, 13.0f, {30.0f, 2.0f}, true};
    EditorKit::MakeButton(s, categorySelector, X::NullEntity, contextRoot, "Category", package, "Button",
                          {320.0f, 260.0f}, EditorKit::Upper(categories.front()), selectorLook, nullptr);
    CUISelectable& selector = s.GetComponent<CUISelectable>(categorySelector);
    selector.SetOnSelect(&Selected);
    selector.SetOnEdgeLeft(
        [this](X::Space&, X::Entity)
        {
            UI::PlaySound(UI::kSoundAccepted);
            SelectCategory(Wrap(currentCategory - 1));
        });
    selector.SetOnEdgeRight(
        [this](X::Space&, X::Entity)
        {
            UI::PlaySound(UI::kSoundAccepted);
            SelectCategory(Wrap(currentCategory + 1));
        });
    selector.SetAsDefault();

    // This helper is called only inside the constructor, so it may capture locals by reference.
    // The select and deselect callbacks it registers live longer and therefore capture nothing.
    const auto arrow = [&](X::Entity parent, const char* name, const char* texture, glm::vec2 size,
                           glm::vec2 position, float rotation, auto onAccept)
    {
        const X::Entity entity = s.CreateEntity();
        EditorKit::MakeSprite(s, entity, parent, name, package, texture, size, position, kLayer);
        s.GetComponent<CTransform>(entity).SetRotation(rotation);
        Faded(s, entity, 0.3f);
        s.AddComponent<CUICollider>(entity, s, entity, glm::vec2(2.0f, 2.0f));
        CUISelectable& selectable = s.AddComponent<CUISelectable>(entity, s, entity, contextRoot);
        selectable.SetOnAccept(onAccept);
        selectable.SetOnSelect(
            [](X::Space& space, X::Entity e)
            {
                UI::PlaySound(UI::kSoundFocusMoved);
                Faded(space, e, 1.0f);
            });
        selectable.SetOnDeselect([](X::Space& space, X::Entity e) { Faded(space, e, 0.3f); });
        return entity;
    };
    // Returns a callback that holds its delta by value, as it runs long after this call has ended.
    const auto step = [this](int delta)
    {
        return [this, delta](X::Space&, X::Entity)
        {
            UI::PlaySound(UI::kSoundAccepted);
            SelectCategory(Wrap(currentCategory + delta));
        };
    };
    const auto scroll = [this](int delta)
    {
        return [this, delta](X::Space&, X::Entity)
        {
            UI::PlaySound(UI::kSoundAccepted);
            ScrollList(delta);
        };
    };
    // The side arrows are children of the selector and are measured in fractions of its 120 by 20
    // size: 0.12 and 0.45 come to about 14 by 9, and an x of 0.6 lies 72 units from its centre.
    arrowLeft = arrow(categorySelector, "ArrowLeft", "LeftArrow", {0.12f, 0.45f}, {-0.6f, 0.0f}, 0.0f, step(-1));
    arrowRight = arrow(categorySelector, "ArrowRight", "RightArrow", {0.12f, 0.45f}, {0.6f, 0.0f}, 0.0f, step(1));
    // Both list arrows use the right-pointing picture, turned a quarter circle one way to point up
    // and the other way to point down.
    arrowUp = arrow(X::NullEntity, "ArrowUp", "RightArrow", {15.0f, 15.0f}, {320.0f, 230.0f}, kPi / 2.0f, scroll(-1));
    arrowDown =
        arrow(X::NullEntity, "ArrowDown", "RightArrow", {15.0f, 15.0f}, {320.0f, 20.0f}, -kPi / 2.0f, scroll(1));

    const X::Entity box = s.CreateEntity();
    EditorKit::MakeSprite(s, box, X::NullEntity, "Box", package, "RoundedSquare", {300.0f, 240.0f}, {320.0f, 125.0f},
                          kLayer);

    for (size_t c = 0; c < categories.size(); ++c)
    {
        for (size_t i = 0; i < listed[c].size(); ++i)
            AddLevelButton(static_cast<int>(c), static_cast<int>(i), listed[c][i]);
        // A category without levels has no first row, so front() below must not be reached for it.
        UISelectableGroup& group = categoryGroups[c];
        if (group.GetMembers().empty())
            continue;
        group.LinkNeighbours(false, true);
        CUISelectable& first = s.GetComponent<CUISelectable>(group.GetMembers().front());
        // Links the first row up to the selector. The link back down is made in SelectCategory,
        // since it depends on which category is showing.
        first.SetUp(categorySelector);
        first.SetAsDefault();
    }

    prompt = EditorKit::MakeDialogPrompt(s);
    // The modal is made once and kept hidden; OnLevelAccepted fills it in when a load fails.
    errorModal = UIModal::Create(s, contextRoot, X::NullEntity, 1, 0.95f);
    errorModal->SetPosition({320.0f, 180.0f});
    errorModal->SetVisible(false);
    // The rows were made hidden, so this call is what brings up the first category's list.
    SelectCategory(currentCategory);
    cursor = EditorKit::MakeDialogCursor(s);
    s.GetComponent<CUIContext>(contextRoot).Activate();
}

LevelEditorLoadScene::~LevelEditorLoadScene() = default;

// Adds the count before the second remainder because % keeps the sign in C++. With two categories,
// -1 gives -1, then 1; an index of 2 gives 0.
int LevelEditorLoadScene::Wrap(int category) const
{
    const int count = static_cast<int>(categories.size());
    return ((category % count) + count) % count;
}

// Turns the entity reserved for this row into a button. The constructor must already have made the
// group member, the button root and the name slot.
void LevelEditorLoadScene::AddLevelButton(int category, int row, const std::string& name)
{
    X::Space& s = world;
    const X::Entity entity = categoryGroups[category].GetMembers()[row];
    // The collider starts disabled, matching the hidden button; ShowWindow enables it when the row
    // comes into view.
    EditorKit::ButtonLook look{{250.0f, 30.0f}, kLayer, EditorKit::kCodeFont, 15.0f, {120.0f, 2.0f}, false};
    // Rows hang below their root 30 apart, so row 3 sits at y = -90 and the whole list scrolls by
    // moving the root. Accepting passes no row on: OnLevelAccepted relies on the focus having set
    // selectedLevel first.
    EditorKit::MakeButton(s, entity, buttonRoots[category], categoryContexts[category],
                          "Button_" + categories[category] + "_" + name,
                          UI::GetPackage(LevelEditorContent::kLoadPackage), "Button",
                          {0.0f, -30.0f * static_cast<float>(row)}, EditorKit::Upper(name), look,
                          [this](X::Space&, X::Entity) { OnLevelAccepted(); });
    UI::SetVisible(s, entity, false);
    CUISelectable& selectable = s.GetComponent<CUISelectable>(entity);
    selectable.SetOnSelect(
        [this, category](X::Space& space, X::Entity button)
        {
            Selected(space, button);
            const int k = categoryGroups[category].IndexOf(button);
            selectedLevel = levelNames[category][k];
            // The window follows the focused row, and the entities are rewritten only if its first
            // row really changed.
            const int before = window.GetFirst();
            window.Follow(k);
            if (window.GetFirst() != before)
                ShowWindow();
        });
    // Changing category hides the row that has the focus, so the focus has to move too: to the
    // first row of the new category, or to the selector when that category is empty. Selecting a
    // row also runs its select callback, which updates selectedLevel.
    const auto change = [this](int delta)
    {
        return [this, delta](X::Space& space, X::Entity)
        {
            UI::PlaySound(UI::kSoundAccepted);
            SelectCategory(Wrap(currentCategory + delta));
            const std::vector<X::Entity>& members = categoryGroups[currentCategory].GetMembers();
            (void)space.GetComponent<CUISelectable>(members.empty() ? categorySelector : members.front()).Select();
        };
    };
    selectable.SetOnEdgeLeft(change(-1));
    selectable.SetOnEdgeRight(change(1));
    levelNames[category][row] = name;
}

// The index must be in range already; callers pass it through Wrap. The old category's rows are
// hidden before currentCategory changes, because the loop finds them through it. Passing the
// current index again, as the constructor does, just resets the list.
void LevelEditorLoadScene::SelectCategory(int index)
{
    X::Space& s = world;
    for (const X::Entity member : categoryGroups[currentCategory].GetMembers())
    {
        UI::SetVisible(s, member, false);
        UI::SetColliderEnabled(s, member, false);
    }
    currentCategory = index;
    const std::vector<X::Entity>& members = categoryGroups[currentCategory].GetMembers();
    // Shows the complete list for a moment; ResetListWindow at the end narrows it to the rows in
    // the window.
    for (const X::Entity member : members)
    {
        UI::SetVisible(s, member, true);
        UI::SetColliderEnabled(s, member, true);
    }
    // An empty category gets a null link, so that down from the selector cannot lead to a hidden
    // row of the category shown before.
    s.GetComponent<CUISelectable>(categorySelector).SetDown(members.empty() ? X::NullEntity : members.front());
    EditorKit::SetText(s, categorySelector, EditorKit::Upper(categories[currentCategory]));
    ResetListWindow();
}

void LevelEditorLoadScene::ResetListWindow()
{
    // Counts the current category's rows, so currentCategory has to be set before this runs.
    window.Reset(static_cast<int>(categoryGroups[currentCategory].GetMembers().size()));
    ShowWindow();
}

// Visibility and collider are switched together for rows and arrows, so that the pointer cannot
// hit something that is not drawn.
void LevelEditorLoadScene::ShowWindow()
{
    X::Space& s = world;
    s.GetComponent<CTransform>(buttonRoots[currentCategory]).SetY(window.GetRootY());
    categoryGroups[currentCategory].ForEach(
        [this](X::Space& space, X::Entity member, int k)
        {
            UI::SetVisible(space, member, window.Shows(k));
            UI::SetColliderEnabled(space, member, window.Shows(k));
        });
    UI::SetVisible(s, arrowDown, window.ShowsArrowDown());
    UI::SetColliderEnabled(s, arrowDown, window.ShowsArrowDown());
    UI::SetVisible(s, arrowUp, window.ShowsArrowUp());
    UI::SetColliderEnabled(s, arrowUp, window.ShowsArrowUp());
}

// Moves the window only: the focus and selectedLevel stay as they were, even if the focused row
// scrolls out of view.
void LevelEditorLoadScene::ScrollList(int delta)
{
    if (window.Scroll(delta))
        ShowWindow();
}

void LevelEditorLoadScene::OnLevelAccepted()
{
    UI::PlaySound(UI::kSoundAccepted);
    // On success the dialog only leaves, and PopDialog is handed to the skeleton to close it. On
    // failure it stays open and shows the error.
    if (levelData->Load(selectedLevel, categories[currentCategory]))
    {
        skeleton.Leave(&EditorKit::PopDialog);
        return;
    }
    errorModal->SetTitle(LevelEditor::kErrorTitle);
    errorModal->SetMessage(LevelEditor::LoadErrorMessage(*levelData));
    (void)errorModal->SetButtons({{"OK", [this](X::Space& space, X::Entity)
                                   {
                                       UI::PlaySound(UI::kSoundAccepted);
                                       // The modal gives up the focus before the selector takes
                                       // it, so after an error the player is back at the category
                                       // and not on the row that failed.
                                       errorModal->ReleaseFocus();
                                       (void)space.GetComponent<CUISelectable>(categorySelector).Select();
                                   }}});
    // Opened last, once the title, message and button are set.
    errorModal->Open();
}

// Answers one action per event, the first match in this order. An event holding both ACTION_Up and
// ACTION_Accept only moves the focus.
void LevelEditorLoadScene::HandleInput(const Input::MappedInput& input)
{
    CUIContext* root = &world.GetComponent<CUIContext>(contextRoot);
    if (input.HasAction("ACTION_Up"))
        (void)root->NavigateUp();
    else if (input.HasAction("ACTION_Down"))
        (void)root->NavigateDown();
    else if (input.HasAction("ACTION_Left"))
        (void)root->NavigateLeft();
    else if (input.HasAction("ACTION_Right"))
        (void)root->NavigateRight();
    else if (input.HasAction("ACTION_Accept"))
        (void)root->Accept();
    else if (input.HasAction("ACTION_BACK"))
        EditorKit::CloseDialog(skeleton);
}

void LevelEditorLoadScene::Update(float dt)
{
    // While Step returns false, the prompt, cursor and modal are not updated.
    if (!skeleton.Step(dt))
        return;
    prompt->Update(dt);
    cursor->Update(dt);
    errorModal->Update(dt);
}
