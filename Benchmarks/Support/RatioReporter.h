#pragma once
// The console reporter of benchmarks measured against an anchor in the same
// run: it keeps each benchmark's mean time per iteration, so main can print
// the ratio of the measured one to its anchor once every run is done.

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace BenchmarkSupport
{
class RatioReporter : public benchmark::ConsoleReporter
{
  public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }

    // Prints "<label> <measured / anchor>" when both ran.
    void PrintRatio(const char* label, const std::string& measured, const std::string& anchor) const
    {
        if (times.contains(measured) && times.contains(anchor))
            std::printf("%s %6.2f\n", label, times.at(measured) / times.at(anchor));
    }

    std::map<std::string, double> times;
};

// Runs the benchmarks of the command line with the reporter and prints the ratio.
inline int RunWithRatio(int argc, char** argv, const char* label, const std::string& measured,
                        const std::string& anchor)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.PrintRatio(label, measured, anchor);
    return 0;
}
} // namespace BenchmarkSupport
