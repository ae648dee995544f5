/*
 * Runs the editor's slides from timers. SwitchPanel describes what opening or closing a panel
 * changes, Apply passes the directions to the timers, and UpdatePanels advances those and converts
 * their progress into positions and alphas. A switch has no visible effect on the places until the
 * next update, and its collider, tile window and text fields are left for the caller to act on.
 */
#include "Game/LevelEditor/EditorPanels.h"

#include <cmath>

namespace LevelEditor
{
float EaseInOutExpo(float t)
{
    // The formula gives about 0.0005 at 0 and 0.9995 at 1, so the ends are returned as they are
    // and the panels land exactly on their rest places.
    if (t == 0.0f || t == 1.0f)
        return t;
    if (t < 0.5f)
        return std::exp2(20.0f * t - 10.0f) / 2.0f;
    return 1.0f - std::exp2(10.0f - 20.0f * t) / 2.0f;
}

float EaseInOutCubic(float p)
{
    if (p < 0.5f)
        return 4.0f * p * p * p;
    // At 0.75, q is -0.5 and the result 0.9375, the mirror of 0.0625 at 0.25.
    const float q = 2.0f * p - 2.0f;
    return q * q * q / 2.0f + 1.0f;
}

PanelTimers::PanelTimers()
{
    // The table is indexed by the enum's value, so its rows must stay in the order of PanelTimer.
    for (size_t i = 0; i < timers.size(); ++i)
        timers[i] = ReversibleTimer{0.0f, kPanelTimers[i].duration, kPanelTimers[i].reversed};
}

void UpdatePanels(PanelTimers& timers, PanelPlaces& places, float dt, bool spawnPointSelected)
{
    for (size_t i = 0; i < timers.timers.size(); ++i)
    {
        const auto which = static_cast<PanelTimer>(i);
        // Skipped before the advance, so the pulse and its alpha freeze while another tool is
        // chosen and go on from there afterwards.
        if (which == PanelTimer::RoninFade && !spawnPointSelected)
            continue;
        ReversibleTimer& timer = timers.timers[i];
        // A finished timer writes nothing, so its places keep the values of the frame that ended
        // it. The defaults in PanelPlaces therefore have to match progress 0.
        if (timer.IsFinished())
            continue;
        timer.Advance(dt);
        const float p = timer.GetProgress();
        const float e = EaseInOutExpo(p);
        switch (which)
        {
        case PanelTimer::ToolsOut:
            places.toolsOutX = 142.5f * e - 142.5f;
            break;
        case PanelTimer::ToolsMin:
            places.toolsMinX = 70.0f * e - 70.0f;
            break;
        case PanelTimer::OpsOut:
            places.opsOutX = 210.0f - 210.0f * e;
            break;
        case PanelTimer::OpsSaveOut:
            places.opsSaveX = -80.0f - 130.0f * e;
            places.saveAlpha = e;
            break;
        case PanelTimer::OpsMin:
            places.opsMinX = 70.0f - 70.0f * e;
            break;
        case PanelTimer::Tiles:
            places.tilesTabY = -10.0f - 40.0f * e;
            places.tilesTabScaleX = 300.0f + 180.0f * e;
            places.dpadAlpha = 1.0f - e;
            places.dpadY = -60.0f - 40.0f * e;
            places.tileArrowLeftX = -20.0f - 110.0f * e;
            places.tileArrowRightX = 20.0f + 110.0f * e;
            break;
        case PanelTimer::Controls:
            places.controlsY = 250.0f * e;
            break;
        case PanelTimer::ControlsArrow:
            // Eased by p(2 - p) instead of e, fast first and slow last: halfway in time the arrow
            // is already at 200 of its way from 185 to 205.
            places.controlsArrowX = 185.0f + 20.0f * p * (2.0f - p);
            break;
        case PanelTimer::RoninFade:
            places.markerAlpha = EaseInOutCubic(p);
            break;
        case PanelTimer::Count:
            break;
        }
        // Turned only after the end value has been written. Without the turn, the finished check
        // above would stop these two after one pass.
        if ((which == PanelTimer::ControlsArrow || which == PanelTimer::RoninFade) && timer.IsFinished())
            timer.SetReversed(!timer.IsReversed());
    }
}

PanelSwitch SwitchPanel(Panel panel, bool open)
{
    // The slide has no default in the struct, so each case has to choose one.
    PanelSwitch change{};
    change.slideReversed = !open;
    change.listCollidersEnabled = open;
    switch (panel)
    {
    case Panel::Tools:
    case Panel::Ops:
        change.slide = panel == Panel::Tools ? PanelTimer::ToolsOut : PanelTimer::OpsOut;
        change.hasIcon = true;
        change.icon = panel == Panel::Tools ? PanelTimer::ToolsMin : PanelTimer::OpsMin;
        // The icon slides off while its panel is out, and only it can be hit
        // while the panel is in.
        change.iconReversed = open;
        change.iconColliderEnabled = !open;
        break;
    case Panel::OpsSave:
        change.slide = PanelTimer::OpsSaveOut;
        break;
    case Panel::Tiles:
        change.slide = PanelTimer::Tiles;
        change.tileWindow = open ? 7 : 5;
        change.showTileTexts = open;
        break;
    case Panel::Controls:
        // The card is its own hit area and selectable; nothing to enable.
        change.slide = PanelTimer::Controls;
        change.listCollidersEnabled = false;
        break;
    }
    return change;
}

void Apply(PanelTimers& timers, const PanelSwitch& change)
{
    timers[change.slide].SetReversed(change.slideReversed);
    // Without an icon the field holds PanelTimer::Count, which is one past the end of the timer
    // array.
    if (change.hasIcon)
        timers[change.icon].SetReversed(change.iconReversed);
}
} // namespace LevelEditor
