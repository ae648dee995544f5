#pragma once
// The renderer's instance part: the Vulkan loader library, the instance, the
// window it draws into and that window's surface.
//
// The loader is opened by name at run time and fills Vulkan-Hpp's one
// process-wide dynamic dispatcher, so nothing links against it.

#include "Engine/Source/Renderer/Owned.h"

#include <memory>
#include <string>
#include <vector>
#include <vulkan/vulkan.hpp>

namespace hv
{
class Renderer;
class Window;

inline constexpr const char* VulkanLoaderLibrary = "libvulkan.so.1";

class Instance : public IOwned<Renderer>, public IVulkanType<vk::Instance>
{
  public:
    // Loads the loader library; throws std::runtime_error
    // "Failed to load vulkan library!" when it cannot be loaded.
    explicit Instance(const char* loaderLibrary = VulkanLoaderLibrary);
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    ~Instance() override;

    // Loader entry points, the instance (with the extensions the window
    // needs), the dispatcher, then the surface. The window must be alive.
    void Create(std::weak_ptr<Window> window, Renderer* renderer);

    // Surface, then instance (while valid); the library and window reference always.
    void Destroy() noexcept;

    // The instance extensions SDL needs for the window.
    std::vector<const char*> GetRequiredExtensions() const;

    vk::SurfaceKHR GetSurface() const noexcept { return m_surface; }
    std::shared_ptr<Window> LockWindow() const;
    bool IsLoaderLoaded() const noexcept { return m_library != nullptr; }

  private:
    std::weak_ptr<Window> m_window;
    vk::SurfaceKHR m_surface;
    void* m_library = nullptr;
};
} // namespace hv
