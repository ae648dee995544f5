/*
 * Keeps one process-wide flag that starts true and, once cleared, stays false until it is reset.
 */
#include "Game/LevelEditor/FirstVisit.h"

namespace LevelEditor
{
namespace
{
bool firstVisit = true;
}

bool IsFirstVisit()
{
    return firstVisit;
}

void ClearFirstVisit()
{
    firstVisit = false;
}

void ResetFirstVisitForTests()
{
    firstVisit = true;
}
} // namespace LevelEditor
