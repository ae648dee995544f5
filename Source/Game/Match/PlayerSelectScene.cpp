/*
 * Ties input devices to four character panels and decides each frame whether the scene stays, goes
 * on or goes back. Events reach HandleInput, which passes them to the device's panel, lets a new
 * device join or notes that Back is held. Update then reads the panels and that flag, so timing is
 * kept per frame and not per event. A device has an entry in m_devicePanels from joining until its
 * panel is free again, and the countdown rules count those entries. Both directions leave through
 * StartExit.
 */
#include "Game/Match/PlayerSelectScene.h"

#include "Engine/Source/AudioInterface/Audio.h"
#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/Core/SceneManager.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/Input/InputManager.h"
#include "Game/Levels/LevelData.h"
#include "Game/Match/MatchScreensContent.h"
#include "Game/Match/PlayerPalette.h"
#include "Game/Match/UIPlayerSelect.h"
#include "Game/Rendering/CTextBox.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/UI/UIHelpers.h"
#include "Game/UI/UIPrompt.h"

#include <algorithm>
#include <iostream>

namespace
{
constexpr glm::vec4 kTitleBlue{0.0f, 0.765f, 1.0f, 1.0f};
} // namespace

PlayerSelectScene::PlayerSelectScene() : m_skeleton(this, world, "UIContext", &PlayerSelectScene::OnDeviceInput)
{
    Build();
    // The unary plus turns the captureless lambda into a plain function pointer, so the scene has
    // to travel as the subscriber argument. The handle is kept for the destructor.
    m_deviceDisconnected = Input::InputManager::OnDeviceDisconnected.Subscribe(
        this, +[](PlayerSelectScene* scene, int32_t device) { scene->OnDeviceDisconnected(device); }, 0);
    Audio::StartMenuMusic();
}

PlayerSelectScene::~PlayerSelectScene()
{
    // The event belongs to the input manager, not to this scene; a subscription left behind would
    // call into a destroyed object.
    Input::InputManager::OnDeviceDisconnected.Unsubscribe(m_deviceDisconnected);
}

void PlayerSelectScene::Build()
{
    X::Space& s = world;
    const std::weak_ptr<AssetRegistry::Package> package = UI::GetPackage(MatchScreensContent::kPlayerSelectPackage);

    m_background = s.CreateEntity();
    UI::CreateSprite(s, m_background, "Background", package, "Background", {1.0f, 1.0f}, {0.0f, 0.0f}, true);
    s.GetComponent<CTransform>(m_background).SetLayer(-0.1f);
    // UpdateCountdown drives the w component as the countdown's glow, so it has to begin at zero.
    s.GetComponent<CUniformsForward>(m_background).flashColour = glm::vec4(0.0f);

    const X::Entity title = s.CreateEntity();
    UI::CreateText(s, title, "SELECT YOUR CHARACTER", "SelectYourCharacter", {1.0f, 1.0f}, {320.0f, 340.0f},
                   {20.0f, 20.0f}, false);
    s.GetComponent<CTextBox>(title).SetColour(kTitleBlue);

    m_root = UI::CreateGroup(s, X::NullEntity, "PlayerSelectRoot", {125.0f, 220.0f});

    m_warning = s.CreateEntity();
    UI::CreateText(s, m_warning, "PLAYERS MUST HAVE DIFFERENT COLORS TO CONTINUE", "DuplicateText", {480.0f, 20.0f},
                   {320.0f, 80.0f}, {11.0f, 11.0f}, false, "Fonts:Vector:SourceCodePro");
    UI::SetVisible(s, m_warning, false);

    // The back button; its caption stands on an entity of its own so that
    // the button's scale does not scale the glyphs.
    const X::Entity back = s.CreateEntity();
    UI::AddNode(s, back, X::NullEntity);
    UI::CreateSprite(s, back, "Back Button Root", package, "BackButtonBackground", {71.87f, 40.744f},
                     {39.332f, 24.676f}, false);
    s.GetComponent<CUniformsForward>(back).colour.a = 0.5f;
    const X::Entity backText = s.CreateEntity();
    UI::CreateText(s, backText, "BACK", "Back Button Text", {1.0f, 1.0f}, glm::vec2(39.332f, 24.676f),
                   {12.0f, 12.0f}, false, "Fonts:Vector:OperationalAmplifier");
    CTextBox& caption = s.GetComponent<CTextBox>(backText);
    caption.offset = {1.5f, 7.0f};
    caption.SetColour(kTitleBlue);

    m_bar = s.CreateEntity();
    UI::AddNode(s, m_bar, back);
    UI::CreateSprite(s, m_bar, "Bar", package, "BackButtonBar", {0.559f, 1.0f}, {-0.08f, 0.0f}, false);
    s.GetComponent<CTransform>(m_bar).SetLayer(-0.001f);
    CUniformsForward& bar = s.GetComponent<CUniformsForward>(m_bar);
    // Update writes 1 minus the hold here, so 1 matches a hold of zero.
    bar.fill = 1.0f;
    bar.colour.a = 0.8f;

    m_prompt = UIPrompt::Create(s, {1.0f, 1.0f}, {510.0f, 15.0f}, 0.0f);

    // The panels stand at x 0, 130, 260 and 390 under the root, and their array order is the order
    // in which joining devices take them.
    for (int i = 0; i < 4; ++i)
        m_panels[static_cast<size_t>(i)] =
            UIPlayerSelect::Create(s, m_root, {130.0f * static_cast<float>(i), 0.0f}, i);
}

