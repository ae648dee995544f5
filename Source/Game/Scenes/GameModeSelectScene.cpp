/*
 * Builds the mode list and turns a choice into a leave step. The constructor creates the entities,
 * copies the mode catalogue into m_rows and has BuildButton hang one button per row. The callbacks
 * set there do the screen's work: focus moves the one shared highlight and swaps the description
 * text, and accepting hands the skeleton a step that creates the mode. HandleInput passes
 * navigation and accept on to the UI context, and Update steps the skeleton before the prompt and
 * the cursor. A button's index in the group is also its index in m_rows, so both must be filled in
 * the same order.
 */
#include "Game/Scenes/GameModeSelectScene.h"

#include "Engine/Source/AudioInterface/Audio.h"
#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/Match/CreateGameMode.h"
#include "Game/Rendering/CTextBox.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/Scenes/GameMainMenuScene.h"
#include "Game/Scenes/MenuParts.h"
#include "Game/Scenes/ScenesContent.h"
#include "Game/UI/CUICollider.h"
#include "Game/UI/CUIContext.h"
#include "Game/UI/CUISelectable.h"
#include "Game/UI/UIFonts.h"
#include "Game/UI/UIHelpers.h"
#include "Game/UI/UIPrompt.h"
#include "Game/UI/UIVirtualCursor.h"

#include <cctype>

