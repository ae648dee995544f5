#pragma once
// What a benchmark that draws, or only needs a device, stands on: an Xvfb
// display of its own (so every figure of one run sees the same X server and
// none of the machine's other load on a shared one) and a shown window with a
// renderer on it.

#include "Engine/Core/ProgramProbe.h"
#include "Engine/Source/Renderer/Renderer.h"
#include "Engine/Source/Renderer/Window.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace BenchmarkSupport
{
// Starts the display and points DISPLAY at it, with SDL on its X11 driver;
// made first in main, kept until the end. Xvfb resets itself whenever its
// last client disconnects, and a window opened during the reset falls back
// to SDL's offscreen driver, which has no Vulkan; a benchmark opens a window
// per run (Google Benchmark runs a function more than once), so the display
// holds one connection of its own throughout.
class OwnDisplay
{
  public:
    OwnDisplay(int width, int height);
    ~OwnDisplay();
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

  private:
    ProgramProbe::VirtualDisplay m_display;
    struct _XDisplay* m_connection = nullptr;
};

// False, skipping the benchmark with the reason, without a display or the
// source folder (the asset registry reads Assets from there).
bool HaveDisplay(benchmark::State& state);

// A shown window of that size and a renderer on it; the renderer goes first.
struct RenderingSession
{
    RenderingSession(hv::WindowSize size, const char* title);
    ~RenderingSession();
    RenderingSession(const RenderingSession&) = delete;
    RenderingSession& operator=(const RenderingSession&) = delete;

    std::shared_ptr<hv::Window> window;
    std::unique_ptr<hv::Renderer> renderer;
};
} // namespace BenchmarkSupport
