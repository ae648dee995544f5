#pragma once
// The application record and the program's three phases: start-up builds the
// engine, restores the window placement saved by the last run, starts the
// engine and shows the window; the main loop runs Update then Render once per
// turn until Update asks to quit (that turn still renders); shut-down saves the
// window placement and stops the engine.
//
// Start-up makes the game's rendering context once the engine has started, so
// every frame is drawn through its passes. The scene stack holds NoScene after
// start-up; the game's scenes and its level data join start-up as their
// subsystems are built.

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
// any case, keeping the other displays' entries of an existing file. Without
// the folder asset both print a warning and leave everything as it is.
void RestoreWindowPlacement(hv::Window& window);
void SaveWindowPlacement(hv::Window& window);
