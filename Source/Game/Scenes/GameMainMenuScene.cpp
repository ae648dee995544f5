/*
 * Builds the main menu from a table of rows and runs it. The focused row carries the flairs, and
 * accepting it leaves by the way its table entry names: a replacement, one that also swaps the
 * music, or the exit question pushed on top. Two hidden key sequences, fed from the same input as
 * the navigation, open further scenes. The menu stays alive under the exit question, so its rows
 * are hidden and its input is blocked until it is back. Every exit goes through the skeleton as a
 * callback.
 */
#include "Game/Scenes/GameMainMenuScene.h"

#include "Engine/Source/AudioInterface/Audio.h"
#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/Match/MatchContent.h"
#include "Game/Rendering/CRender.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/Scenes/ExitConfirmationScene.h"
#include "Game/Scenes/RegisterFrontEndScenes.h"
#include "Game/Scenes/MenuParts.h"
#include "Game/Scenes/ScenesContent.h"
#include "Game/UI/CUICollider.h"
#include "Game/UI/CUIContext.h"
#include "Game/UI/CUISelectable.h"
#include "Game/UI/UIGameVersion.h"
#include "Game/UI/UIHelpers.h"
#include "Game/UI/UIVirtualCursor.h"

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

// An entry's place here is also its index among the buttons, the number its height on screen is
// worked out from, and the argument of AcceptRow. Moving an entry therefore moves the whole row,
// action included.
const std::array<GameMainMenuScene::Row, 6> GameMainMenuScene::kRows = {{
    {"START GAME", "Start Game", FrontEnd::kGameModeSelectSceneName, RowLeave::Replace},
    {"LEVEL EDITOR", "Level Editor", FrontEnd::kLevelEditorSceneName, RowLeave::Replace},
    {"OPTIONS", "Options", FrontEnd::kOptionsSceneName, RowLeave::Replace},
    {"HOW TO PLAY", "HowToPlay", FrontEnd::kHowToPlaySceneName, RowLeave::Replace},
    {"CREDITS", "Credits", FrontEnd::kCreditsSceneName, RowLeave::CreditsReplace},
    {"EXIT GAME", "Exit Game", FrontEnd::kExitConfirmationSceneName, RowLeave::PushExitQuestion},
}};

// Up and Down also move the focus while a sequence is entered. Both sequences hold two of each,
// and the rows wrap round, so the focus ends on the row it started from.
const std::array<const char*, 8> GameMainMenuScene::kPongSequence = {
    "ACTION_Up", "ACTION_Up", "ACTION_Down", "ACTION_Down", "ACTION_Left", "ACTION_Right", "ACTION_Left", "ACTION_Right"};
const std::array<const char*, 8> GameMainMenuScene::kTicTacToeSequence = {
    "ACTION_Left", "ACTION_Left", "ACTION_Right", "ACTION_Right", "ACTION_Up", "ACTION_Down", "ACTION_Up", "ACTION_Down"};

namespace
{
constexpr glm::vec2 kRowHitSize{105.0f, 6.0f};
// Text size 18 rather than 25: the display face is tall for its size, and at
// 25 each row's capitals all but touch the next row's.
constexpr glm::vec2 kRowTextSize{13.0f, 18.0f};
// The flairs are drawn a texel a unit (the root is not scaled), each a line
// that ends in a point at its inner end, so they sit outside the widest row's
// text and point at it.
constexpr float kFlairOffset = 200.0f;
constexpr glm::vec2 kFlairSize{128.0f, 11.0f};

void ReplaceByName(std::string_view name)
{
    SceneManager::ReplaceScenesByName(&Engine::Get()->sceneManager, name);
}

// A screen another library builds may not be in this build yet: what would
// open it says so once and the menu stays as it is.
bool IsRegistered(const char* what, std::string_view name)
{
    // A null type is how the scene manager answers for a name it does not know.
    if (Engine::Get()->sceneManager.FindSceneByName(name).type != nullptr)
        return true;
    // A string_view need not end in a zero byte, so the length is passed along with the
    // characters.
    std::fprintf(stderr, "Main menu: %s opens nothing: no scene is registered as '%.*s'\n", what,
                 static_cast<int>(name.size()), name.data());
    return false;
}

std::vector<std::string> Steps(const std::array<const char*, 8>& steps)
{
    return {steps.begin(), steps.end()};
}
} // namespace

