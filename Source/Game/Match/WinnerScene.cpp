/*
 * Shows the ranked results of a match and turns one accepted press into the next match. SetResults
 * stores the rows and the mode and builds the screen; Update then counts down a delay before it
 * shows the prompt and opens input. HandleInput passes a press on to Continue, which needs the
 * mode given to SetResults to be still alive.
 */
#include "Game/Match/WinnerScene.h"

#include "Engine/Source/AudioInterface/Audio.h"
#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/Core/FlagRegistry.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Game/Match/CreateGameMode.h"
#include "Game/Match/KorvaneGameMode.h"
#include "Game/Match/MatchContent.h"
#include "Game/Match/TestPlayReturn.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/UI/UIHelpers.h"
#include "Game/UI/UIPlayerPortrait.h"
#include "Game/UI/UIPrompt.h"

#include <string>

namespace
{
// The comma expression registers the flag during static initialisation and yields true whatever
// RegisterFlag returns.
const bool kFlagRegistered = (RegisterFlag(kMatchMusicPlaying, "The match music is playing", false), true);

glm::vec4 ColourOf(const MatchRules::WinnerRow& row)
{
    return {row.colour[0] / 255.0f, row.colour[1] / 255.0f, row.colour[2] / 255.0f, 1.0f};
}

// Join orders count from zero, so joinOrder 0 reads "P1".
std::string PlayerLabel(const MatchRules::WinnerRow& row)
{
    return "P" + std::to_string(row.joinOrder + 1);
}
} // namespace

WinnerScene::WinnerScene() : m_skeleton(this, world, "UIContext")
{
    (void)kFlagRegistered;
}

WinnerScene::~WinnerScene()
{
    (void)Audio::ExecuteActionOnEvent(MatchContent::kMatchMusicEvent);
    // The flag is looked up and changed only if present, so leaving the scene never adds an entry.
    if (auto flag = FlagRegistry().find(kMatchMusicPlaying); flag != FlagRegistry().end())
        flag->second.value = false;
}

// Meant to be called once per scene: BuildUI adds entities and portraits without removing earlier
// ones.
void WinnerScene::SetResults(std::vector<MatchRules::WinnerRow> results, KorvaneGameMode& from)
{
    rows = std::move(results);
    m_mode = &from;
    BuildUI();
}

void WinnerScene::BuildUI()
{
    X::Space& s = world;
    const std::weak_ptr<AssetRegistry::Package> textures = UI::GetPackage(kTextures);

    const X::Entity background = s.CreateEntity();
    UI::CreateSprite(s, background, "Background", textures, "Background", {1.0f, 1.0f}, {0.0f, 0.0f}, true);
    s.GetComponent<CTransform>(background).SetLayer(-0.1f);
    s.GetComponent<CUniformsForward>(background).colour = {0.6f, 0.6f, 0.6f, 1.0f};

    // Text boxes scale their glyphs by the transform, so the heading keeps a
    // unit scale and takes its size from the font size alone.
    UI::CreateText(s, s.CreateEntity(), "RESULTS", "Results", {1.0f, 1.0f}, {420.0f, 300.0f}, {44.0f, 44.0f}, false);
    const X::Entity losersRoot = UI::CreateGroup(s, X::NullEntity, "LosersRoot", {300.0f, 130.0f});

    m_prompt = UIPrompt::Create(s, {1.0f, 1.0f}, {510.0f, 20.0f}, 0.0f);
    m_prompt->SetSelectText("CONTINUE");
    m_prompt->SetBackText("CONTINUE");
    m_prompt->SetVisible(false);

    // Rows beyond the four place labels get no portrait.
    for (size_t i = 0; i < rows.size() && i < kPlaceLabels.size(); ++i)
    {
        const MatchRules::WinnerRow& row = rows[i];
        const std::string prefix = "PlayerPortrait" + std::to_string(i) + "_";
        const bool winner = i == 0;
        const glm::vec2 scale = winner ? glm::vec2(1.5f) : glm::vec2(1.0f);
        // The winner has no parent and stands at its own position. The others are placed relative
        // to LosersRoot: i = 1, 2, 3 give x = 0, 120, 240. The unsigned i - 1 is evaluated only
        // for i of at least 1, so it cannot wrap.
        const glm::vec2 position = winner ? glm::vec2(120.0f, 170.0f) : glm::vec2((i - 1) * 120.0f, 0.0f);
        std::shared_ptr<UIPlayerPortrait> portrait =
            UIPlayerPortrait::Create(s, winner ? X::NullEntity : losersRoot, scale, position, prefix, PlayerLabel(row),
                                     kPlaceLabels[i], ColourOf(row), row.portraitTexture);
        portrait->SetTopTextSize({30.0f, 30.0f});
        m_portraits.push_back(std::move(portrait));
    }
}

void WinnerScene::HandleInput(const Input::MappedInput& input)
{
    // Presses during the delay are dropped, not kept for later.
    if (!m_inputEnabled)
        return;
    if (input.HasAction("ACTION_Accept") || input.HasAction("ACTION_Back") || input.HasAction("ACTION_Start"))
        Continue();
}

void WinnerScene::Update(float dt)
{
    if (!m_skeleton.Step(dt))
        return;
    // The delay runs only in frames where Step returns true. Once it reaches zero or less this
    // block is not entered again, so input opens once.
    if (m_promptDelay > 0.0f)
    {
        m_promptDelay -= dt;
        if (m_promptDelay <= 0.0f)
        {
            m_inputEnabled = true;
            if (m_prompt)
                m_prompt->SetVisible(true);
        }
    }
    if (m_inputEnabled && m_prompt)
        m_prompt->Update(dt);
}

void WinnerScene::Continue()
{
    if (m_continued || m_mode == nullptr)
        return;
    // Set before anything is tried, so a call that creates no mode is not repeated by a later
    // press.
    m_continued = true;
    // A test play goes back to the editor instead of starting another match.
    if (Engine* engine = Engine::Get(); engine != nullptr && TestPlay::ReturnToEditor(*engine))
        return;
    if (KorvaneGameMode* next = CreateGameMode(m_mode->GetModeIndex()))
        next->CopyPlayers(*m_mode);
}
