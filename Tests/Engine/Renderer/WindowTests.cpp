// The SDL window under Xvfb: sizes, full screen, and "WindowMetadata.nbt"
// applied to and taken from a real window on the one Xvfb display.

#include "Engine/Renderer/Support/GpuTest.h"
#include "Engine/Renderer/Support/WindowManagerStub.h"
#include "Engine/Source/Renderer/Window.h"
#include "Engine/Source/Serialization/NBTReader.h"
#include "Support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace
{
using hv::DisplayBounds;
using hv::Window;
using hv::WindowPlacement;
using hv::WindowPosition;
using hv::WindowSize;

// Each test opens the window itself through Open, because the starting mode differs between tests.
// The path lies in the fixture's own temporary folder and names no file until a test writes one.
class WindowTest : public GpuTest::Test
{
  protected:
    ~WindowTest() override
    {
        // Members are destroyed only after this body has run, so the window is released by hand
        // here; left to the unique_ptr, it would be destroyed after SDL_Quit.
        window.reset();
        SDL_Quit();
    }

    void Open(int32_t fullscreen)
    {
        window = std::make_unique<Window>(WindowSize{640, 360}, "Korvane window test", fullscreen, 1, 0, 0,
                                          WindowPosition{SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED});
        // at() throws when no display is reported, so a broken display setup ends the test instead
        // of reading past the list.
        display = Window::ConnectedDisplays().at(0);
    }

    WindowPosition Where() const
    {
        // Pumping takes in pending window system events first, so that a move made just before is
        // reflected in the position read below.
        SDL_PumpEvents();
        WindowPosition p;
        SDL_GetWindowPosition(window->GetSDLWindow(), &p.x, &p.y);
        return p;
    }

    // A failed ASSERT leaves only this helper, not the test that called it: the failure is
    // recorded and the caller goes on with a window that took no settings.
    void Load(const std::vector<WindowPlacement>& placements, WindowSize resolution)
    {
        ASSERT_TRUE(Window::WriteSettings(path, placements, resolution));
        ImNBT::Reader reader;
        ASSERT_TRUE(reader.OpenFile(path));
        window->LoadSettings(reader);
    }

    TestSupport::TempDir dir;
    std::string path = (dir / "WindowMetadata.nbt").string();
    std::unique_ptr<Window> window;
    DisplayBounds display;
};

TEST_F(WindowTest, WindowedSizeAndFullScreenToggle)
{
    Open(0);
    EXPECT_FALSE(window->IsFullscreen());
    EXPECT_EQ(window->GetSize(), (WindowSize{640, 360}));
    EXPECT_TRUE(window->SetSize(800, 450));
    EXPECT_EQ(window->GetSize(), (WindowSize{800, 450}));

    window->ToggleFullscreen();
    EXPECT_TRUE(window->IsFullscreen());
    EXPECT_EQ(window->GetSize(), (WindowSize{uint32_t(display.w), uint32_t(display.h)})) << "the desktop size";
    // A resize is refused in full screen and must not disturb the remembered 800 by 450, which the
    // second toggle goes back to.
    EXPECT_FALSE(window->SetSize(300, 300));
    EXPECT_EQ(window->GetWindowedSize(), (WindowSize{800, 450}));

    window->ToggleFullscreen();
    EXPECT_EQ(window->GetSize(), (WindowSize{800, 450}));
}

TEST_F(WindowTest, LoadingPlacesTheWindowAtTheSavedPositionOfItsDisplay)
{
    Open(0);
    // Starts at the right edge of the real display, so its bounds cannot equal those of the
    // connected one. It is listed first with position (1, 1), which would show up if the first
    // entry were taken without comparing bounds.
    const DisplayBounds gone{display.x + display.w, 0, 800, 600};
    Load({{gone, {1, 1}}, {display, {40, 30}}}, WindowSize{500, 300});
    EXPECT_EQ(window->GetSize(), (WindowSize{500, 300}));
    EXPECT_EQ(Where(), (WindowPosition{40, 30}));
}

TEST_F(WindowTest, WithoutAMatchingEntryTheWindowIsCentred)
{
    Open(0);
    Load({{DisplayBounds{display.x + display.w, 0, 800, 600}, {1, 1}}}, WindowSize{400, 200});
    // The margins are split evenly within the display: on one of 1280 by 720 at the origin, a 400
    // by 200 window lands at (440, 260).
    EXPECT_EQ(Where(), (WindowPosition{display.x + (display.w - 400) / 2, display.y + (display.h - 200) / 2}));
}

TEST_F(WindowTest, SavingWritesTheCurrentDisplayFirstAndKeepsTheOthers)
{
    Open(0);
    const DisplayBounds other{display.x + display.w, 0, 1024, 768};
    // The stored position (5, 5) and the size 1 by 1 are deliberately out of date, so the checks
    // below fail if the save keeps either of them. The entry of the other display must come
    // through unchanged.
    ASSERT_TRUE(Window::WriteSettings(path, {{display, {5, 5}}, {other, {2000, 10}}}, WindowSize{1, 1}));
    SDL_SetWindowPosition(window->GetSDLWindow(), 60, 70);
    // The expected position is read back from SDL rather than taken to be exactly the (60, 70)
    // asked for.
    const WindowPosition placed = Where();

    window->SaveSettings(path, true);
    ImNBT::Reader saved;
    ASSERT_TRUE(saved.OpenFile(path));
    // With nullopt no display is left out, so the current display's entry is returned along with
    // the other.
    EXPECT_EQ(Window::ReadOtherPlacements(saved, std::nullopt),
              (std::vector<WindowPlacement>{{display, placed}, {other, {2000, 10}}}));
    EXPECT_EQ(Window::FindSavedResolution(saved), (WindowSize{640, 360}));
}

TEST_F(WindowTest, SavingWithoutAnEarlierFileWritesOneEntry)
{
    Open(0);
    ASSERT_FALSE(std::filesystem::exists(path));
    window->SaveSettings(path, false);
    ImNBT::Reader saved;
    ASSERT_TRUE(saved.OpenFile(path));
    std::vector<WindowPlacement> placements = Window::ReadOtherPlacements(saved, std::nullopt);
    // Must be an ASSERT: the next line indexes the first element.
    ASSERT_EQ(placements.size(), 1u);
    EXPECT_EQ(placements[0].bounds, display);
}

TEST_F(WindowTest, FullScreenSavesTheDesktopSizeAndLoadingKeepsTheWindowedSize)
{
    Open(1);
    EXPECT_EQ(window->GetSize(), (WindowSize{uint32_t(display.w), uint32_t(display.h)}));
    window->SaveSettings(path, false);
    ImNBT::Reader saved;
    ASSERT_TRUE(saved.OpenFile(path));
    EXPECT_EQ(Window::FindSavedResolution(saved), (WindowSize{uint32_t(display.w), uint32_t(display.h)}));

    // This replaces the file just saved. The stored 333 by 222 must not become the windowed size
    // while the window is full screen; the 640 by 360 from Open stays.
    Load({{display, {0, 0}}}, WindowSize{333, 222});
    EXPECT_EQ(window->GetWindowedSize(), (WindowSize{640, 360}));
}
} // namespace