GameMainMenuScene::GameMainMenuScene() : m_buttons(world), m_skeleton(this, world, "UIContext")
{
    X::Space& s = world;
    const std::weak_ptr<AssetRegistry::Package> textures = UI::GetPackage(ScenesContent::kMainMenuPackage);

    m_contextRoot = s.CreateEntity();
    FrontEnd::BuildContextRoot(s, m_contextRoot);
    FrontEnd::BuildBackground(s, s.CreateEntity(), ScenesContent::kMainMenuPackage);

    m_backgroundOverlay = s.CreateEntity();
    UI::CreateSprite(s, m_backgroundOverlay, "Background", textures, "BackgroundOverlay", {1.0f, 1.0f},
                     {0.0f, 0.0f}, true);
    s.GetComponent<CTransform>(m_backgroundOverlay).SetLayer(-0.09f);
    // Set here as well as in Update, which can return before it gets to the colour.
    s.GetComponent<CUniformsForward>(m_backgroundOverlay).colour = MenuBackgroundColour();

    const X::Entity logo = s.CreateEntity();
    UI::CreateSprite(s, logo, "Logo", textures, "KV_Logo_Ascent_Flattened", {371.0f, 210.0f}, {320.0f, 280.0f},
                     false);
    s.GetComponent<CTransform>(logo).SetLayer(0.1f);
    s.GetComponent<CRender>(logo).translucent = true;

    for (size_t i = 0; i < kRows.size(); ++i)
        m_buttons.Add(s.CreateEntity());
    // BuildRow gives each entity its selectable, so it has to run over all rows before they are
    // linked as neighbours.
    m_buttons.ForEach([this](X::Space& space, X::Entity entity, int index) { BuildRow(space, entity, index); });
    m_buttons.LinkNeighbours(false, false); // Down from the last reaches the first

    // Both flairs hang from this one root, so placing the root at a row moves the pair and keeps
    // their distance.
    m_flairRoot = UI::CreateGroup(s, X::NullEntity, "Flair Root", UI::SignedToScreen({0.0f, -0.2f}));
    for (auto [name, texture, x] : {std::tuple{"Flair Left", "FlairLeft", -kFlairOffset},
                                    std::tuple{"Flair Right", "FlairRight", kFlairOffset}})
    {
        const X::Entity flair = s.CreateEntity();
        UI::AddNode(s, flair, m_flairRoot);
        UI::CreateSprite(s, flair, name, textures, texture, kFlairSize, {x, 0.0f}, false);
        s.GetComponent<CRender>(flair).translucent = true;
    }

    m_cursor = FrontEnd::MakeCursor(s, kCursorDepth);
    m_version = UIGameVersion::Create(s, {1.0f, 1.0f}, {5.0f, 5.0f}, 0.0f);

    // Comes after the flair root is made, because focusing the first row may run its select
    // callback, which places that root. The default is chosen before the context is activated.
    s.GetComponent<CUISelectable>(m_buttons.GetMembers().front()).SetAsDefault();
    s.GetComponent<CUIContext>(m_contextRoot).Activate();

    m_ticTacToeSequence.SetSequence(Steps(kTicTacToeSequence));
    m_pongSequence.SetSequence(Steps(kPongSequence));

    Audio::StartMenuMusic();
}

// Static and without arguments, so another scene can hand it to its own skeleton as the callback
// that ends it.
void GameMainMenuScene::ReplaceAllWithNew()
{
    SceneManager::ReplaceScenes(&Engine::Get()->sceneManager, SceneId::Of<GameMainMenuScene>());
}

void GameMainMenuScene::BuildRow(X::Space& space, X::Entity entity, int index)
{
    const Row& row = kRows[static_cast<size_t>(index)];
    UI::AddNode(space, entity, X::NullEntity);
    UI::CreateText(space, entity, row.text, row.entityName, {1.0f, 1.0f}, UI::SignedToScreen({0.0f, RowY(index)}),
                   kRowTextSize, false);
    space.AddComponent<CUICollider>(entity, space, entity, kRowHitSize);
    CUISelectable& selectable = space.AddComponent<CUISelectable>(entity, space, entity, m_contextRoot);
    selectable.SetOnSelect(
        [this](X::Space& on, X::Entity selected)
        {
            // The first selection is the menu's own default focus, not a key press, so it makes no
            // sound. The flairs are placed all the same.
            if (m_firstSelect)
                m_firstSelect = false;
            else
                UI::PlaySound(UI::kSoundFocusMoved);
            UI::PlaceRelativeTo(on, m_flairRoot, selected, {0.0f, 0.0f});
        });
    selectable.SetOnAccept([this, index](X::Space&, X::Entity) { AcceptRow(index); });
}

