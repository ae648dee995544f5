#pragma once
// The application record and the program's three phases: start-up builds the
// engine, restores the window placement saved by the last run, starts the
// engine and shows the window; the main loop runs Update then Render once per
// turn until Update asks to quit (that turn still renders); shut-down saves the
// window placement and stops the engine.
//
// Start-up registers the tile types before the engine exists, gives the
// engine its level registry, loads the levels once the engine has started,
// makes the game's rendering context (every frame is drawn through its
// passes), then the edited level (the default arena frame) and the per-mode
// level lists, enters the extra games and the front end in the scene registry
// and queues the intro. The scene stack holds NoScene after start-up and
// [NoScene, IntroScene] after the first frame.

#include <cstdint>

class Engine;

namespace hv
{
class Window;
}

struct Game
{
    static constexpr uint32_t kWindowWidth = 1280;
    static constexpr uint32_t kWindowHeight = 720;
    static constexpr const char* kWindowTitle = "Korvane 4100 Ascent";

    static void Startup(Game& game);
    // One frame of game logic; sets quit when the engine asks for it.
    static void Update(Game& game);
    // Draws the frame the last Update prepared.
    static void Render(Game& game);
    static void Shutdown(Game& game);

    Engine* engine = nullptr; // the global engine; never deleted
    bool quit = false;
};

// "WindowMetadata.nbt" in the folder asset "ExternalTools:UserDirectory".
// Restoring reads nothing when the file does not exist; saving writes it in
// any case, making the folder when it is missing and keeping the other
// displays' entries of an existing file, and reports a failed write on the
// standard error stream, naming the file. Without the folder asset both print a
// warning and leave everything as it is.
void RestoreWindowPlacement(hv::Window& window);
void SaveWindowPlacement(hv::Window& window);
