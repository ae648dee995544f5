// The real executable, watched from outside on the test's X display with the
// validation layer on: it starts, presents frames, stops on a quit request
// (SIGTERM, which SDL turns into its quit event) or on a window close, writes
// "WindowMetadata.nbt" and exits 0; the next run reads that file back. Each
// run works in a copy of the asset tree, because shut-down writes the
// registry and the placement back into it.

#include "Engine/Core/ProgramProbe.h"
#include "Engine/Source/Renderer/Window.h"
#include "Engine/Source/Serialization/NBTReader.h"
#include "Support/TestSupport.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sstream>

using namespace ProgramProbe;

namespace
{
constexpr const char* kTitle = "Korvane 4100 Ascent";
constexpr auto kStartTimeout = std::chrono::seconds(60);

class ProgramExecutableTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(watcher.Connected()) << "no X display with the Damage extension; run under xvfb-run";
        CopyAssetTree(TestSupport::SourceDir(), game.Path());
        environment = {{"XDG_DATA_HOME", (game / "UserData").string()},
                       {"SDL_AUDIODRIVER", "dummy"},
                       {"SDL_VIDEODRIVER", ""},
                       {"VK_INSTANCE_LAYERS", "VK_LAYER_KHRONOS_validation"},
                       {"VK_LOADER_LAYERS_ENABLE", "*validation*"},
                       {"VK_LAYER_SETTINGS_PATH", WriteValidationSettings(logs.Path()).string()}};
        if (!std::getenv("LSAN_OPTIONS"))
            environment.emplace_back("LSAN_OPTIONS",
                                     "suppressions=" + (TestSupport::SourceDir() / "Tools" / "lsan.supp").string());
    }

    std::unique_ptr<Process> Start()
    {
        return std::make_unique<Process>(KORVANE_PROGRAM, game.Path(), environment, logs / "stdout.txt",
                                         logs / "stderr.txt");
    }

    // Starts the program and waits until it is running frames.
    std::unique_ptr<Process> StartAndRunFrames()
    {
        auto process = Start();
        const auto deadline = Clock::now() + kStartTimeout;
        if (!watcher.WaitForWindow(kTitle, *process, deadline))
        {
            ADD_FAILURE() << "no window appeared; stderr:\n" << TestSupport::ReadText(logs / "stderr.txt");
            return nullptr;
        }
        if (!watcher.WaitForFrames(10, deadline))
        {
            ADD_FAILURE() << "the window never showed ten frames; stderr:\n"
                          << TestSupport::ReadText(logs / "stderr.txt");
            return nullptr;
        }
        EXPECT_TRUE(process->HasMapped("libVkLayer_khronos_validation.so"))
            << "the program runs without the validation layer";
        return process;
    }

    void ExpectCleanExit(Process& process)
    {
        EXPECT_EQ(process.WaitForExit(Clock::now() + kStartTimeout), 0) << "stderr:\n"
                                                                        << TestSupport::ReadText(logs / "stderr.txt");
        EXPECT_EQ(TestSupport::ReadText(logs / "validation.log"), "");
    }

    std::filesystem::path Metadata() const { return game / "SaveData" / "WindowMetadata.nbt"; }

    WindowWatcher watcher;
    TestSupport::TempDir game{"korvane-program-run"};
    TestSupport::TempDir logs{"korvane-program-logs"};
    std::vector<std::pair<std::string, std::string>> environment;
};

TEST_F(ProgramExecutableTest, QuitsCleanlyAndTheNextRunKeepsThePlacement)
{
    const auto [width, height] = watcher.ScreenSize();
    const hv::DisplayBounds screen{0, 0, width, height};

    auto first = StartAndRunFrames();
    ASSERT_TRUE(first);
    first->Signal(SIGTERM);
    ExpectCleanExit(*first);

    ImNBT::Reader reader;
    ASSERT_TRUE(reader.OpenFile(Metadata().string())) << "the first run wrote no placement";
    EXPECT_EQ(hv::Window::FindSavedResolution(reader), (hv::WindowSize{uint32_t(width), uint32_t(height)}));
    EXPECT_EQ(hv::Window::FindSavedPosition(reader, {screen}), (hv::WindowPosition{0, 0}));

    // What an earlier run on another display left must survive this run: the
    // second run reads the file it finds and writes its own display first.
    const hv::WindowPlacement elsewhere{{-1920, 0, 1920, 1080}, {-1500, 200}};
    ASSERT_TRUE(hv::Window::WriteSettings(Metadata().string(), {{screen, {0, 0}}, elsewhere}, {1024, 576}));

    auto second = StartAndRunFrames();
    ASSERT_TRUE(second);
    ASSERT_TRUE(watcher.RequestClose());
    ExpectCleanExit(*second);

    ImNBT::Reader after;
    ASSERT_TRUE(after.OpenFile(Metadata().string()));
    EXPECT_EQ(hv::Window::ReadOtherPlacements(after, screen), std::vector<hv::WindowPlacement>{elsewhere});
    EXPECT_EQ(hv::Window::FindSavedPosition(after, {screen}), (hv::WindowPosition{0, 0}));
    EXPECT_EQ(hv::Window::FindSavedResolution(after), (hv::WindowSize{uint32_t(width), uint32_t(height)}));
}

TEST_F(ProgramExecutableTest, AFailedStartUpSaysWhatFailedAndExitsWithAnError)
{
    // No asset tree where it runs: the asset registry cannot be found.
    std::filesystem::remove_all(game / "Assets");
    auto process = Start();
    EXPECT_EQ(process->WaitForExit(Clock::now() + kStartTimeout), 1);
    const std::string errors = TestSupport::ReadText(logs / "stderr.txt");
    EXPECT_NE(errors.find("Korvane4100Ascent: start-up failed: "), std::string::npos) << errors;
}

TEST_F(ProgramExecutableTest, ARegistryThatCannotBeReadStopsStartUpWithTheFileAndWhy)
{
    for (const TestSupport::NotAFile& entry : TestSupport::MakeNotAFiles(logs / "kinds"))
    {
        if (entry.kind == "/dev/zero")
            continue; // a link to it is the same refusal as the FIFO, through the same check
        SCOPED_TRACE(entry.kind);
        const std::filesystem::path registry = game / "Assets" / "AssetRegistry.ini";
        std::filesystem::remove_all(registry);
        std::filesystem::rename(entry.path, registry);
        auto process = Start();
        EXPECT_EQ(process->WaitForExit(Clock::now() + kStartTimeout), 1);
        const std::string errors = TestSupport::ReadText(logs / "stderr.txt");
        EXPECT_NE(errors.find("Cannot read the asset registry \"" + registry.string() + "\": "), std::string::npos)
            << errors;
        EXPECT_NE(errors.find(entry.reason), std::string::npos) << errors;
    }
}
} // namespace
