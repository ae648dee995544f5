#pragma once
// The first screen: four pictures fade in and out over a dark ground (an
// institution's mark, the mark of the project's sound layer, the studio's mark
// and the controls), then the main menu replaces it. A press skips to the hold
// of the next picture, or leaves from the last one. It starts the menu music,
// so the menu finds it playing.
//
// Every device's mapper hands the scene its record once a frame, and the mouse
// is one state for all of them: the skip is taken at most once a frame, so one
// click with pads connected skips one picture, not one per device.

#include "Engine/Source/Core/Scene.h"
#include "Engine/Source/Input/MappedInput.h"
#include "Game/UI/MenuSkeleton.h"
#include "Game/UI/SimpleTimeline.h"

#include <algorithm>
#include <array>
#include <memory>

class IntroScene : public Scene<IntroScene>
{
  public:
    // Fade in, hold, fade out and a gap per picture; the last has no gap.
    static constexpr std::array<float, 15> kSegments = {1, 2, 1, 0.5f, 1, 2, 1, 0.5f, 1, 2, 1, 0.5f, 1, 2, 1};
    static constexpr int kPictures = 4;
    static constexpr uint32_t kLeftMouse = 1;
    static constexpr uint32_t kRightMouse = 4;

    IntroScene();

    void HandleInput(const Input::MappedInput& input);
    void Update(float dt) override;

    // Quadratic ease in and out. A segment is left one update after its time
    // has run out, so its progress can pass 1 for that update: it is held to
    // the range, else a long frame would draw the fade-in past opaque and
    // back towards transparent.
    static float Ease(float x)
    {
        x = std::clamp(x, 0.0f, 1.0f);
        return x < 0.5f ? 2.0f * x * x : 4.0f * x - 2.0f * x * x - 1.0f;
    }

    X::Entity GetPicture(int index) const { return m_pictures[static_cast<size_t>(index)]; }
    const SimpleTimeline& GetTimeline() const { return *m_timeline; }
    bool IsLeaving() const { return m_skeleton.IsLeaving(); }

  private:
    void Skip();
    void Leave();
    void SetAlpha(int picture, float alpha);

    MenuSkeleton<IntroScene> m_skeleton;
    std::array<X::Entity, kPictures> m_pictures{};
    std::shared_ptr<SimpleTimeline> m_timeline;
    bool m_skippedThisFrame = false;
};
