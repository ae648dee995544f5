#pragma once
// Three volume sliders and the full-screen switch. The volumes are the sound
// layer's game parameters: read when the screen opens, written on every step,
// so they last after it closes; nothing is saved. A PARTICLES row is there but
// hidden and out of the focus ring. Left and Right on a volume row (label or
// arrow) step its volume, since no entry has side neighbours.
//
// A volume is stored as a whole percent, rounded: the slider's steps of 0.1
// land just below the mark in float (two steps down from 1.0 give 0.79999...),
// and truncating would store 79.

#include "Engine/Source/Core/Scene.h"
#include "Engine/Source/Input/MappedInput.h"
#include "Game/UI/MenuSkeleton.h"

#include <array>
#include <cstdint>
#include <memory>

class UIPrompt;
class UISlider;
class UIVirtualCursor;

class OptionsScene : public Scene<OptionsScene>
{
  public:
    static constexpr float kCursorDepth = 0.2f;
    static constexpr float kPointerX = 80.0f;

    struct VolumeRow
    {
        const char* label;
        const char* entityName;
        const char* sliderName;
        uint32_t parameter;
        float y; // signed
    };
    static const std::array<VolumeRow, 3> kVolumeRows;

    // The percent a slider value is stored as.
    static uint32_t ToPercent(float value);

    OptionsScene();

    void HandleInput(const Input::MappedInput& input);
    void Update(float dt) override;

    X::Entity GetContextRoot() const { return m_contextRoot; }
    X::Entity GetPointer() const { return m_pointer; }
    X::Entity GetLabel(int row) const { return m_labels[static_cast<size_t>(row)]; }
    const UISlider& GetSlider(int row) const { return *m_sliders[static_cast<size_t>(row)]; }
    X::Entity GetFullScreen() const { return m_fullScreen; }
    X::Entity GetParticles() const { return m_particles; }
    bool IsLeaving() const { return m_skeleton.IsLeaving(); }

  private:
    // The row an entry steps: its label or one of its slider's arrows; -1
    // for the others.
    int RowOf(X::Entity entry) const;
    void Step(int row, bool up);
    void Focusable(X::Entity entry, X::Entity up, X::Entity down);

    X::Entity m_contextRoot = X::NullEntity;
    X::Entity m_pointer = X::NullEntity;
    std::array<X::Entity, 3> m_labels{};
    std::array<std::shared_ptr<UISlider>, 3> m_sliders;
    X::Entity m_fullScreen = X::NullEntity;
    X::Entity m_particles = X::NullEntity;
    MenuSkeleton<OptionsScene> m_skeleton;
    std::shared_ptr<UIVirtualCursor> m_cursor;
    std::shared_ptr<UIPrompt> m_prompt;
};