void PlayerSelectScene::OnDeviceInput(void* listener, int32_t deviceId, Input::MappedInput input)
{
    // The listener arrives untyped; OwnerOf recovers the scene so that the member handler can run
    // with the device id.
    SceneInputListener<PlayerSelectScene>::OwnerOf(listener)->HandleInput(deviceId, input);
}

// The pointer is borrowed: the shared pointers of the scene keep the panel alive.
UIPlayerSelect* PlayerSelectScene::FindPanel(int32_t deviceId) const
{
    const auto found = m_devicePanels.find(deviceId);
    return found == m_devicePanels.end() ? nullptr : found->second.get();
}

// The device must not have a panel yet. A second call would overwrite its map entry and leave the
// earlier panel joined with no device; HandleInput calls this just for devices it did not find.
void PlayerSelectScene::AssignDeviceToFreePanel(int32_t deviceId)
{
    for (const std::shared_ptr<UIPlayerSelect>& panel : m_panels)
    {
        if (panel->GetState() == UIPlayerSelect::kFree)
        {
            m_devicePanels[deviceId] = panel;
            panel->Join(deviceId);
            return;
        }
    }
}

void PlayerSelectScene::OnDeviceDisconnected(int32_t deviceId)
{
    if (const auto found = m_devicePanels.find(deviceId); found != m_devicePanels.end())
    {
        // Leave has to come before the erase, which invalidates the iterator. The panel itself
        // lives on in m_panels.
        found->second->Leave();
        m_devicePanels.erase(found);
    }
}

void PlayerSelectScene::HandleInput(int32_t deviceId, const Input::MappedInput& input)
{
    // Input is dropped once the exit has begun, so that the choices stand still while the scene
    // leaves.
    if (m_skeleton.IsLeaving())
        return;
    if (const auto found = m_devicePanels.find(deviceId); found != m_devicePanels.end())
    {
        // A copy of the pointer, so the panel does not depend on the map entry while it handles
        // the input.
        const std::shared_ptr<UIPlayerSelect> panel = found->second;
        panel->HandleInput(input);
        // A panel that freed itself has let its device go. Without the erase the device would
        // still count as joined and could not accept again.
        if (panel->GetState() == UIPlayerSelect::kFree)
            m_devicePanels.erase(deviceId);
        // Returning here keeps a joined device's Back out of the hold below, even for the press
        // that has just freed its panel.
        return;
    }
    if (input.HasAction("ACTION_Accept"))
        AssignDeviceToFreePanel(deviceId);
    // Just a flag, so several devices holding Back in one frame still add one frame of time.
    if (input.HasState("STATE_Back"))
        m_backHeldThisFrame = true;
}

void PlayerSelectScene::StartExit(bool goBack)
{
    m_goBack = goBack;
    m_skeleton.Leave(
        [this]
        {
            // The body may act once; a second run would invoke onNext or replace the scenes again.
            if (m_left)
                return;
            m_left = true;
            if (m_goBack)
                LeaveBackwards();
            else
                onNext.Invoke();
        });
}

