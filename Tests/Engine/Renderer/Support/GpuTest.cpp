/*
 * Collects what the Vulkan validation layer logs and turns it into GoogleTest failures. The layer
 * writes its log into a pipe, a detached thread moves the pipe's contents into one shared string,
 * and TakeValidationMessages cuts out what has arrived, using a marker of its own to know that the
 * reader has caught up. The fixture drains that string when a test begins and again when it ends,
 * so each message is charged to the test that was running. InstallValidationCapture has to come
 * first, because the layer's log settings are in force only for instances created afterwards.
 */
#include "Engine/Renderer/Support/GpuTest.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <link.h>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vulkan/vulkan.h>

namespace GpuTest
{
namespace
{
constexpr const char* kLayerName = "VK_LAYER_KHRONOS_validation";
constexpr const char* kLayerLibrary = "libVkLayer_khronos_validation.so";
// Written by the harness itself to find the end of what the layer has written so far.
constexpr const char* kSentinel = "\n--korvane-validation-sentinel--\n";

// Shared by the reader thread, which appends, and TakeValidationMessages, which removes. The mutex
// guards text and sentinels; the two descriptors are set before the thread starts and do not
// change afterwards, so they are read without it. A descriptor of -1 means that the capture is not
// installed.
struct Capture
{
    int readEnd = -1;
    int writeEnd = -1;
    std::thread reader;
    std::mutex mutex;
    std::condition_variable changed;
    std::string text;
    size_t sentinels = 0;
};

Capture& GetCapture()
{
    static Capture* capture = new Capture; // lives until exit; the reader thread is detached
    return *capture;
}

VkInstance g_probe = VK_NULL_HANDLE;
std::filesystem::path g_settings;

void ReadLoop(Capture* capture)
{
    char buffer[4096];
    for (;;)
    {
        ssize_t n = read(capture->readEnd, buffer, sizeof buffer);
        if (n <= 0)
            return;
        std::lock_guard lock(capture->mutex);
        capture->text.append(buffer, static_cast<size_t>(n));
        // The whole text is counted again after each read, because a marker can be split over two
        // reads. If one read ends in the middle of a marker the count stays 0, and the next read
        // completes it and makes it 1.
        size_t at = 0;
        size_t found = 0;
        while ((at = capture->text.find(kSentinel, at)) != std::string::npos)
        {
            ++found;
            at += std::strlen(kSentinel);
        }
        capture->sentinels = found;
        capture->changed.notify_all();
    }
}

bool LibraryMapped(const char* name)
{
    struct Search
    {
        const char* name;
        bool found;
    } search{name, false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data)
        {
            auto* s = static_cast<Search*>(data);
            // The loader usually reports a full path, so the bare library name is looked for
            // anywhere inside it.
            if (info->dlpi_name && std::strstr(info->dlpi_name, s->name))
                s->found = true;
            return 0;
        },
        &search);
    return search.found;
}
} // namespace

bool ValidationRequired()
{
    const char* value = std::getenv("KORVANE_REQUIRE_VALIDATION");
    // Only the exact value 1 counts; an unset variable, an empty one or "true" all mean not
    // required.
    return value && std::strcmp(value, "1") == 0;
}

void InstallValidationCapture()
{
    Capture& capture = GetCapture();
    // A second call keeps the existing pipe and thread.
    if (capture.readEnd >= 0)
        return;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
    {
        std::perror("pipe2");
        std::abort();
    }
    capture.readEnd = fds[0];
    capture.writeEnd = fds[1];
    capture.reader = std::thread(ReadLoop, &capture);
    capture.reader.detach();

    g_settings =
        std::filesystem::temp_directory_path() / ("korvane-vk-layer-settings-" + std::to_string(getpid()) + ".txt");
    {
        // The inner scope closes the stream, so the settings are on disk before the environment
        // variable names the file.
        std::ofstream out(g_settings);
        out << "khronos_validation.debug_action = VK_DBG_LAYER_ACTION_LOG_MSG\n"
            << "khronos_validation.report_flags = error,warn,perf\n"
            << "khronos_validation.log_filename = /proc/" << getpid() << "/fd/" << capture.writeEnd << "\n";
    }
    setenv("VK_LAYER_SETTINGS_PATH", g_settings.c_str(), 1);
}

