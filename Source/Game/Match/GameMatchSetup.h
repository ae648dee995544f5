#pragma once
// The match's place in the program: made right after the engine, torn down
// around the engine's own shut-down.

class Engine;

namespace GameMatch
{
// Loads the user's statistics, makes the achievements service and the
// game-mode holder, points the engine's frame hooks at the holder, installs
// the mode factory and registers the match scenes this library owns.
void Startup(Engine& engine);
// Stops and deletes the running mode, so no listener outlives it while the
// engine pops the scenes.
void StopMatch(Engine& engine);
// After the engine's shut-down: the last save of the statistics.
void SaveStatistics(Engine& engine);
} // namespace GameMatch
