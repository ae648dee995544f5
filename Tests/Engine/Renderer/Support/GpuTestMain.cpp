// Entry of every GPU test executable: starts the validation capture before any
// Vulkan instance exists, refuses to run without the layer when it is
// required, and fails the run when the layer spoke outside any test.

#include "Engine/Renderer/Support/GpuTest.h"

#include <X11/Xlib.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace
{
XErrorHandler g_defaultXErrorHandler = nullptr;

// SDL wakes a thread waiting for events by sending a message to the waiting
// window over a second X connection; when the window is destroyed on the first
// connection before the server reads that message, the server answers
// BadWindow, and Xlib's default handler ends the process. Tests open and close
// windows quickly and pads post events from SDL's own threads, so the race
// shows now and then: the wake-up of a window that is gone is dropped, as it
// would be had it come a moment later. Every other X error ends the run.
int TolerateLateWakeUps(Display* display, XErrorEvent* error)
{
    constexpr unsigned char kSendEvent = 25;
    if (error->error_code == BadWindow && error->request_code == kSendEvent)
    {
        std::fprintf(stderr, "note: an X wake-up reached window 0x%lx after it was destroyed\n", error->resourceid);
        return 0;
    }
    return g_defaultXErrorHandler ? g_defaultXErrorHandler(display, error) : 0;
}
} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // The loader unloads drivers and layers with their last instance; keep them
    // mapped so that leak reports at exit can name them and the sanitizer
    // suppressions for driver-internal leaks can match.
    for (const char* library : {"libvulkan_lvp.so", "libVkLayer_khronos_validation.so"})
        dlopen(library, RTLD_LAZY | RTLD_NODELETE);
    GpuTest::InstallValidationCapture();
    // Xvfb resets itself whenever its last client disconnects, and a window
    // opened during the reset falls back to SDL's offscreen driver; tests open
    // and close windows one after another, so hold one connection throughout.
    Display* display = std::getenv("DISPLAY") ? XOpenDisplay(nullptr) : nullptr;
    // Before SDL starts: SDL chains to the handler it finds installed.
    g_defaultXErrorHandler = XSetErrorHandler(TolerateLateWakeUps);
    // Programs run side by side share the display, and SDL drops a pad's
    // input while another program's window has the focus: the tests' pads
    // must be heard whichever window has it.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 0);

    std::string problem = GpuTest::ProbeValidationLayer();
    if (!problem.empty())
    {
        if (GpuTest::ValidationRequired())
        {
            std::fprintf(stderr, "GPU tests need the validation layer: %s\n", problem.c_str());
            return 1;
        }
        std::fprintf(stderr, "note: running without the validation layer: %s\n", problem.c_str());
    }

    int result = RUN_ALL_TESTS();

    // GoogleTest passes a run whose filter or shard selects no test at all,
    // so a mistyped filter on a CTest entry would report its stories as
    // passed without playing one of them.
    if (result == 0 && !GTEST_FLAG_GET(list_tests) && ::testing::UnitTest::GetInstance()->test_to_run_count() == 0)
    {
        std::fprintf(stderr, "no test ran: the filter or the shard of this run selects none\n");
        result = 1;
    }

    GpuTest::ReleaseValidationProbe();
    if (display)
        XCloseDisplay(display);
    std::string stray = GpuTest::TakeValidationMessages();
    if (!stray.empty())
    {
        std::fprintf(stderr, "the validation layer reported outside any test:\n%s\n", stray.c_str());
        result = 1;
    }
#if defined(__SANITIZE_ADDRESS__)
    // Check for leaks here rather than at exit: the driver's and the shader
    // cache's worker threads are stopped by their own exit handlers, and a
    // thread still leaving while the exit-time check suspends every thread
    // crashes the checker itself ("Tracer caught signal 11"), failing a run
    // whose tests all passed. Here those threads sit idle. A leak found ends
    // the process with the sanitizer's failure status, as at exit.
    __lsan_do_leak_check();
#endif
    return result;
}
