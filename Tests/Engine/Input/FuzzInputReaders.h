#pragma once
// Shared set-up of the input-file fuzz targets. The readers report every bad
// line on std::cerr, which at fuzzing speed would drown libFuzzer's own
// output (written through C stdio, so untouched by this) and slow it down.

#include <iostream>
#include <streambuf>

namespace FuzzInput
{
inline void SilenceReports()
{
    struct NullBuffer : std::streambuf
    {
        int overflow(int c) override { return c; }
    };
    static NullBuffer nothing;
    std::cerr.rdbuf(&nothing);
}
} // namespace FuzzInput
