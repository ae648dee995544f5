/*
 * Starts a program as a child process, finds its window over a separate X connection and counts
 * the damage events there, so a test can time frames and ask for a close. Process holds the
 * child's pid until waitpid has collected it, and WindowWatcher uses that pid to tell the child's
 * window from others. WaitForWindow has to succeed before WaitForFrames or RequestClose can do
 * anything, because it picks the window and resets the counts. These waits take an absolute
 * deadline, so several steps can share one time limit.
 */
#include "Engine/Core/ProgramProbe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace ProgramProbe
{
namespace
{
constexpr auto kPollStep = std::chrono::milliseconds(2);

int MillisecondsUntil(Clock::time_point deadline)
{
    // Rounds down to whole milliseconds and stops at 0: a negative timeout would make poll wait
    // without limit. With 1.9 ms left the result is 1, with 0.5 ms left it is 0.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// The process that made a window, as SDL records it (_NET_WM_PID); 0 when unknown.
pid_t WindowOwner(Display* display, Window window)
{
    // True means look up only: if no client has created the atom yet, the result is None and no
    // window can carry the property.
    const Atom property = XInternAtom(display, "_NET_WM_PID", True);
    if (property == None)
        return 0;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    pid_t owner = 0;
    // Xlib hands back format 32 items as unsigned long, even where that is 64 bits wide, so the
    // value is read through that type.
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &remaining,
                           &data) == Success &&
        data && type == XA_CARDINAL && format == 32 && count == 1)
        owner = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return owner;
}

// The window (top-level or below) with exactly this title made by this
// process: other programs on the display may show the same title.
Window FindWindow(Display* display, Window window, const std::string& title, pid_t owner)
{
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name)
    {
        // The title is compared first, so the owner is asked for only on a match. A window with
        // the right title but another owner is not returned, and the search goes on into its
        // children.
        const bool match = title == name && WindowOwner(display, window) == owner;
        XFree(name);
        if (match)
            return window;
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // Fails when the window has gone in the meantime; 0 then means nothing found in this branch,
    // and the caller goes on with the next sibling.
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i)
        found = FindWindow(display, children[i], title, owner);
    if (children)
        XFree(children);
    return found;
}

// A window that disappears while it is being looked at is not an error here.
int IgnoreXErrors(Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

// The root folder has to exist and must not hold these files yet: without an overwrite option,
// copy throws on a file that is already there.
void CopyAssetTree(const std::filesystem::path& sourceRoot, const std::filesystem::path& root)
{
    for (const char* folder : {"Assets", "SaveData"})
        std::filesystem::copy(sourceRoot / folder, root / folder, std::filesystem::copy_options::recursive);
    std::filesystem::remove(root / "SaveData" / "WindowMetadata.nbt");
}

std::filesystem::path WriteValidationSettings(const std::filesystem::path& folder)
{
    const std::filesystem::path settings = folder / "vk_layer_settings.txt";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned.
    std::ofstream(settings) << "khronos_validation.debug_action = VK_DBG_LAYER_ACTION_LOG_MSG\n"
                            << "khronos_validation.report_flags = error,warn,perf\n"
                            << "khronos_validation.log_filename = " << (folder / "validation.log").string() << "\n";
    return settings;
}

Process::Process(const std::filesystem::path& program, const std::filesystem::path& workingDirectory,
                 const std::vector<std::pair<std::string, std::string>>& environment,
                 const std::filesystem::path& output, const std::filesystem::path& errors,
                 const std::vector<std::string>& arguments)
{
    // Keyed by name, so a given setting replaces the inherited one instead of standing beside it
    // as a second entry.
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry; ++entry)
    {
        const char* equals = std::strchr(*entry, '=');
        if (equals)
            variables[std::string(*entry, static_cast<size_t>(equals - *entry))] = equals + 1;
    }
    for (const auto& [name, value] : environment)
    {
        if (value.empty())
            variables.erase(name);
        else
            variables[name] = value;
    }
    std::vector<std::string> texts;
    for (const auto& [name, value] : variables)
        texts.push_back(name + "=" + value);
    // Pointers are taken only once texts has stopped growing; a later push_back could move the
    // strings and leave the pointers dangling.
    std::vector<char*> envp;
    for (std::string& text : texts)
        envp.push_back(text.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The actions run in the order they were added, so relative output and error paths are
    // resolved in the caller's folder, before the child changes to its own.
    posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());

    std::string path = program.string();
    std::vector<std::string> words = arguments;
    std::vector<char*> argv = {path.data()};
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const int result = posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number instead of setting errno, so the message is built from
    // the result.
    if (result != 0)
        throw std::runtime_error("could not start " + path + ": " + std::strerror(result));
}

Process::~Process()
{
    if (Running())
    {
        kill(m_pid, SIGKILL);
        // Waiting after the kill collects the child, which would otherwise stay behind as a
        // zombie.
        WaitForExit(Clock::now() + std::chrono::seconds(10));
    }
}

bool Process::Running()
{
    if (m_reaped)
        return false;
    // WNOHANG gives 0 while the child runs. Once its pid is returned the status is final and the
    // system may reuse the number, so m_reaped stops further waitpid and kill calls on it.
    if (waitpid(m_pid, &m_status, WNOHANG) == m_pid)
        m_reaped = true;
    return !m_reaped;
}

void Process::Signal(int signal)
{
    if (!m_reaped)
        kill(m_pid, signal);
}

