#include "Game/UI/UIHelpers.h"

#include "Engine/Source/AudioInterface/Audio.h"
#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Game/UI/CUICollider.h"

#include <cmath>

namespace UI
{
glm::vec2 NormalisedToScreen(glm::vec2 v)
{
    return {v.x * kScreenWidth, v.y * kScreenHeight};
}

glm::vec2 SignedToScreen(glm::vec2 v)
{
    return {(v.x + 1.0f) / 2.0f * kScreenWidth, (v.y + 1.0f) / 2.0f * kScreenHeight};
}

void PlaceRelativeTo(X::Space& space, X::Entity entity, X::Entity reference, glm::vec2 offset)
{
    const glm::vec2 position = space.GetComponent<CTransform>(reference).GetPosition() + offset;
    space.GetComponent<CTransform>(entity).SetPosition(position);
}

void PlaceRelativeToWorld(X::Space& space, X::Entity entity, X::Entity reference, glm::vec2 offset)
{
    const glm::vec2 position = TransformHandle::MakeInWorld(space, reference).GetWorldPosition() + offset;
    TransformHandle::MakeInWorld(space, entity).SetWorldPosition(position);
}

void SetColliderEnabled(X::Space& space, X::Entity entity, bool enabled)
{
    space.GetComponent<CUICollider>(entity).SetEnabled(enabled);
}

void PlaySound(int kind)
{
    switch (kind)
    {
    case kSoundFocusMoved:
        Audio::PostEvent(kFocusMovedEvent);
        break;
    case kSoundAccepted:
        Audio::PostEvent(kAcceptedEvent);
        break;
    default:
        break;
    }
}
} // namespace UI

glm::vec4 MenuBackgroundColour()
{
    UI::menuBackgroundTime += Engine::GetDeltaTime();
    const float time = UI::menuBackgroundTime;
    const float b = std::sin(time * 0.7f) * 0.5f + 0.5f;
    return {(1.0f - b) * 0.22f + b * 0.92f, (1.0f - b) * 0.75f + b * 0.44f, (1.0f - b) * 0.88f + b * 0.98f,
            std::sin(time * 0.5f) * 0.1f + 0.25f};
}
