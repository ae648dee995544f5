#pragma once
// Where engine-side code reads the current frame's time step. The engine object
// installs its own reader once it exists; until then (and in tests that drive
// the queues by hand) the step is 0, so time countdowns do not advance on their
// own while frame countdowns still count frames.

namespace FrameTime
{
using Source = float (*)();

// Installs the reader of the frame's time step; null restores the default (0).
void SetSource(Source source);

// The current frame's time step in seconds.
float GetDeltaTime();
} // namespace FrameTime
