#pragma once
// Golden-image comparison for scene captures.
//
// Goldens are PNG files under Tests/Game/Rendering/Goldens, named after the
// scene ("<name>.png"). A capture matches when no more than `pixels` pixels
// have a channel that differs by more than `channel`. On a mismatch the
// actual image, the golden and a difference image (red where a pixel is off,
// a dimmed copy of the golden elsewhere) are written to
// $KORVANE_BINARY_DIR/GoldenFailures as <name>-actual.png, <name>-expected.png
// and <name>-diff.png, and the message names them.
//
// Two switches, both off in CI (see Tests/Game/Rendering/Goldens/README.md):
//   KORVANE_UPDATE_GOLDENS=1   write the capture as the new golden and pass;
//   KORVANE_CAPTURE_DIR=<dir>  also write every compared capture to <dir>/<name>.png.

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace Golden
{
struct Pixels
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba; // row by row from the top, 4 bytes a pixel

    const uint8_t* At(uint32_t x, uint32_t y) const { return &rgba[(size_t(y) * width + x) * 4]; }
    // Pixels whose RGB equal the colour within `channel`.
    size_t Count(uint8_t r, uint8_t g, uint8_t b, int channel = 0) const;
};

struct Tolerance
{
    int channel = 2;   // largest difference of one channel that still matches
    size_t pixels = 0; // pixels allowed to differ by more
};

std::filesystem::path GoldenDir();
Pixels ReadPng(const std::filesystem::path& path);
void WritePng(const std::filesystem::path& path, const Pixels& pixels);

::testing::AssertionResult MatchesGolden(const Pixels& actual, const std::string& name, Tolerance tolerance = {});
} // namespace Golden
