/*
 * Decides whether a rendered frame matches its stored PNG, and leaves pictures behind when it
 * doesn't. A capture is first saved if asked for; then it either replaces the golden, which ends
 * the call, or is compared with it pixel by pixel. Images are handled as tightly packed RGBA, 4
 * bytes a pixel, so reading, comparing and writing share the same index arithmetic. The switches
 * are environment variables looked up on every call.
 */
#include "Game/Rendering/Support/GoldenImage.h"

#include "Engine/Source/Assets/Image.h"
#include "Support/TestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace Golden
{
namespace
{
// Unset, empty and exactly "0" mean off. Any other text turns the switch on, "false" included.
bool Enabled(const char* variable)
{
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0' && std::string(value) != "0";
}

std::filesystem::path FailureDir()
{
    // Without the variable the pictures go below the system's temporary directory.
    const char* binary = std::getenv("KORVANE_BINARY_DIR");
    return std::filesystem::path(binary != nullptr ? binary : std::filesystem::temp_directory_path().string()) /
           "GoldenFailures";
}
} // namespace

size_t Pixels::Count(uint8_t r, uint8_t g, uint8_t b, int channel) const
{
    size_t count = 0;
    // Alpha is ignored. The bytes are promoted to int before subtracting, so differences may be
    // negative; with a channel of 5, a target of 100 accepts 95 to 105. An empty image counts 0.
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        if (std::abs(rgba[i] - r) <= channel && std::abs(rgba[i + 1] - g) <= channel &&
            std::abs(rgba[i + 2] - b) <= channel)
            ++count;
    return count;
}

std::filesystem::path GoldenDir()
{
    return TestSupport::SourceDir() / "Tests/Game/Rendering/Goldens";
}

Pixels ReadPng(const std::filesystem::path& path)
{
    const Image image = Image::Load(path, 4);
    Pixels pixels;
    pixels.width = static_cast<uint32_t>(image.GetWidth());
    pixels.height = static_cast<uint32_t>(image.GetHeight());
    // The cast makes the multiplication run in size_t instead of 32 bits.
    pixels.rgba.assign(image.GetPixels(), image.GetPixels() + size_t(pixels.width) * pixels.height * 4);
    return pixels;
}

void WritePng(const std::filesystem::path& path, const Pixels& pixels)
{
    std::filesystem::create_directories(path.parent_path());
    // Through a temporary file, so that an interrupted write never leaves a broken golden.
    const std::filesystem::path temporary = path.string() + ".tmp";
    if (stbi_write_png(temporary.c_str(), static_cast<int>(pixels.width), static_cast<int>(pixels.height), 4,
                       pixels.rgba.data(), static_cast<int>(pixels.width * 4)) == 0)
        throw std::runtime_error("Cannot write the PNG file \"" + temporary.string() + "\"");
    // The temporary file lies in the same directory, so the rename stays on one file system and
    // replaces an existing golden in a single step.
    std::filesystem::rename(temporary, path);
}

::testing::AssertionResult MatchesGolden(const Pixels& actual, const std::string& name, Tolerance tolerance)
{
    // Comes before every return, so the capture is saved whether it matches, fails or becomes the
    // new golden.
    if (const char* captureDir = std::getenv("KORVANE_CAPTURE_DIR"); captureDir != nullptr && *captureDir != '\0')
        WritePng(std::filesystem::path(captureDir) / (name + ".png"), actual);

    const std::filesystem::path goldenPath = GoldenDir() / (name + ".png");
    if (Enabled("KORVANE_UPDATE_GOLDENS"))
    {
        WritePng(goldenPath, actual);
        return ::testing::AssertionSuccess() << "golden \"" << goldenPath.string() << "\" rewritten";
    }
    if (!std::filesystem::exists(goldenPath))
        return ::testing::AssertionFailure()
               << "no golden \"" << goldenPath.string() << "\"; make it with KORVANE_UPDATE_GOLDENS=1 and look at it";
    const Pixels expected = ReadPng(goldenPath);

    size_t differing = 0;
    Pixels diff = expected;
    // The loop walks both images with one index, so it may run only when their sizes agree.
    const bool sameSize = actual.width == expected.width && actual.height == expected.height;
    if (sameSize)
    {
        for (size_t i = 0; i < actual.rgba.size(); i += 4)
        {
            bool off = false;
            // One channel beyond the tolerance is enough, alpha included. With a tolerance of 2,
            // 100 against 102 matches and 100 against 103 doesn't.
            for (size_t c = 0; c < 4; ++c)
                off |= std::abs(int(actual.rgba[i + c]) - int(expected.rgba[i + c])) > tolerance.channel;
            differing += off ? 1 : 0;
            const uint8_t marked[4] = {255, 0, 0, 255};
            // A golden value of 200 is dimmed to 50; alpha is forced to 255 so the picture stays
            // opaque.
            for (size_t c = 0; c < 4; ++c)
                diff.rgba[i + c] = off ? marked[c] : c == 3 ? 255 : uint8_t(expected.rgba[i + c] / 4);
        }
        if (differing <= tolerance.pixels)
            return ::testing::AssertionSuccess();
    }

    const std::filesystem::path dir = FailureDir();
    const std::filesystem::path actualPath = dir / (name + "-actual.png");
    const std::filesystem::path expectedPath = dir / (name + "-expected.png");
    const std::filesystem::path diffPath = dir / (name + "-diff.png");
    WritePng(actualPath, actual);
    WritePng(expectedPath, expected);
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    // Images of different sizes have no pixel pairs to compare, so no difference picture is
    // written and the message gives both sizes.
    if (sameSize)
    {
        WritePng(diffPath, diff);
        failure << differing << " pixels differ by more than " << tolerance.channel << " (at most " << tolerance.pixels
                << " may); ";
    }
    else
    {
        failure << "the capture is " << actual.width << "x" << actual.height << ", the golden " << expected.width << "x"
                << expected.height << "; ";
    }
    return failure << "actual \"" << actualPath.string() << "\", expected \"" << expectedPath.string() << "\""
                   << (sameSize ? ", difference \"" + diffPath.string() + "\"" : std::string());
}
} // namespace Golden
