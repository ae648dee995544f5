#pragma once
// The game's one window: an SDL window made for Vulkan, owned by the engine
// and referenced weakly by the renderer, which makes its surface from it and
// sizes the swapchain by GetSize.
//
// "WindowMetadata.nbt" remembers, per display (identified only by its
// bounds), where the window was last placed, and the windowed size. The
// current display's entry is written first; entries of other displays are
// carried over from the previous file. The display lists are parameters of the
// static halves so the matching rules can be checked without real displays.

#include <SDL2/SDL.h>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ImNBT
{
class Reader;
}

namespace hv
{
struct WindowSize
{
    uint32_t width = 0;
    uint32_t height = 0;
    bool operator==(const WindowSize&) const = default;
};

struct DisplayBounds
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
    bool operator==(const DisplayBounds&) const = default;
};

struct WindowPosition
{
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const WindowPosition&) const = default;
};

// One element of "Windows".
struct WindowPlacement
{
    DisplayBounds bounds;
    WindowPosition position;
    bool operator==(const WindowPlacement&) const = default;
};

class Window
{
  public:
    // Modes: 1 turns on desktop full screen, shown, hidden cursor, relative
    // mouse; any other value leaves windowed, hidden, cursor shown, absolute mouse.
    Window(WindowSize size, std::string title, int32_t fullscreenMode, int32_t visibilityMode, int32_t cursorMode,
           int32_t mouseMode, WindowPosition position);
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    // The desktop size when full screen, else the windowed size.
    WindowSize GetSize() const noexcept;
    // False (and no change) while full screen.
    bool SetSize(uint32_t width, uint32_t height);
    void ToggleFullscreen();
    void ToggleVisibility();

    void LoadSettings(ImNBT::Reader& reader);
    // False when the file could not be written, with the reason in `why`.
    bool SaveSettings(const std::string& path, bool exists, std::string& why);
    bool SaveSettings(const std::string& path, bool exists);

    // While SDL reports the window minimised, blocks on SDL's event queue; the
    // events taken there are consumed, except a quit request or a close of
    // this window, which is put back for the engine's poll and ends the wait.
    // Returns false when it stopped for such a request (the window may still
    // be minimised).
    bool WaitWhileMinimised();

    SDL_Window* GetSDLWindow() const noexcept { return m_window; }
    bool IsFullscreen() const noexcept { return m_fullscreen; }
    bool IsShown() const noexcept { return m_shown; }
    WindowSize GetWindowedSize() const noexcept { return m_size; }
    const std::string& GetTitle() const noexcept { return m_title; }

    // The saved position for the first entry of "Windows", in list order,
    // whose bounds equal a connected display's and that has a "Position".
    static std::optional<WindowPosition> FindSavedPosition(ImNBT::Reader& reader,
                                                           const std::vector<DisplayBounds>& displays);
    // The saved "Resolution", when present with a positive width and height.
    static std::optional<WindowSize> FindSavedResolution(ImNBT::Reader& reader);
    // The first display whose bounds contain the point (edges included), else
    // the last display; nothing when there is no display at all.
    static std::optional<DisplayBounds> FindDisplayContaining(const std::vector<DisplayBounds>& displays, int32_t x,
                                                              int32_t y);
    // The entries of an earlier file that have "DisplayBounds", in file order,
    // without the current display's; a missing "Position" reads as (0, 0).
    static std::vector<WindowPlacement> ReadOtherPlacements(ImNBT::Reader& reader,
                                                            const std::optional<DisplayBounds>& current);
    // Writes the whole document and saves it gzip-compressed.
    static bool WriteSettings(const std::string& path, const std::vector<WindowPlacement>& placements,
                              WindowSize resolution, std::string& why);
    static bool WriteSettings(const std::string& path, const std::vector<WindowPlacement>& placements,
                              WindowSize resolution);

    static std::vector<DisplayBounds> ConnectedDisplays();

  private:
    void ReadDesktopSize();

    WindowSize m_size;
    WindowSize m_desktopSize;
    std::string m_title;
    SDL_Window* m_window = nullptr;
    bool m_fullscreen = false;
    bool m_shown = false;
};
} // namespace hv
