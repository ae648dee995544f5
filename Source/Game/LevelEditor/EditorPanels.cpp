#include "Game/LevelEditor/EditorPanels.h"

#include <cmath>

namespace LevelEditor
{
float EaseInOutExpo(float t)
{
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
    const float q = 2.0f * p - 2.0f;
    return q * q * q / 2.0f + 1.0f;
}

PanelTimers::PanelTimers()
{
    for (size_t i = 0; i < timers.size(); ++i)
        timers[i] = ReversibleTimer{0.0f, kPanelTimers[i].duration, kPanelTimers[i].reversed};
}

PanelSwitch SwitchPanel(Panel panel, bool open)
{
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
    if (change.hasIcon)
        timers[change.icon].SetReversed(change.iconReversed);
}
} // namespace LevelEditor