std::optional<int> Process::WaitForExit(Clock::time_point deadline)
{
    // Running comes first, so a child that has already ended is collected even when the deadline
    // has passed.
    while (Running() && Clock::now() < deadline)
        std::this_thread::sleep_for(kPollStep);
    if (!m_reaped || !WIFEXITED(m_status))
        return std::nullopt;
    return WEXITSTATUS(m_status);
}

bool Process::HasMapped(const std::string& name) const
{
    std::ifstream maps("/proc/" + std::to_string(m_pid) + "/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(name) != std::string::npos)
            return true;
    return false;
}

WindowWatcher::WindowWatcher(const std::string& display)
{
    m_display = XOpenDisplay(display.empty() ? nullptr : display.c_str());
    if (!m_display)
        return;
    // The handler applies to the whole process, not just this connection. Xlib's default one would
    // end the test program on the first request for a vanished window.
    XSetErrorHandler(&IgnoreXErrors);
    int errorBase = 0;
    if (!XDamageQueryExtension(m_display, &m_damageEvent, &errorBase))
    {
        XCloseDisplay(m_display);
        // A display without the Damage extension counts as not connected, since frames could not
        // be counted on it.
        m_display = nullptr;
    }
}

WindowWatcher::~WindowWatcher()
{
    if (m_display)
        XCloseDisplay(m_display);
}

std::pair<int, int> WindowWatcher::ScreenSize() const
{
    const int screen = DefaultScreen(m_display);
    return {DisplayWidth(m_display, screen), DisplayHeight(m_display, screen)};
}

bool WindowWatcher::WaitForWindow(const std::string& title, Process& process, Clock::time_point deadline)
{
    m_window = 0;
    m_mapped = false;
    m_frames = 0;
    m_firstFrame.reset();
    while (process.Running() && Clock::now() < deadline)
    {
        m_window = FindWindow(m_display, DefaultRootWindow(m_display), title, process.Id());
        if (m_window)
            break;
        std::this_thread::sleep_for(kPollStep);
    }
    if (!m_window)
        return false;
    // Events are selected before the map state is read. In the other order, a window mapped
    // between the two steps would be missed and m_mapped would stay false.
    XSelectInput(m_display, m_window, StructureNotifyMask);
    // Raw rectangles are reported for each update as it happens; the other report levels hold back
    // damage already covered until it is subtracted, which is not done here.
    m_damage = XDamageCreate(m_display, m_window, XDamageReportRawRectangles);
    // Shown before the watch began: what follows still counts, only the first
    // frame may have been missed.
    XWindowAttributes attributes;
    if (XGetWindowAttributes(m_display, m_window, &attributes) && attributes.map_state == IsViewable)
        m_mapped = true;
    XFlush(m_display);
    return true;
}

bool WindowWatcher::Pump(Clock::time_point deadline)
{
    // Events may already sit in Xlib's own queue, where poll on the socket cannot see them, so the
    // queue is checked before sleeping.
    if (XPending(m_display) == 0)
    {
        pollfd descriptor{ConnectionNumber(m_display), POLLIN, 0};
        if (poll(&descriptor, 1, MillisecondsUntil(deadline)) <= 0)
            return false;
    }
    while (XPending(m_display) > 0)
    {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == MapNotify && event.xmap.window == m_window)
            m_mapped = true;
        else if (event.type == m_damageEvent + XDamageNotify && m_mapped)
        {
            // Damage seen before the MapNotify is not counted. The time kept is when the first
            // counted event was read here, not when the server produced it.
            if (++m_frames == 1)
                m_firstFrame = Clock::now();
        }
    }
    return true;
}

std::optional<Clock::time_point> WindowWatcher::WaitForFrames(int count, Clock::time_point deadline)
{
    if (!m_window)
        return std::nullopt;
    // Frames add up from WaitForWindow on, not from this call: after a wait for 10, a wait for 15
    // needs only five more.
    while (m_frames < count && Clock::now() < deadline)
        Pump(deadline);
    if (m_frames < count)
        return std::nullopt;
    return m_firstFrame;
}

bool WindowWatcher::RequestClose()
{
    if (!m_window)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = m_window;
    event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the message goes to the client that created the window. A true
    // result means only that the event was sent, not that the program will close.
    const bool sent = XSendEvent(m_display, m_window, False, NoEventMask, &event) != 0;
    XFlush(m_display);
    return sent;
}

VirtualDisplay::VirtualDisplay(int width, int height)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string displayFd = std::to_string(pipeEnds[1]);
    std::vector<std::string> words = {"Xvfb", "-displayfd", displayFd, "-screen", "0", screen, "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int started = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With this copy of the write end closed, the read below meets end of file if Xvfb exits
    // without reporting a number, instead of waiting out the timeout.
    close(pipeEnds[1]);
    if (started != 0)
    {
        // Keeps the destructor from signalling or waiting for a server that never started.
        m_pid = -1;
        close(pipeEnds[0]);
        return;
    }
    // Xvfb writes the display number it took once it accepts connections.
    std::string number;
    pollfd descriptor{pipeEnds[0], POLLIN, 0};
    char c = 0;
    // Reads byte by byte up to the newline, allowing ten seconds for each byte: "99" and a newline
    // give the name ":99".
    while (poll(&descriptor, 1, 10000) > 0 && read(pipeEnds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(pipeEnds[0]);
    if (!number.empty())
        m_name = ":" + number;
}

VirtualDisplay::~VirtualDisplay()
{
    if (m_pid > 0)
    {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
}
} // namespace ProgramProbe
