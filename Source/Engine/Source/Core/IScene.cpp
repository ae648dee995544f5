/*
 * Makes each scene the owner of its five request events and wraps timer callbacks as closure
 * listeners, which ignore the context argument.
 */
#include "Engine/Source/Core/IScene.h"

#include <utility>

IScene::IScene() : onNext(this), onBack(this), onReplaceScenes(this), onPushScene(this), onPopScene(this) {}

void IScene::Update(float) {}

void IScene::AddTimer(float seconds, std::function<void()> onExpire)
{
    SceneTimer& timer = timers.emplace_back();
    timer.secondsLeft = seconds;
    timer.onExpire.Subscribe([listener = std::move(onExpire)](void*) { listener(); });
}
