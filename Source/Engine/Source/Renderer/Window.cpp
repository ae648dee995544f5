/*
 * Owns an SDL window, switches it between windowed and desktop fullscreen, and stores its position
 * per display together with one resolution. m_size keeps the windowed size throughout fullscreen,
 * when GetSize answers with the desktop size instead. Loading looks for a saved entry whose
 * display bounds equal those of a connected display. Saving writes the display under the window's
 * centre first, then carries over the entries of other displays from the existing file. Both go
 * through WalkPlacements, which depends on every compound or list entered being left again.
 */
#include "Engine/Source/Renderer/Window.h"

#include "Engine/Source/Serialization/NBTReader.h"
#include "Engine/Source/Serialization/NBTWriter.h"

#include <stdexcept>

namespace hv
{
namespace
{
constexpr uint32_t kInitFlags = SDL_INIT_VIDEO | SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS;

// Reads "x", "y", "w", "h" of the entered "DisplayBounds"; a missing member reads as 0.
DisplayBounds ReadBounds(ImNBT::Reader& reader)
{
    DisplayBounds bounds;
    bounds.x = reader.ReadInt("x").value_or(0);
    bounds.y = reader.ReadInt("y").value_or(0);
    bounds.w = reader.ReadInt("w").value_or(0);
    bounds.h = reader.ReadInt("h").value_or(0);
    return bounds;
}

// Empty only when there is no "Position" at all; a position lacking one coordinate still counts,
// with 0 in its place.
std::optional<WindowPosition> ReadPosition(ImNBT::Reader& reader)
{
    if (!reader.BeginCompound("Position"))
        return std::nullopt;
    WindowPosition position{reader.ReadInt("x").value_or(0), reader.ReadInt("y").value_or(0)};
    reader.EndCompound();
    return position;
}

// Calls visit(bounds) for every element of "Windows" that can be entered and
// has "DisplayBounds", with the element still entered; visit returns false to
// stop the walk. Leaves exactly what it entered.
template <typename Visit> void WalkPlacements(ImNBT::Reader& reader, Visit&& visit)
{
    if (!reader.BeginList("Windows"))
        return;
    const int32_t count = reader.GetListSize();
    bool going = true;
    for (int32_t i = 0; i < count && going; ++i)
    {
        // An element that could not be entered must not be left, so the EndCompound below is
        // skipped with it.
        if (!reader.BeginCompound(""))
            continue;
        if (reader.BeginCompound("DisplayBounds"))
        {
            const DisplayBounds bounds = ReadBounds(reader);
            // Left before the visit, so that the visitor stands in the element and can enter its
            // "Position", a sibling of the bounds.
            reader.EndCompound();
            going = visit(bounds);
        }
        // Runs even when the visitor has asked to stop; the loop condition ends the walk only
        // after the element is left.
        reader.EndCompound();
    }
    reader.EndList();
}
} // namespace

Window::Window(WindowSize size, std::string title, int32_t fullscreenMode, int32_t visibilityMode, int32_t cursorMode,
               int32_t mouseMode, WindowPosition position)
    : m_size(size), m_title(std::move(title)), m_fullscreen(fullscreenMode == 1), m_shown(visibilityMode == 1)
{
    SDL_Init(kInitFlags);
    const uint32_t flags = (m_shown ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN) | SDL_WINDOW_RESIZABLE | SDL_WINDOW_VULKAN;
    m_window = SDL_CreateWindow(m_title.c_str(), position.x, position.y, int(size.width), int(size.height), flags);
    // The destructor does not run for a constructor that throws, but no window exists yet to
    // destroy.
    if (!m_window)
        throw std::runtime_error("SDL_CreateWindow failed for \"" + m_title + "\": " + SDL_GetError());
    SDL_SetWindowBordered(m_window, SDL_TRUE);
    if (m_fullscreen)
    {
        // m_size keeps the requested size, which ToggleFullscreen applies when the window first
        // leaves fullscreen.
        SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        ReadDesktopSize();
    }
    else
    {
        SDL_SetWindowSize(m_window, int(size.width), int(size.height));
        // Centring replaces the position given at creation, so that position matters only for a
        // window starting in fullscreen.
        SDL_SetWindowPosition(m_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    if (cursorMode == 1)
        SDL_ShowCursor(0);
    if (mouseMode == 1)
        SDL_SetRelativeMouseMode(SDL_TRUE);
}

Window::~Window()
{
    if (m_window)
        SDL_DestroyWindow(m_window);
}

void Window::ReadDesktopSize()
{
    SDL_DisplayMode mode;
    // Asks for display 0; if the query fails, m_desktopSize keeps its previous value.
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0)
        m_desktopSize = {uint32_t(mode.w), uint32_t(mode.h)};
}

WindowSize Window::GetSize() const noexcept
{
    return m_fullscreen ? m_desktopSize : m_size;
}

bool Window::SetSize(uint32_t width, uint32_t height)
{
    // Refused in fullscreen with m_size unchanged, so the windowed size to return to is not lost.
    if (m_fullscreen)
        return false;
    m_size = {width, height};
    SDL_SetWindowSize(m_window, int(width), int(height));
    return true;
}

void Window::ToggleFullscreen()
{
    m_fullscreen = !m_fullscreen;
    if (!m_fullscreen)
    {
        // Fullscreen ends first, because the size and position that follow belong to the windowed
        // state.
        SDL_SetWindowFullscreen(m_window, 0);
        SDL_SetWindowSize(m_window, int(m_size.width), int(m_size.height));
        SDL_SetWindowPosition(m_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    else
    {
        SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        // Read again on each entry, since the desktop mode may have changed since the last one.
        ReadDesktopSize();
    }
}

void Window::ToggleVisibility()
{
    if (m_shown)
        SDL_HideWindow(m_window);
    else
        SDL_ShowWindow(m_window);
    m_shown = !m_shown;
}

// Blocks until the window is no longer minimised. False means that closing was requested
// meanwhile, true that the caller may carry on. Other events received while waiting are taken off
// the queue and not put back.
bool Window::WaitWhileMinimised()
{
    while (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED)
    {
        SDL_Event event;
        if (!SDL_WaitEvent(&event))
            return true; // the queue is broken; waiting on would spin
        // A close event counts only when it names this window; SDL_QUIT counts regardless.
        const bool quit =
            event.type == SDL_QUIT || (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE &&
                                       event.window.windowID == SDL_GetWindowID(m_window));
        if (quit)
        {
            // Put back so that the regular event handling still sees the request to close.
            SDL_PushEvent(&event);
            return false;
        }
    }
    return true;
}

std::vector<DisplayBounds> Window::ConnectedDisplays()
{
    std::vector<DisplayBounds> displays;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i)
    {
        SDL_Rect rect;
        // A display whose bounds cannot be read is left out, so positions in the result need not
        // match SDL's display indices.
        if (SDL_GetDisplayBounds(i, &rect) == 0)
            displays.push_back({rect.x, rect.y, rect.w, rect.h});
    }
    return displays;
}

std::optional<WindowPosition> Window::FindSavedPosition(ImNBT::Reader& reader,
                                                        const std::vector<DisplayBounds>& displays)
{
    std::optional<WindowPosition> found;
    WalkPlacements(reader,
                   [&](const DisplayBounds& bounds)
                   {
                       for (const DisplayBounds& display : displays)
                           if (display == bounds)
                           {
                               // The break ends only the search through displays. A matching entry
                               // without a "Position" leaves found empty, so the walk goes on and
                               // the first match that has one wins.
                               found = ReadPosition(reader);
                               break;
                           }
                       return !found.has_value();
                   });
    return found;
}

std::optional<WindowSize> Window::FindSavedResolution(ImNBT::Reader& reader)
{
    if (!reader.BeginCompound("Resolution"))
        return std::nullopt;
    const std::optional<int32_t> width = reader.ReadInt("x");
    const std::optional<int32_t> height = reader.ReadInt("y");
    // Left before the values are checked, so the early return below also leaves the reader where
    // it was.
    reader.EndCompound();
    // A size of zero or less cannot be a window; keep what there is.
    if (!width || !height || *width <= 0 || *height <= 0)
        return std::nullopt;
    return WindowSize{uint32_t(*width), uint32_t(*height)};
}

void Window::LoadSettings(ImNBT::Reader& reader)
{
    WindowPosition position{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED};
    // Taken before m_size changes, as the fallback when no usable resolution is saved.
    const WindowSize current = GetSize();
    if (std::optional<WindowPosition> saved = FindSavedPosition(reader, ConnectedDisplays()))
        position = *saved;
    const WindowSize size = FindSavedResolution(reader).value_or(current);
    // In fullscreen the saved resolution is ignored and m_size stays as it was; the position is
    // applied either way.
    if (!m_fullscreen)
    {
        m_size = size;
        SDL_SetWindowSize(m_window, int(size.width), int(size.height));
    }
    SDL_SetWindowPosition(m_window, position.x, position.y);
}

// Picks the first display containing the point, or the last in the list when none does; only an
// empty list gives no result.
std::optional<DisplayBounds> Window::FindDisplayContaining(const std::vector<DisplayBounds>& displays, int32_t x,
                                                           int32_t y)
{
    for (const DisplayBounds& d : displays)
    {
        // Summed in 64 bits, because an origin near the int32 limit plus a width would overflow.
        const int64_t right = int64_t(d.x) + d.w;
        const int64_t bottom = int64_t(d.y) + d.h;
        // Both edges are inclusive, so neighbours share their border: with displays at 0 to 1920
        // and 1920 to 3840, x = 1920 goes to whichever is listed first.
        if (x >= d.x && x <= right && y >= d.y && y <= bottom)
            return d;
    }
    if (displays.empty())
        return std::nullopt;
    return displays.back();
}

std::vector<WindowPlacement> Window::ReadOtherPlacements(ImNBT::Reader& reader,
                                                         const std::optional<DisplayBounds>& current)
{
    std::vector<WindowPlacement> placements;
    WalkPlacements(reader,
                   [&](const DisplayBounds& bounds)
                   {
                       // An empty current differs from all bounds, so every entry is then kept.
                       // Otherwise the current display's old entry is dropped, as the caller
                       // supplies a new one and the file would hold two.
                       if (bounds != current)
                           placements.push_back({bounds, ReadPosition(reader).value_or(WindowPosition{0, 0})});
                       return true;
                   });
    return placements;
}

bool Window::WriteSettings(const std::string& path, const std::vector<WindowPlacement>& placements,
                           WindowSize resolution)
{
    std::string why;
    return WriteSettings(path, placements, resolution, why);
}

bool Window::WriteSettings(const std::string& path, const std::vector<WindowPlacement>& placements,
                           WindowSize resolution, std::string& why)
{
    ImNBT::Writer writer;
    // The names and nesting here must match what WalkPlacements, ReadPosition and
    // FindSavedResolution look for, or saved settings are not found again.
    writer.BeginList("Windows");
    for (const WindowPlacement& placement : placements)
    {
        writer.BeginCompound("");
        writer.BeginCompound("DisplayBounds");
        writer.WriteInt("x", placement.bounds.x);
        writer.WriteInt("y", placement.bounds.y);
        writer.WriteInt("w", placement.bounds.w);
        writer.WriteInt("h", placement.bounds.h);
        writer.EndCompound();
        writer.BeginCompound("Position");
        writer.WriteInt("x", placement.position.x);
        writer.WriteInt("y", placement.position.y);
        writer.EndCompound();
        writer.EndCompound();
    }
    writer.EndList();
    // Placed beside "Windows" rather than inside an entry: one resolution serves all displays.
    writer.BeginCompound("Resolution");
    writer.WriteInt("x", int32_t(resolution.width));
    writer.WriteInt("y", int32_t(resolution.height));
    writer.EndCompound();
    // Closes whatever scopes remain open before the data is saved.
    writer.EndAllScopes();
    return writer.SaveToFile(path, why);
}

bool Window::SaveSettings(const std::string& path, bool exists)
{
    std::string why;
    return SaveSettings(path, exists, why);
}

bool Window::SaveSettings(const std::string& path, bool exists, std::string& why)
{
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(m_window, &x, &y);
    const WindowSize size = GetSize();
    // The window's centre decides, not its corner: at x = -100 with a width of 1280 the centre is
    // 540, which lies on a display starting at 0. The sum is made in 64 bits before narrowing.
    const std::optional<DisplayBounds> current = FindDisplayContaining(
        ConnectedDisplays(), int32_t(int64_t(x) + size.width / 2), int32_t(int64_t(y) + size.height / 2));

    // With no display at all there is no current entry to write; the other
    // displays' entries are kept.
    std::vector<WindowPlacement> placements;
    if (current)
        placements.push_back({*current, {x, y}});
    // The old entries must be read before WriteSettings replaces the file at the same path, and
    // the reader's scope ends before that write.
    if (exists)
    {
        ImNBT::Reader reader;
        reader.OpenFile(path);
        std::vector<WindowPlacement> others = ReadOtherPlacements(reader, current);
        placements.insert(placements.end(), others.begin(), others.end());
    }
    return WriteSettings(path, placements, size, why);
}
} // namespace hv
