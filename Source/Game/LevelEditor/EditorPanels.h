#pragma once
// The slides of the editor's four panels and the save sub-list, as data: the
// timers that drive them and what a panel's context opening or closing does
// to those timers and to which entities the cursor can hit. The scene applies
// a PanelSwitch from its contexts' activated and deactivated callbacks.
//
// A panel is open exactly while its context is active; the slides follow the
// timers' directions, so closing a panel while it slides in turns the slide
// back from where it is.

#include "Engine/Source/Core/ReversibleTimer.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace LevelEditor
{
// t itself at 0 and 1; 2^(20t - 10) / 2 below 0.5; 1 - 2^(10 - 20t) / 2 above.
float EaseInOutExpo(float t);
// The spawn marker's pulse: 4p^3 below 0.5, else (2p - 2)^3 / 2 + 1.
float EaseInOutCubic(float p);

enum class PanelTimer : size_t
{
    ToolsOut,
    ToolsMin,
    OpsOut,
    OpsMin,
    OpsSaveOut,
    Tiles,
    Controls,
    ControlsArrow,
    RoninFade,
    Count
};

struct PanelTimerSpec
{
    std::string_view key;
    float duration;
    bool reversed; // how it starts; all start at value 0
};

// In the order the slides are applied each frame.
inline constexpr std::array<PanelTimerSpec, static_cast<size_t>(PanelTimer::Count)> kPanelTimers = {{
    {"tToolsOut", 0.2f, true},
    {"tToolsMin", 0.2f, false},
    {"tOpsOut", 0.2f, true},
    {"tOpsMin", 0.2f, false},
    {"tOpsSaveOut", 0.2f, true},
    {"tTiles", 0.2f, true},
    {"tControls", 0.2f, true},
    {"tControlsArrow", 1.0f, false},
    {"tRoninFade", 1.0f, false},
}};

struct PanelTimers
{
    PanelTimers();
    ReversibleTimer& operator[](PanelTimer timer) { return timers[static_cast<size_t>(timer)]; }
    const ReversibleTimer& operator[](PanelTimer timer) const { return timers[static_cast<size_t>(timer)]; }

    std::array<ReversibleTimer, static_cast<size_t>(PanelTimer::Count)> timers;
};

enum class Panel
{
    Tools,
    Ops,
    OpsSave,
    Tiles,
    Controls
};

// What opening or closing one panel's context does.
struct PanelSwitch
{
    PanelTimer slide;
    bool slideReversed;
    // The edge icon's slide; only the tools and operations panels have one.
    bool hasIcon = false;
    PanelTimer icon = PanelTimer::Count;
    bool iconReversed = false;
    // The panel's own hit areas (list buttons; for the tile panel the closing
    // strip and the two arrows, which are also shown) and the icon's.
    bool listCollidersEnabled = false;
    bool iconColliderEnabled = false;
    // The tile panel's window of swatches; 0 for the other panels.
    int tileWindow = 0;
    // The tile panel's name and description texts.
    bool showTileTexts = false;
};

// Where the slides put the panels, worked out from the timers each frame;
// the scene writes these into the panels' entities.
struct PanelPlaces
{
    float toolsOutX = -142.5f;
    float toolsMinX = -70.0f;
    float opsOutX = 210.0f;
    float opsSaveX = -80.0f;
    float saveAlpha = 0.0f; // the save tab and buttons
    float opsMinX = 70.0f;
    float tilesTabY = -10.0f;
    float tilesTabScaleX = 300.0f;
    float dpadAlpha = 1.0f;
    float dpadY = -60.0f;
    float tileArrowLeftX = -20.0f;
    float tileArrowRightX = 20.0f;
    float markerAlpha = 0.0f;
    float controlsY = 0.0f;
    float controlsArrowX = 185.0f;
};

// Advances every unfinished timer by dt in the drawing order and updates the
// places it drives. The spawn marker's pulse runs only while the spawn point
// is chosen; it and the card's arrow turn round at each end, for ever.
void UpdatePanels(PanelTimers& timers, PanelPlaces& places, float dt, bool spawnPointSelected);

PanelSwitch SwitchPanel(Panel panel, bool open);
// Sets the switch's timer directions.
void Apply(PanelTimers& timers, const PanelSwitch& change);
} // namespace LevelEditor