std::string TakeValidationMessages()
{
    Capture& capture = GetCapture();
    if (capture.writeEnd < 0)
        return {};
    std::unique_lock lock(capture.mutex);
    // The target is taken before the marker is written, so the reader cannot count the marker too
    // early: with 0 seen so far, the wait below ends at 1.
    size_t wanted = capture.sentinels + 1;
    // The lock must not be held during the write: a full pipe blocks the writer until the reader
    // drains it, and the reader needs this mutex to go on.
    lock.unlock();
    // The layer writes and flushes synchronously inside the Vulkan call that
    // failed validation, so everything it said is in the pipe before this.
    if (write(capture.writeEnd, kSentinel, std::strlen(kSentinel)) < 0)
        return "could not write to the validation capture pipe";
    lock.lock();
    capture.changed.wait(lock, [&] { return capture.sentinels >= wanted; });
    std::string result;
    size_t start = 0;
    size_t at;
    // Joins the text in front of each marker and drops the markers themselves. Anything after the
    // last marker stays in the buffer for the next call.
    while ((at = capture.text.find(kSentinel, start)) != std::string::npos)
    {
        result.append(capture.text, start, at - start);
        start = at + std::strlen(kSentinel);
    }
    capture.text.erase(0, start);
    // No complete marker is left in the text, so the count goes back to 0 to agree with it.
    capture.sentinels = 0;
    return result;
}

std::string ProbeValidationLayer()
{
    const char* requested = std::getenv("VK_INSTANCE_LAYERS");
    if (!requested || !std::strstr(requested, kLayerName))
        return std::string("VK_INSTANCE_LAYERS does not name ") + kLayerName;

    uint32_t count = 0;
    vkEnumerateInstanceLayerProperties(&count, nullptr);
    std::vector<VkLayerProperties> layers(count);
    vkEnumerateInstanceLayerProperties(&count, layers.data());
    bool available = false;
    for (const auto& layer : layers)
        available = available || std::strcmp(layer.layerName, kLayerName) == 0;
    if (!available)
        return std::string(kLayerName) + " is not installed (package vulkan-validationlayers)";

    if (VkResult result = CreatePlainInstance({}, &g_probe); result != VK_SUCCESS)
        return "vkCreateInstance failed for the validation probe: " + std::to_string(result);
    if (!LibraryMapped(kLayerLibrary))
        return std::string(kLayerName) + " was requested but did not load";
    return {};
}

VkResult CreatePlainInstance(const std::vector<const char*>& extensions, VkInstance* instance)
{
    VkApplicationInfo app{};
    app.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    app.apiVersion = VK_API_VERSION_1_1;
    VkInstanceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    info.pApplicationInfo = &app;
    info.enabledExtensionCount = static_cast<uint32_t>(extensions.size());
    info.ppEnabledExtensionNames = extensions.data();
    return vkCreateInstance(&info, nullptr, instance);
}

// Destroying the probe can itself make the layer report something, so a last
// TakeValidationMessages belongs after this call. Clearing the handle makes a second call
// harmless, and the error code overload keeps a settings file that cannot be removed from
// throwing.
void ReleaseValidationProbe()
{
    if (g_probe != VK_NULL_HANDLE)
        vkDestroyInstance(g_probe, nullptr);
    g_probe = VK_NULL_HANDLE;
    std::error_code ignored;
    std::filesystem::remove(g_settings, ignored);
}

Test::Test()
{
    // A program linked with GoogleTest's own main never installs the capture,
    // so the layer's messages would go unread and every test would pass.
    if (GetCapture().readEnd < 0)
        ADD_FAILURE() << "the validation capture is not installed: this GPU test program runs GoogleTest's main "
                         "instead of the GPU test main (link the GPU test support without GTest::gtest_main)";
    // Whatever earlier code left behind belongs to no test; main() reports it.
    std::string stray = TakeValidationMessages();
    if (!stray.empty())
        ADD_FAILURE() << "validation messages before this test started:\n" << stray;
}

// GoogleTest still counts a failure added here, since it destroys the fixture before it closes the
// test's result. ADD_FAILURE is used because the fatal assertions return from the function, which
// does not compile in a constructor or destructor.
Test::~Test()
{
    std::string messages = TakeValidationMessages();
    if (!messages.empty())
        ADD_FAILURE() << "the validation layer reported:\n" << messages;
}
} // namespace GpuTest
