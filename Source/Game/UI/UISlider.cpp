/*
 * Builds a slider from a root group and four sprites, then keeps the knob in line with the value.
 * SetValue is the one path that changes both, and the step methods go through it. Writing the
 * public value directly leaves the knob where it was.
 */
#include "Game/UI/UISlider.h"

#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/UI/UIHelpers.h"

#include <algorithm>

std::shared_ptr<UISlider> UISlider::Create(X::Space& space, const std::string& prefix, glm::vec2 scale,
                                           glm::vec2 position, float value, float step)
{
    return std::make_shared<UISlider>(space, prefix, scale, position, value, step);
}

UISlider::UISlider(X::Space& sliderSpace, const std::string& prefix, glm::vec2 scale, glm::vec2 position,
                   float startValue, float stepSize)
    : value(startValue), step(stepSize), space(&sliderSpace)
{
    X::Space& s = *space;
    const std::weak_ptr<AssetRegistry::Package> package = UI::GetPackage(kPackage);

    const X::Entity root = UI::CreateGroup(s, X::NullEntity, prefix + "Root", position, scale);

    // One name serves as the texture's name in the package and as the ending of the entity's name.
    auto part = [&](const char* name, glm::vec2 partScale, glm::vec2 partPosition)
    {
        const X::Entity entity = s.CreateEntity();
        s.AddComponent<CHierarchy>(entity, s, entity, root);
        UI::CreateSprite(s, entity, prefix + name, package, name, partScale, partPosition, false);
        return entity;
    };
    bar = part("Bar", {0.8f, 0.1f}, {0.0f, 0.0f});
    knob = part("Slider", {0.02f, 0.12f}, {0.0f, 0.0f});
    leftArrow = part("LeftArrow", {0.05f, 0.09f}, {-0.45f, 0.0f});
    rightArrow = part("RightArrow", {0.05f, 0.09f}, {0.45f, 0.0f});
    // Runs once the knob exists, replacing its provisional x of 0 and bringing the start value
    // into range.
    SetValue(value);
}

void UISlider::SetValue(float newValue)
{
    // Clamping comes before placing, so the knob cannot leave the bar: a step of 0.1 up from 0.95
    // gives 1.05, is stored as 1, and puts the knob at 1 * 0.8 - 0.4 = 0.4.
    value = std::clamp(newValue, 0.0f, 1.0f);
    space->GetComponent<CTransform>(knob).SetX(KnobX(value));
}
