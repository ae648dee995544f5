// Entry of every GPU test executable: starts the validation capture before any
// Vulkan instance exists, refuses to run without the layer when it is
// required, and fails the run when the layer spoke outside any test.

#include "Engine/Renderer/Support/GpuTest.h"

#include <cstdio>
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
    std::string stray = GpuTest::TakeValidationMessages();
    if (!stray.empty())
    {
        std::fprintf(stderr, "the validation layer reported outside any test:\n%s\n", stray.c_str());
        result = 1;
    }
    return result;
}
