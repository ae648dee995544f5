/*
 * Runs one fade timer forwards and then in reverse, and swaps the caption only when the reverse
 * run ends, once the glyphs have faded out.
 */
#include "Game/UI/PromptCycle.h"

#include <utility>

bool PromptCycle::Update(float dt)
{
    if (fade.IsFinished())
        return false;
    fade.Advance(dt);
    if (!fade.IsFinished())
        return false;
    if (!fade.IsReversed())
    {
        fade.SetReversed(true);
        return false;
    }
    fade.SetReversed(false);
    // With the other caption disabled neither branch is taken: the same one fades in again and no
    // switch is reported.
    if (showingSelect && backEnabled)
    {
        ShowBack();
        return true;
    }
    if (!showingSelect && selectEnabled)
    {
        ShowSelect();
        return true;
    }
    return false;
}

float PromptCycle::Ease(float p)
{
    // The halves meet at p = 0.5: 4 * 0.125 gives 0.5, and u = -1 gives -1 / 2 + 1 = 0.5.
    if (p < 0.5f)
        return 4.0f * p * p * p;
    const double u = 2.0 * p - 2.0;
    return static_cast<float>(u * u * u / 2.0 + 1.0);
}

bool PromptCycle::SetSelectText(std::string text)
{
    selectCaption = std::move(text);
    return selectEnabled && showingSelect;
}

bool PromptCycle::SetBackText(std::string text)
{
    backCaption = std::move(text);
    return backEnabled && !showingSelect;
}

void PromptCycle::SetSelectEnabled(bool enabled)
{
    selectEnabled = enabled;
    if (!enabled)
        ShowBack();
}

void PromptCycle::SetBackEnabled(bool enabled)
{
    backEnabled = enabled;
    if (!enabled)
        ShowSelect();
}
