/*
 * Owns the running mode and swaps in a pending one at a fixed point of the frame. ApplyPendingMode
 * retires the old mode, queues the scene changes and runs that queue at once.
 */
#include "Game/Match/GameModeHolder.h"

#include "Engine/Source/Core/Countdown.h"
#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/Core/SceneManager.h"
#include "Game/Match/GameMode.h"

GameModeHolder::GameModeHolder(SceneManager* sceneManager)
    : m_sceneManager(sceneManager), m_currentMode(std::make_unique<NoGameMode>(sceneManager))
{
    m_currentMode->Activate();
}

GameModeHolder::~GameModeHolder()
{
    DestroyCurrentMode();
}

// The pending mode is not activated here; ApplyPendingMode does that later.
void GameModeHolder::SetPendingMode(GameMode* mode)
{
    m_pendingMode.reset(mode);
}

void GameModeHolder::Update(float dt)
{
    if (m_currentMode)
        m_currentMode->Update(dt);
}

void GameModeHolder::ApplyPendingMode()
{
    if (!m_pendingMode)
        return;
    DestroyCurrentMode();
    m_currentMode = std::move(m_pendingMode);

    // Pops are only queued, so the stack keeps its size during the loop and the count is taken
    // once.
    const size_t sceneCount = m_sceneManager->GetStack().size();
    for (size_t i = 0; i < sceneCount; ++i)
        SceneManager::PopScene(m_sceneManager);
    // The mode is activated before its first scene is queued: Start may fill the sequence read
    // below, and the mode's handlers must hear that push.
    m_currentMode->Activate();
    const std::vector<SceneId>& sequence = m_currentMode->sceneSequence;
    const int64_t step = m_currentMode->stepIndex;
    if (step >= 0 && step < static_cast<int64_t>(sequence.size()))
        SceneManager::PushScene(m_sceneManager, sequence[static_cast<size_t>(step)]);
    Delegate::UpdateCountdownList(Delegate::GetCountdownQueue(SceneManager::kActionQueue), Engine::GetDeltaTime());
}

void GameModeHolder::DestroyCurrentMode()
{
    if (!m_currentMode)
        return;
    // Deactivate asserts an active mode, and the mode's destructor asserts an inactive one.
    if (m_currentMode->IsActive())
        m_currentMode->Deactivate();
    m_currentMode.reset();
}