void GameMainMenuScene::AcceptRow(int index)
{
    const Row& row = kRows[static_cast<size_t>(index)];
    // Asked before the sound and before Leave, so a row whose scene is not registered changes
    // nothing but the log.
    if (!IsRegistered(row.text, row.scene))
        return;
    UI::PlaySound(UI::kSoundAccepted);
    switch (row.leave)
    {
    case RowLeave::Replace:
        m_skeleton.Leave([name = row.scene] { ReplaceByName(name); });
        break;
    case RowLeave::CreditsReplace:
        m_skeleton.Leave(
            [name = row.scene]
            {
                // The music is swapped in the callback, together with the scene change, and not at
                // the moment of the key press. The credits scene relies on this, as it starts no
                // music itself.
                Audio::PostEvent(MatchContent::kCreditsMusicEvent);
                (void)Audio::ExecuteActionOnEvent(MatchContent::kMenuMusicEvent);
                Audio::startMenuMusicFlag = false;
                ReplaceByName(name);
            });
        break;
    case RowLeave::PushExitQuestion:
        OpenExitQuestion();
        break;
    }
}

void GameMainMenuScene::OpenExitQuestion()
{
    // HandleInput returns at once from here on, so the press that closes the question cannot also
    // work the menu. Update lifts the block again.
    m_inputBlocked = true;
    // Pushed, not replaced: this scene stays below the question and is shown again when that is
    // popped.
    m_skeleton.Leave([] { SceneManager::PushScene(&Engine::Get()->sceneManager, SceneId::Of<ExitConfirmationScene>()); });
}

void GameMainMenuScene::HandleInput(const Input::MappedInput& input)
{
    if (m_inputBlocked)
        return;
    CUIContext& context = world.GetComponent<CUIContext>(m_contextRoot);
    // One action per frame, the first that matches: Down wins over Up, and both win over Accept.
    if (input.HasAction("ACTION_Down"))
        context.NavigateDown();
    else if (input.HasAction("ACTION_Up"))
        context.NavigateUp();
    else if (input.HasAction("ACTION_Accept"))
        context.Accept();
    else if (input.HasAction("ACTION_Back"))
    {
        UI::PlaySound(UI::kSoundAccepted);
        // Needs no check for a registered name, since the question is pushed by its type.
        OpenExitQuestion();
    }

    // Sequence first, registration second: the sequence sees every input that gets this far, and
    // the lookup with its message happens only when the sequence is complete.
    if (m_ticTacToeSequence.Update(input) && IsRegistered("the TicTacToe sequence", FrontEnd::kTicTacToeSceneName))
        m_skeleton.Leave([] { ReplaceByName(FrontEnd::kTicTacToeSceneName); });
    if (m_pongSequence.Update(input) && IsRegistered("the Pong sequence", FrontEnd::kPongSceneName))
        m_skeleton.Leave([] { ReplaceByName(FrontEnd::kPongSceneName); });
}

void GameMainMenuScene::SetButtonsVisible(bool visible)
{
    m_buttons.ForEach([visible](X::Space& space, X::Entity entity, int) { UI::SetVisible(space, entity, visible); });
}

void GameMainMenuScene::Update(float dt)
{
    // Done before the step, whose early return would skip it. Between these two states the rows
    // keep the visibility they last had.
    if (m_skeleton.IsEntering())
        SetButtonsVisible(true);
    else if (m_skeleton.IsCovered())
        SetButtonsVisible(false);
    if (!m_skeleton.StepRearming(dt))
        return;

    if (m_inputBlocked)
    {
        // The timer is tested before it is reduced, and runs only in frames that get past the
        // step. With a length of 0.5 and frames of 0.25, two frames count down and the third lifts
        // the block and refills the timer for the next time.
        if (m_inputBlockTimer <= 0.0f)
        {
            m_inputBlocked = false;
            m_inputBlockTimer = kInputBlockLength;
        }
        else
            m_inputBlockTimer -= dt;
    }
    // Held locally so the cursor outlives its own Update whatever that call sets off.
    std::shared_ptr<UIVirtualCursor> cursor = m_cursor;
    cursor->Update(dt);
    world.GetComponent<CUniformsForward>(m_backgroundOverlay).colour = MenuBackgroundColour();
}
