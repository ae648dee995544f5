/*
 * Brings Vulkan up from a library opened at run time to a surface on the window, and takes it down
 * in reverse. The constructor opens the library; Create then resolves the entry points through it,
 * makes the instance with the extensions SDL asks for, and makes the surface last. Destroy undoes
 * whatever part of this was reached, so it also serves after a Create that threw halfway.
 */
#include "Engine/Source/Renderer/Instance.h"

#include "Engine/Source/Renderer/Window.h"

#include <SDL2/SDL_vulkan.h>
#include <dlfcn.h>
#include <iostream>
#include <stdexcept>
#include <string>

// The one process-wide dynamic dispatcher every Vulkan-Hpp call goes through.
VULKAN_HPP_DEFAULT_DISPATCH_LOADER_DYNAMIC_STORAGE

namespace hv
{
Instance::Instance(const char* loaderLibrary)
{
    m_library = dlopen(loaderLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!m_library)
    {
        // The destructor does not run when a constructor throws, so the clean-up is called by
        // hand.
        Destroy();
        throw std::runtime_error("Failed to load vulkan library!");
    }
}

Instance::~Instance()
{
    Destroy();
}

void Instance::Destroy() noexcept
{
    // Create links before it calls Vulkan, so m_valid can be true while the handle is still null;
    // both are tested.
    if (m_valid && Get())
    {
        // Vulkan requires the surface to go before the instance it was made from.
        if (m_surface)
            Get().destroySurfaceKHR(m_surface);
        Get().destroy();
    }
    m_surface = nullptr;
    ResetHandle();
    m_valid = false;
    // The library closes after the Vulkan calls above, because the dispatcher's function pointers
    // lead into it.
    if (m_library)
        dlclose(m_library);
    m_library = nullptr;
    m_window.reset();
}

// Turns the weak reference into a shared one, which keeps the window alive for as long as the
// caller holds the result.
std::shared_ptr<Window> Instance::LockWindow() const
{
    std::shared_ptr<Window> window = m_window.lock();
    if (!window)
        throw std::logic_error("hv::Instance: the window is gone");
    return window;
}

std::vector<const char*> Instance::GetRequiredExtensions() const
{
    std::shared_ptr<Window> window = LockWindow();
    unsigned count = 0;
    if (!SDL_Vulkan_GetInstanceExtensions(window->GetSDLWindow(), &count, nullptr))
        throw std::runtime_error(std::string("SDL_Vulkan_GetInstanceExtensions failed: ") + SDL_GetError());
    std::vector<const char*> names(count);
    if (!SDL_Vulkan_GetInstanceExtensions(window->GetSDLWindow(), &count, names.data()))
        throw std::runtime_error(std::string("SDL_Vulkan_GetInstanceExtensions failed: ") + SDL_GetError());
    // SDL writes back how many names it filled in, so any spare null entries are cut off.
    names.resize(count);
    return names;
}

void Instance::Create(std::weak_ptr<Window> window, Renderer* renderer)
{
    m_window = std::move(window);

    auto getInstanceProcAddr = reinterpret_cast<PFN_vkGetInstanceProcAddr>(dlsym(m_library, "vkGetInstanceProcAddr"));
    if (!getInstanceProcAddr)
        throw std::runtime_error("Failed to load vulkan library!");
    // Fills vkGetInstanceProcAddr and the global entry points (vkCreateInstance,
    // the two instance enumerations and vkEnumerateInstanceVersion).
    VULKAN_HPP_DEFAULT_DISPATCHER.init(getInstanceProcAddr);

    vk::ApplicationInfo app("Halvorn", VK_MAKE_VERSION(1, 0, 0), "No Engine", VK_MAKE_VERSION(1, 0, 0),
                            VK_API_VERSION_1_1);
    std::vector<const char*> extensions = GetRequiredExtensions();
    // This structure only points at app and extensions; both must live until createInstance
    // returns.
    vk::InstanceCreateInfo info({}, &app, {}, extensions);

    std::cout << "Required Extensions: \n";
    for (const char* name : extensions)
        std::cout << '\t' << name << '\n';
    std::cout << '\n';

    std::vector<vk::ExtensionProperties> available = vk::enumerateInstanceExtensionProperties();
    std::cout << "Available Extensions: \n";
    for (const vk::ExtensionProperties& extension : available)
        std::cout << '\t' << extension.extensionName.data() << '\n';
    std::cout << VK_HEADER_VERSION << std::endl;

    Link(renderer);
    Get() = vk::createInstance(info);
    // The second init loads the instance-level functions, which need a live instance; the surface
    // and device calls depend on it.
    VULKAN_HPP_DEFAULT_DISPATCHER.init(Get());

    std::shared_ptr<Window> locked = LockWindow();
    VkSurfaceKHR surface = VK_NULL_HANDLE;
    if (!SDL_Vulkan_CreateSurface(locked->GetSDLWindow(), GetRaw(), &surface))
        throw std::runtime_error(std::string("SDL_Vulkan_CreateSurface failed: ") + SDL_GetError());
    m_surface = surface;
}
} // namespace hv
