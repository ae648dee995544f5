/*
 * Moves a black quad along x as a timer counts down. An update takes dt off the timer, turns the
 * rest into progress and hands that to the enter or exit curve, so setting the timer and updating
 * with 0 places the quad without passing time.
 */
#include "Game/UI/SceneTransition.h"

#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/UI/UIHelpers.h"

SceneTransition::SceneTransition(X::Space& transitionSpace, float layer) : space(&transitionSpace)
{
    quad = space->CreateEntity();
    space->AddComponent<CHierarchy>(quad, *space, quad);
    UI::CreateSprite(*space, quad, "BlackBackground", UI::GetPackage("UI:Textures"), "BlackBackground", {1.0f, 1.0f},
                     {0.0f, 0.0f}, true);
    space->GetComponent<CTransform>(quad).SetLayer(layer);
}

void SceneTransition::SetParent(X::Entity parent)
{
    space->GetComponent<CHierarchy>(quad).SetParent(parent);
}

SceneTransitionEnter::SceneTransitionEnter(X::Space& space, float layer) : SceneTransition(space, layer) {}

SceneTransitionExit::SceneTransitionExit(X::Space& space, float layer) : SceneTransition(space, layer)
{
    // Until the first Update the quad waits at -640, a full screen width to the left; after that
    // the curve, which begins at -320, places it.
    this->space->GetComponent<CTransform>(quad).SetX(-UI::kScreenWidth);
}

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
    // At t = 0.5, u is -0.5 and x is 0.875 * 640 - 320 = 240, so most of the way is covered in the
    // first half.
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
