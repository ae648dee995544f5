#pragma once
// vkcube (vulkan-tools), the frame cost outside this code that the drawing
// benchmarks set their figures beside, measured on the display they run on.

#include "Engine/Source/Renderer/Window.h"

#include <benchmark/benchmark.h>
#include <optional>
#include <string>

namespace BenchmarkSupport
{
// Seconds per frame of vkcube at that size: a run of many frames less a run
// of few, over the difference in frames, so start-up cancels out. Nothing,
// with the reason, when vkcube is missing or did not run to its frame count.
std::optional<double> VkcubeSecondsPerFrame(hv::WindowSize size, std::string& why);

// The benchmark's runs of the above, each its iteration time; the mean in
// milliseconds, or nothing with the benchmark skipped and the reason given.
std::optional<double> TimeVkcubeFrames(benchmark::State& state, hv::WindowSize size);
} // namespace BenchmarkSupport
