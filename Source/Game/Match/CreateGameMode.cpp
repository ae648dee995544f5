#include "Game/Match/CreateGameMode.h"

namespace
{
std::optional<int> pendingGameMode;
}

void CreateGameMode(int index)
{
    if (index >= 0 && index < GameModes::kCount)
        pendingGameMode = index;
}

std::optional<int> TakePendingGameMode()
{
    const std::optional<int> pending = pendingGameMode;
    pendingGameMode.reset();
    return pending;
}