namespace
{
class MinimisedWindowTest : public WindowTest
{
  protected:
    void SetUp() override
    {
        Open(0);
        // Events left over from opening the window are dropped, so the tests start from a queue
        // without them.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        GpuTest::SetMinimised(window->GetSDLWindow(), true);
        // Minimising goes through the window manager and may take effect later, so the state is
        // awaited. If it never comes, the failed ASSERT in SetUp keeps the test body from running.
        ASSERT_TRUE(GpuTest::WaitForMinimised(window->GetSDLWindow(), true));
    }
    // A derived destructor runs before that of its base, so the restore is joined while the window
    // still exists.
    ~MinimisedWindowTest() override { GpuTest::JoinRestore(); }

    // With a null array and SDL_PEEKEVENT, SDL only counts the matching events and leaves them in
    // the queue.
    static int Queued(uint32_t type) { return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, type, type); }
};

TEST_F(MinimisedWindowTest, WaitsUntilRestoredAndConsumesWhatArrivesMeanwhile)
{
    SDL_Event user{};
    user.type = SDL_USEREVENT;
    SDL_PushEvent(&user);
    // Has to be arranged before the wait, which holds up this thread until the window is restored.
    GpuTest::RestoreLater(window->GetSDLWindow(), 100);
    EXPECT_TRUE(window->WaitWhileMinimised());
    EXPECT_FALSE(SDL_GetWindowFlags(window->GetSDLWindow()) & SDL_WINDOW_MINIMIZED);
    EXPECT_EQ(Queued(SDL_USEREVENT), 0);
}

TEST_F(MinimisedWindowTest, AQuitRequestEndsTheWaitAndStaysQueued)
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // No restore is arranged here, so the queued quit event is what must end the wait.
    EXPECT_FALSE(window->WaitWhileMinimised());
    EXPECT_EQ(Queued(SDL_QUIT), 1);
}

TEST_F(MinimisedWindowTest, ClosingThisWindowEndsTheWaitAndStaysQueued)
{
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    // The event carries this window's id, as the wait is to end for a close of this very window.
    close.window.windowID = SDL_GetWindowID(window->GetSDLWindow());
    SDL_PushEvent(&close);
    EXPECT_FALSE(window->WaitWhileMinimised());
    // All window events share one type, so a count by type could be met by another one, such as
    // the minimising. The events are copied out without being removed, and their subtypes are
    // searched for the close.
    SDL_Event queued[32];
    const int count = SDL_PeepEvents(queued, 32, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    bool found = false;
    for (int i = 0; i < count; ++i)
        found = found || queued[i].window.event == SDL_WINDOWEVENT_CLOSE;
    EXPECT_TRUE(found);
}
} // namespace