void PlayerSelectScene::LeaveBackwards()
{
    Engine* engine = Engine::Get();
    if (engine == nullptr)
        return;
    const bool testPlay = engine->levelData && engine->levelData->testPlay;
    const char* name = testPlay ? kLevelEditorScene : kModeSelectScene;
    const SceneId next = engine->sceneManager.FindSceneByName(name);
    if (next.type == nullptr)
    {
        std::cout << "Player select: no scene is registered as \"" << name << "\"; staying on the player select\n";
        return;
    }
    // Ended after the lookup has succeeded, so a missing editor scene leaves the test play as it
    // was.
    if (testPlay)
        engine->levelData->EndTestPlay();
    SceneManager::ReplaceScenes(&engine->sceneManager, next);
}

void PlayerSelectScene::Update(float dt)
{
    if (!m_skeleton.Step(dt))
    {
        // A hold seen while the skeleton does not let the scene run is dropped, or it would count
        // in a later frame.
        m_backHeldThisFrame = false;
        return;
    }
    m_prompt->Update(dt);
    UpdateCountdown(dt);

    // UpdateCountdown may just have started the forward exit; going on could let a finished Back
    // hold turn m_goBack over.
    if (m_skeleton.IsLeaving())
    {
        m_backHeldThisFrame = false;
        return;
    }
    // Back: the bar fills while it is held and drains twice as fast.
    if (m_backHeldThisFrame)
    {
        const Engine* engine = Engine::Get();
        m_backHold += engine != nullptr ? engine->GetDeltaTime() : dt;
        if (m_backHold > kBackHoldLength)
            StartExit(true);
    }
    else
    {
        // Letting go after 0.6 s drains the hold in 0.3 s, so a quick second press resumes from
        // what is left.
        m_backHold = std::max(0.0f, m_backHold - 2.0f * dt);
    }
    m_backHeldThisFrame = false;
    // A hold of 0.25 s gives a fill of 0.75. The range ends at 0 because kBackHoldLength is 1;
    // another length would need the hold divided by it.
    world.GetComponent<CUniformsForward>(m_bar).fill = 1.0f - std::min(m_backHold, kBackHoldLength);
}

void PlayerSelectScene::UpdateCountdown(float dt)
{
    X::Space& s = world;
    size_t ready = 0;
    for (const auto& [device, panel] : m_devicePanels)
        ready += panel->GetState() == UIPlayerSelect::kReady ? 1 : 0;
    const size_t joined = m_devicePanels.size();

    // With three joined and two ready this fails, and the branch below calls off a running
    // countdown.
    if (joined > 0 && ready > 1 && ready == joined)
    {
        // One place per palette row, so Row has to return less than 16.
        std::array<bool, 16> taken{};
        bool repeated = false;
        for (const auto& [device, panel] : m_devicePanels)
        {
            const size_t colour = PlayerColours::Row(panel->GetColours()[0]);
            if (taken[colour])
            {
                repeated = true;
                break;
            }
            taken[colour] = true;
        }
        if (repeated)
        {
            if (!m_warningShown)
            {
                UI::SetVisible(s, m_warning, true);
                m_warningShown = true;
            }
        }
        else if (!m_countdownRunning)
        {
            // Refilled at each start, so a countdown that was called off begins again at full
            // length.
            m_countdownLength = kCountdownLength;
            m_countdownRemaining = kCountdownLength;
            m_countdownRunning = true;
        }
    }
    else
    {
        if (m_warningShown)
        {
            UI::SetVisible(s, m_warning, false);
            m_warningShown = false;
        }
        m_countdownRunning = false;
    }

    // A lone player cannot meet the two-player condition above, so F1 leaves forwards at once. An
    // empty answer counts as not pressed.
    if (joined == 1 && ready == 1)
    {
        const std::optional<bool> f1 =
            Input::InputManager::Get() ? Input::InputManager::Get()->IsInputPressed("Raw_Scancode_F1", -1)
                                       : std::nullopt;
        if (f1.value_or(false))
            StartExit(false);
    }

    float& effect = s.GetComponent<CUniformsForward>(m_background).flashColour.w;
    if (m_countdownRunning)
    {
        m_countdownRemaining -= dt;
        // Squaring makes the glow start slowly: with half the time left t is 0.5 and the effect
        // 0.25.
        const float t = m_countdownLength > 0.0f ? 1.0f - m_countdownRemaining / m_countdownLength : 0.0f;
        effect = t * t;
        if (m_countdownRemaining <= 0.0f)
            StartExit(false);
    }
    else
    {
        // Fades from 1 to 0 in a quarter of a second instead of jumping when the countdown is
        // called off.
        effect = std::max(0.0f, effect - 4.0f * dt);
    }
}
