#pragma once
// What a button prompt shows over time: two captions ("SELECT" and "BACK" by
// default), each with its pair of glyphs. The glyphs fade in over two seconds
// and out over two (cubic ease in and out); at the end of each fade-out the
// caption switches to the other one when that one is enabled. A disabled
// caption drops out of the alternation; disabling both leaves the caption the
// last call chose.
//
// This is the prompt's state without its entities, so UIPrompt only copies
// the alpha, the caption and its glyph cells out of it.

#include "Engine/Source/Core/ReversibleTimer.h"

#include <string>

class PromptCycle
{
  public:
    static constexpr float kFadeDuration = 2.0f;

    // Advances the fade; true when the caption switched.
    bool Update(float dt);
    // The glyphs' alpha at the timer's progress p.
    static float Ease(float p);
    float GetAlpha() const { return Ease(fade.GetProgress()); }

    void ShowSelect() { showingSelect = true; }
    void ShowBack() { showingSelect = false; }
    bool IsShowingSelect() const { return showingSelect; }
    const std::string& GetShownCaption() const { return showingSelect ? selectCaption : backCaption; }

    // Both return true when the shown caption changed.
    bool SetSelectText(std::string text);
    bool SetBackText(std::string text);
    // Disabling a caption shows the other one at once.
    void SetSelectEnabled(bool enabled);
    void SetBackEnabled(bool enabled);
    bool IsSelectEnabled() const { return selectEnabled; }
    bool IsBackEnabled() const { return backEnabled; }

    const ReversibleTimer& GetFade() const { return fade; }

  private:
    ReversibleTimer fade{0.0f, kFadeDuration, false};
    std::string selectCaption = "SELECT";
    std::string backCaption = "BACK";
    bool selectEnabled = true;
    bool backEnabled = true;
    bool showingSelect = true;
};
