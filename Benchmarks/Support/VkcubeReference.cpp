#include "Support/VkcubeReference.h"

#include "Engine/Core/ProgramProbe.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace BenchmarkSupport
{
namespace
{
using Clock = std::chrono::steady_clock;
constexpr const char* kVkcube = "/usr/bin/vkcube";

// Seconds of one run of `frames` frames, from its start to its exit; nothing
// when it did not run cleanly.
std::optional<double> RunVkcube(hv::WindowSize size, int frames)
{
    const Clock::time_point start = Clock::now();
    ProgramProbe::Process process(kVkcube, std::filesystem::temp_directory_path(), {}, "/dev/null", "/dev/null",
                                  {"--c", std::to_string(frames), "--width", std::to_string(size.width), "--height",
                                   std::to_string(size.height)});
    if (process.WaitForExit(start + std::chrono::seconds(120)) != 0)
        return std::nullopt;
    return std::chrono::duration<double>(Clock::now() - start).count();
}
} // namespace

std::optional<double> VkcubeSecondsPerFrame(hv::WindowSize size, std::string& why)
{
    if (!std::filesystem::exists(kVkcube))
    {
        why = "needs vkcube (the package vulkan-tools)";
        return std::nullopt;
    }
    // On a loaded machine one start-up can cost more than the frames between
    // the runs (a negative frame): the fastest of a few runs of each, far
    // enough apart, keeps it out.
    constexpr int kShort = 20;
    constexpr int kLong = 320;
    constexpr int kTries = 3;
    const auto fastest = [size](int frames) -> std::optional<double>
    {
        std::optional<double> best;
        for (int i = 0; i < kTries; ++i)
        {
            const std::optional<double> run = RunVkcube(size, frames);
            if (!run)
                return std::nullopt;
            best = best ? std::min(*best, *run) : *run;
        }
        return best;
    };
    const std::optional<double> shortRun = fastest(kShort);
    const std::optional<double> longRun = fastest(kLong);
    if (!shortRun || !longRun)
    {
        why = "vkcube did not run to its frame count";
        return std::nullopt;
    }
    return std::max(0.0, *longRun - *shortRun) / double(kLong - kShort);
}

std::optional<double> TimeVkcubeFrames(benchmark::State& state, hv::WindowSize size)
{
    double total = 0.0;
    int64_t runs = 0;
    for (auto _ : state)
    {
        std::string why;
        const std::optional<double> perFrame = VkcubeSecondsPerFrame(size, why);
        if (!perFrame)
        {
            state.SkipWithError(why.c_str());
            return std::nullopt;
        }
        state.SetIterationTime(*perFrame);
        total += *perFrame;
        ++runs;
    }
    if (runs == 0)
        return std::nullopt;
    return total * 1000.0 / double(runs);
}
} // namespace BenchmarkSupport
