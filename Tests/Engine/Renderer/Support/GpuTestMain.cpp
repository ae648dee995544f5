// Entry of every GPU test executable: starts the validation capture before any
// Vulkan instance exists, refuses to run without the layer when it is
// required, and fails the run when the layer spoke outside any test.

#include "Engine/Renderer/Support/GpuTest.h"

#include <X11/Xlib.h>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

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

    GpuTest::ReleaseValidationProbe();
    if (display)
        XCloseDisplay(display);
    std::string stray = GpuTest::TakeValidationMessages();
    if (!stray.empty())
    {
        std::fprintf(stderr, "the validation layer reported outside any test:\n%s\n", stray.c_str());
        result = 1;
    }
    return result;
}
