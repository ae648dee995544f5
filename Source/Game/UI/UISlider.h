#pragma once
// A value between 0 and 1 shown as a knob on a bar with an arrow at each end;
// the scene moves it in steps from its own input handling and reads `value`.
// Every part lies in the root's frame, so their sizes are fractions of the
// root's scale and the bar runs from x = -0.4 to 0.4.

#include "Engine/Source/ECS/Entity.h"

#include <glm/vec2.hpp>
#include <memory>
#include <string>

namespace X
{
class Space;
}

class UISlider
{
  public:
    static constexpr const char* kPackage = "UI:Textures:Slider";

    static std::shared_ptr<UISlider> Create(X::Space& space, const std::string& prefix, glm::vec2 scale,
                                            glm::vec2 position, float value = 0.5f, float step = 0.1f);

    UISlider(X::Space& space, const std::string& prefix, glm::vec2 scale, glm::vec2 position, float value, float step);

    // Clamps to [0, 1] and moves the knob.
    void SetValue(float newValue);
    void StepDown() { SetValue(value - step); }
    void StepUp() { SetValue(value + step); }

    // The knob's x in the root's frame for a value in [0, 1].
    static float KnobX(float value) { return value * 0.8f - 0.4f; }

    X::Entity GetKnob() const { return knob; }
    X::Entity GetBar() const { return bar; }
    X::Entity GetLeftArrow() const { return leftArrow; }
    X::Entity GetRightArrow() const { return rightArrow; }

    float value = 0.5f;
    float step = 0.1f;

  private:
    X::Space* space;
    X::Entity knob;
    X::Entity bar;
    X::Entity leftArrow;
    X::Entity rightArrow;
};
