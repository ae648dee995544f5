#pragma once
// Harness for tests that talk to a real Vulkan driver (lavapipe under Xvfb).
//
// The Khronos validation layer is switched on from outside (CTest sets
// VK_INSTANCE_LAYERS for GPU tests), so the instances under test never enable
// VK_EXT_debug_utils themselves and a debug messenger cannot be attached to
// them. Instead the harness points the layer's own log at a pipe before the
// first instance of the process exists (a layer settings file named by
// VK_LAYER_SETTINGS_PATH) and collects every error, warning and performance
// warning the layer reports for any instance. A pipe rather than a file
// because the layer reopens its log with truncation for every new instance.
//
// Every GPU test derives its fixture from GpuTest::Test: its destructor runs
// after the derived fixture's members are gone, so messages raised by the
// teardown of renderer objects still fail the test that caused them.
//
// The harness's main() (GpuTestMain.cpp) also refuses to run when
// KORVANE_REQUIRE_VALIDATION=1 and the layer is missing or does not load.

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <vulkan/vulkan.h>

namespace GpuTest
{
// Starts the capture. Must run before the first Vulkan instance is created.
void InstallValidationCapture();

// Everything the layer reported since the last call, and clears it.
std::string TakeValidationMessages();

// Checks that the validation layer is available and actually loads into this
// process; keeps a probe instance alive so the layer stays loaded with the
// settings read at start. Returns an explanation on failure, empty on success.
std::string ProbeValidationLayer();

// Releases the probe instance.
void ReleaseValidationProbe();

bool ValidationRequired();

// A Vulkan 1.1 instance with the given extensions and no layers of its own,
// through the linked loader (for tests that bypass the renderer).
VkResult CreatePlainInstance(const std::vector<const char*>& extensions, VkInstance* instance);

class Test : public ::testing::Test
{
  protected:
    Test();
    ~Test() override;
};
} // namespace GpuTest
