#include "Game/Match/WinnerScene.h"

#include "Engine/Source/AudioInterface/Audio.h"
#include "Engine/Source/Core/FlagRegistry.h"
#include "Game/Match/CreateGameMode.h"
#include "Game/Match/KorvaneGameMode.h"
#include "Game/Match/MatchContent.h"

namespace
{
const bool kFlagRegistered = (RegisterFlag(kMatchMusicPlaying, "The match music is playing", false), true);
}

WinnerScene::WinnerScene()
{
    (void)kFlagRegistered;
}

WinnerScene::~WinnerScene()
{
    (void)Audio::ExecuteActionOnEvent(MatchContent::kMatchMusicEvent);
    if (auto flag = FlagRegistry().find(kMatchMusicPlaying); flag != FlagRegistry().end())
        flag->second.value = false;
}

void WinnerScene::SetResults(std::vector<MatchRules::WinnerRow> results, KorvaneGameMode& from)
{
    rows = std::move(results);
    m_mode = &from;
}

void WinnerScene::Update(float dt)
{
    IScene::Update(dt);
    if (m_promptDelay > 0.0f)
    {
        m_promptDelay -= dt;
        if (m_promptDelay <= 0.0f)
            m_inputEnabled = true;
    }
}

void WinnerScene::Continue()
{
    if (m_continued || m_mode == nullptr)
        return;
    m_continued = true;
    if (KorvaneGameMode* next = CreateGameMode(m_mode->GetModeIndex()))
        next->CopyPlayers(*m_mode);
}