namespace
{
constexpr glm::vec4 kAccentColour{0.0f, 0.765f, 1.0f, 1.0f};
constexpr glm::vec4 kHighlightColour{0.0f, 0.765f, 1.0f, 0.4f};
constexpr glm::vec2 kButtonSize{260.0f, 30.0f};
constexpr glm::vec2 kButtonHitSize{120.0f, 8.0f};

// Changes its own by-value copy, so the catalogue's name keeps its case. It maps byte by byte, so
// it suits single-byte names only.
std::string UpperCase(std::string text)
{
    // The cast to unsigned char is needed because std::toupper is undefined for negative values
    // other than EOF, which a plain char above 127 can become.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}
} // namespace

GameModeSelectScene::GameModeSelectScene() : m_skeleton(this, world, "UIContext"), m_buttons(world)
{
    X::Space& s = world;
    const std::weak_ptr<AssetRegistry::Package> textures = UI::GetPackage(ScenesContent::kGameModeSelectPackage);
    const std::string font = FontSourceCodePro().GetAssetName();

    // The handles are all made before anything is built, so callbacks and child nodes can refer to
    // entities whose components come later.
    m_contextRoot = s.CreateEntity();
    const X::Entity background = s.CreateEntity();
    const X::Entity title = s.CreateEntity();
    const X::Entity line = s.CreateEntity();
    m_backgroundOverlay = s.CreateEntity();
    m_description = s.CreateEntity();
    m_buttonsRoot = s.CreateEntity();
    m_highlight = s.CreateEntity();
    for (int i = 0; i < GameModes::kCount; ++i)
        m_buttons.Add(s.CreateEntity());

    // Must run before the description and the buttons are built, as both read m_rows. The
    // catalogue needs at least one mode, since front() on an empty vector is undefined.
    for (int i = 0; i < GameModes::kCount; ++i)
    {
        const GameModeInfo& info = GetGameModeInfo(i);
        m_rows.push_back({UpperCase(info.name), info.description, i});
    }

    FrontEnd::BuildContextRoot(s, m_contextRoot);
    FrontEnd::BuildBackground(s, background, ScenesContent::kGameModeSelectPackage);
    UI::CreateSprite(s, m_backgroundOverlay, "Background", textures, "BackgroundOverlay", {1.0f, 1.0f}, {0.0f, 0.0f},
                     true);
    s.GetComponent<CTransform>(m_backgroundOverlay).SetLayer(-0.09f);
    // Set once: this screen does not pulse.
    s.GetComponent<CUniformsForward>(m_backgroundOverlay).colour = MenuBackgroundColour();

    UI::CreateText(s, title, "SELECT GAME MODE", "Select Game Mode", {1.0f, 1.0f}, {320.0f, 315.0f}, {1.0f, 30.0f},
                   false);

    UI::CreateSprite(s, line, "Line", textures, "BackgroundLine", {640.0f, 27.0f}, {320.0f, 302.0f}, false);
    s.GetComponent<CTransform>(line).SetLayer(-0.08f);
    s.GetComponent<CUniformsForward>(line).colour = kAccentColour;

    UI::CreateSprite(s, m_description, "Description", textures, "ButtonOutline", {290.0f, 80.0f}, {320.0f, 70.0f},
                     false);
    // Starts with the first row's description, matching the button that is made the default below.
    CTextBox& description = s.AddComponent<CTextBox>(m_description, font, m_rows.front().description, 0);
    description.fontSize = 8.0f;
    description.offset = {10.0f, 20.0f};

    // The root gets its node and transform before BuildButton attaches the buttons to it.
    UI::AddNode(s, m_buttonsRoot, X::NullEntity);
    s.AddComponent<CTransform>(m_buttonsRoot, glm::vec2{320.0f, 260.0f}, glm::vec2{1.0f, 1.0f});
    s.AddComponent<CName>(m_buttonsRoot, "Buttons Root");

    UI::CreateSprite(s, m_highlight, "Button Back", textures, "ButtonBack", kButtonSize, {160.0f, 250.0f}, false);
    s.GetComponent<CTransform>(m_highlight).SetLayer(-0.05f);
    s.GetComponent<CUniformsForward>(m_highlight).colour = kHighlightColour;

    m_buttons.ForEach([this](X::Space& space, X::Entity entity, int index) { BuildButton(space, entity, index); });
    m_buttons.LinkNeighbours(false, true);

    m_cursor = FrontEnd::MakeCursor(s, kCursorDepth);
    m_prompt = UIPrompt::Create(s, {1.0f, 1.0f}, {510.0f, 20.0f}, 0.0f);

    // Focus comes last because the select callback needs the highlight's transform and the
    // description's text box. The default is named before the context is activated.
    s.GetComponent<CUISelectable>(m_buttons.GetMembers().front()).SetAsDefault();
    s.GetComponent<CUIContext>(m_contextRoot).Activate();
    Audio::StartMenuMusic();
}

// Expects m_rows[index] to be filled and the buttons root to have its node. The entity becomes a
// child node first, then gets its sprite, label, collider and selectable.
void GameModeSelectScene::BuildButton(X::Space& space, X::Entity entity, int index)
{
    const Row& row = m_rows[static_cast<size_t>(index)];
    const std::weak_ptr<AssetRegistry::Package> textures = UI::GetPackage(ScenesContent::kGameModeSelectPackage);
    UI::AddNode(space, entity, m_buttonsRoot);
    // The position is relative to the buttons root, so index 2 sits at y = -80, which under the
    // root at 260 comes to 180.
    UI::CreateSprite(space, entity, row.text, textures, "ButtonOutline", kButtonSize,
                     {0.0f, -kButtonSpacing * static_cast<float>(index)}, false);
    space.AddComponent<CTextBox>(entity, FontSourceCodePro().GetAssetName(), row.text, 1).fontSize = 14.0f;
    space.AddComponent<CUICollider>(entity, space, entity, kButtonHitSize);
    CUISelectable& selectable = space.AddComponent<CUISelectable>(entity, space, entity, m_contextRoot);
    // Looks the description up by index when focus arrives, so m_rows must keep its order and size
    // while the buttons live. The highlight is one entity moved from button to button, so a
    // deselect callback is not needed.
    selectable.SetOnSelect(
        [this, index](X::Space& on, X::Entity selected)
        {
            UI::PlaySound(UI::kSoundFocusMoved);
            UI::PlaceRelativeToWorld(on, m_highlight, selected, {0.0f, 0.0f});
            on.GetComponent<CTextBox>(m_description)
                .SetText(m_rows[static_cast<size_t>(index)].description, glm::vec4(1.0f));
        });
    selectable.SetOnAccept(
        [this, mode = row.mode](X::Space&, X::Entity)
        {
            UI::PlaySound(UI::kSoundAccepted);
            // The stored step captures only the mode number and not the scene, so it does not
            // depend on this scene's members when it runs.
            m_skeleton.Leave([mode] { CreateGameMode(mode); });
        });
}

void GameModeSelectScene::Back()
{
    UI::PlaySound(UI::kSoundAccepted);
    m_skeleton.Leave(&GameMainMenuScene::ReplaceAllWithNew);
}

void GameModeSelectScene::HandleInput(const Input::MappedInput& input)
{
    CUIContext& context = world.GetComponent<CUIContext>(m_contextRoot);
    // An else-if chain, so one call performs at most one action: with Down and Accept in the same
    // input, only Down counts.
    if (input.HasAction("ACTION_Down"))
        context.NavigateDown();
    else if (input.HasAction("ACTION_Up"))
        context.NavigateUp();
    else if (input.HasAction("ACTION_Accept"))
        context.Accept();
    else if (input.HasAction("ACTION_Back"))
        Back();
}

void GameModeSelectScene::Update(float dt)
{
    // When Step returns false the rest of the frame is skipped, and neither the prompt nor the
    // cursor is touched.
    if (!m_skeleton.Step(dt))
        return;
    m_prompt->Update(dt);
    // The local shared_ptr keeps the cursor alive until its own Update returns, even if the
    // scene's member is released during that call.
    std::shared_ptr<UIVirtualCursor> cursor = m_cursor;
    cursor->Update(dt);
}
