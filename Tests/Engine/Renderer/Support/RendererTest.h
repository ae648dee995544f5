#pragma once
// Fixture for tests that need a live renderer: an SDL window under Xvfb (a
// real window, so the surface is real) and an initialised hv::Renderer on it.
// Members are destroyed renderer first, then the window, then SDL, and only
// then does GpuTest::Test look at what the validation layer said, so the
// teardown order itself is under test in every renderer test.

#include "Engine/Renderer/Support/GpuTest.h"
#include "Engine/Source/Renderer/Buffer.h"
#include "Engine/Source/Renderer/Renderer.h"
#include "Engine/Source/Renderer/Window.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace GpuTest
{
// The tests' window under Xvfb: windowed, shown, at the given size.
std::shared_ptr<hv::Window> OpenTestWindow(hv::WindowSize size);

class RendererTest : public Test
{
  protected:
    void SetUp() override;

    // Makes the window and initialises the renderer on it (SetUp does this).
    void StartRenderer(hv::WindowSize size = {640, 360});

    hv::Device& GetDevice() { return renderer->GetDevice(); }

    // The first size bytes of a GPU buffer's memory.
    std::vector<uint8_t> ReadBuffer(hv::Buffer& buffer, vk::DeviceSize size);
    // Mip level 0 of a colour image in layout `layout`, tightly packed, 4 bytes
    // per pixel; the image is put back into `layout` afterwards.
    std::vector<uint8_t> ReadImage(vk::Image image, vk::Extent2D extent, vk::ImageLayout layout);

    struct SdlSession
    {
        ~SdlSession();
    };
    SdlSession sdl; // declared first: SDL shuts down after the window is gone
    std::shared_ptr<hv::Window> window;
    std::unique_ptr<hv::Renderer> renderer;
};
} // namespace GpuTest
