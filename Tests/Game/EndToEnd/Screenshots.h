#pragma once
// The presented image at the named moments of a scenario. Every picture goes
// to the scenario's output folder ($KORVANE_BINARY_DIR/EndToEnd/<suite>.<test>,
// numbered in the order taken); the few a scenario holds to goldens are also
// compared with them under the usual tolerance. The grabber copies every
// presented frame from the moment it joins the engine's rendering contexts;
// a picture is the frame of the last turn, taken once the device is idle so
// that its copy is complete.

#include "Engine/Source/Core/GameApplication.h"
#include "Game/EndToEnd/Script.h"
#include "Game/Rendering/Support/GoldenImage.h"
#include "Game/Rendering/Support/SceneCapture.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <glm/vec2.hpp>
#include <gtest/gtest.h>
#include <string>
#include <system_error>
#include <vector>

namespace EndToEnd
{
class Screenshots
{
  public:
    // After Game::Startup.
    explicit Screenshots(Game& game)
        : m_game(game), m_grabber(static_cast<SceneCapture::FrameGrabber*>(
                            game.engine->AddRenderingContext(new SceneCapture::FrameGrabber(*game.engine))))
    {
        std::error_code ignored;
        std::filesystem::remove_all(Folder(), ignored); // no picture of an earlier run is left to mislead
    }

    // A part of the screen, in the 640 x 360 units of the view (y up).
    struct Area
    {
        glm::vec2 low;
        glm::vec2 high;
    };

    static std::filesystem::path Folder()
    {
        const char* binary = std::getenv("KORVANE_BINARY_DIR");
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        const std::filesystem::path base =
            binary != nullptr ? std::filesystem::path(binary) : std::filesystem::temp_directory_path();
        return base / "EndToEnd" / (std::string(test->test_suite_name()) + "." + test->name());
    }

    // The last presented image, written to the output folder as `moment`.
    Golden::Pixels Take(const std::string& moment)
    {
        m_game.engine->GetDevice().Get().waitIdle();
        Golden::Pixels pixels = m_grabber->LastFrame();
        if (pixels.rgba.empty())
        {
            ADD_FAILURE() << "no frame was presented before \"" << moment << "\"";
            return pixels;
        }
        const std::filesystem::path folder = Folder();
        std::filesystem::create_directories(folder);
        char number[8];
        std::snprintf(number, sizeof number, "%02d-", ++m_taken);
        Golden::WritePng(folder / (number + moment + ".png"), pixels);
        return pixels;
    }

    // A step that takes the picture.
    Script::Step Shot(const std::string& moment)
    {
        return {"picture \"" + moment + "\"", [this, moment](PlayerHands&, std::string& why)
                {
                    if (!Take(moment).rgba.empty())
                        return true;
                    why = "nothing was presented";
                    return false;
                }};
    }

    // A step that takes the picture and holds it to the golden "EndToEnd<golden>";
    // a picture that differs fails the test, and the story goes on. The
    // areas left out (the build's name, which changes with every commit) are
    // painted black in the compared copy; the written picture keeps them.
    Script::Step Matches(const std::string& moment, const std::string& golden, std::vector<Area> leftOut = {})
    {
        return {"picture \"" + moment + "\" against its golden",
                [this, moment, golden, leftOut](PlayerHands&, std::string&)
                {
                    Golden::Pixels pixels = Take(moment);
                    for (const Area& area : leftOut)
                        Blacken(pixels, area);
                    EXPECT_TRUE(Golden::MatchesGolden(pixels, "EndToEnd" + golden)) << "at \"" << moment << "\"";
                    return true;
                }};
    }

  private:
    static void Blacken(Golden::Pixels& pixels, const Area& area)
    {
        const float perUnit = static_cast<float>(pixels.width) / 640.0f;
        const auto column = [&](float x) { return std::clamp(static_cast<uint32_t>(x * perUnit), 0u, pixels.width); };
        const auto row = [&](float y)
        { return std::clamp(static_cast<uint32_t>((360.0f - y) * perUnit), 0u, pixels.height); };
        for (uint32_t y = row(area.high.y); y < row(area.low.y); ++y)
            for (uint32_t x = column(area.low.x); x < column(area.high.x); ++x)
            {
                uint8_t* pixel = &pixels.rgba[(size_t(y) * pixels.width + x) * 4];
                pixel[0] = pixel[1] = pixel[2] = 0;
                pixel[3] = 255;
            }
    }

    Game& m_game;
    SceneCapture::FrameGrabber* m_grabber; // the engine's, deleted with its renderer
    int m_taken = 0;
};
} // namespace EndToEnd
