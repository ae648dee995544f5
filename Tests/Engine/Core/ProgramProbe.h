#pragma once
// Watching the real program from outside: start it as its own process, find
// its window on the X display, see its frames arrive and ask it to stop.
//
// A presented frame is seen as damage to the window: the driver puts each
// presented image into the window, and the X server's Damage extension reports
// every such update. The window is made hidden, so no damage is reported
// before it is shown; the first report after the window is mapped is the first
// presented frame.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

typedef struct _XDisplay Display;

namespace ProgramProbe
{
using Clock = std::chrono::steady_clock;

// Copies "Assets" and "SaveData" of the source tree into `root`, without a
// placement file a run in the source tree may have left there.
void CopyAssetTree(const std::filesystem::path& sourceRoot, const std::filesystem::path& root);

// A layer settings file in `folder` that has the validation layer write every
// error, warning and performance warning to `folder`/validation.log; point
// VK_LAYER_SETTINGS_PATH at the result.
std::filesystem::path WriteValidationSettings(const std::filesystem::path& folder);

// The program, started in a folder with this process's environment plus the
// given settings (an empty value removes the variable) and the given
// arguments; its standard output and error go to files. A process still
// running when this goes away is killed.
class Process
{
  public:
    Process(const std::filesystem::path& program, const std::filesystem::path& workingDirectory,
            const std::vector<std::pair<std::string, std::string>>& environment, const std::filesystem::path& output,
            const std::filesystem::path& errors, const std::vector<std::string>& arguments = {});
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t Id() const { return m_pid; }
    bool Running();
    void Signal(int signal);
    // The exit status once the process has ended; nothing when it was killed
    // by a signal or is still running at the deadline.
    std::optional<int> WaitForExit(Clock::time_point deadline);
    // Whether a shared library whose file name contains `name` is mapped.
    bool HasMapped(const std::string& name) const;

  private:
    pid_t m_pid = -1;
    bool m_reaped = false;
    int m_status = 0;
};

// A connection to an X display (the one named, or $DISPLAY), watching one
// window at a time.
class WindowWatcher
{
  public:
    explicit WindowWatcher(const std::string& display = {});
    ~WindowWatcher();
    WindowWatcher(const WindowWatcher&) = delete;
    WindowWatcher& operator=(const WindowWatcher&) = delete;

    bool Connected() const { return m_display != nullptr; }
    // Width and height of the default screen.
    std::pair<int, int> ScreenSize() const;

    // Waits for a window with this title made by `process` and starts watching
    // it. False at the deadline, or as soon as `process` has ended.
    bool WaitForWindow(const std::string& title, Process& process, Clock::time_point deadline);
    // Waits until `count` frames have been presented since the window was shown
    // and returns when the first one arrived; nothing at the deadline.
    std::optional<Clock::time_point> WaitForFrames(int count, Clock::time_point deadline);
    // Asks the window to close as a window manager would (WM_DELETE_WINDOW).
    bool RequestClose();

  private:
    bool Pump(Clock::time_point deadline);

    Display* m_display = nullptr;
    int m_damageEvent = 0;
    unsigned long m_window = 0;
    unsigned long m_damage = 0;
    bool m_mapped = false;
    int m_frames = 0;
    std::optional<Clock::time_point> m_firstFrame;
};

// An Xvfb server of its own, for runs that must not share a display.
class VirtualDisplay
{
  public:
    VirtualDisplay(int width, int height);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N", or empty when the server did not start.
    const std::string& Name() const { return m_name; }

  private:
    pid_t m_pid = -1;
    std::string m_name;
};
} // namespace ProgramProbe
