/*
 * Answers each unlock request with false, whatever the name is.
 */
#include "Game/Match/Achievements.h"

bool Achievements::Unlock(std::string_view /*name*/)
{
    return false;
}
