#include "Game/UI/SceneTransition.h"

#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/UI/UIHelpers.h"

float SceneTransition::Progress(float timer, float length)
{
    return length == 0.0f ? 0.0f : 1.0f - timer / length;
}

float SceneTransition::EnterX(float t)
{
    return t * t * t * UI::kScreenWidth + UI::kScreenWidth / 2.0f;
}

float SceneTransition::ExitX(float t)
{
    const float u = t - 1.0f;
    return (u * u * u + 1.0f) * UI::kScreenWidth - UI::kScreenWidth / 2.0f;
}

void SceneTransition::Slide(float dt, float (*xAt)(float))
{
    timer -= dt;
    space->GetComponent<CTransform>(quad).SetX(xAt(Progress(timer, length)));
}

void SceneTransitionEnter::Update(float dt)
{
    Slide(dt, &SceneTransition::EnterX);
}

void SceneTransitionExit::Update(float dt)
{
    Slide(dt, &SceneTransition::ExitX);
}
