/*
 * Hands out ids from one shared counter and forwards registration, posts and release to the kit
 * under the object's id.
 */
#include "Engine/Source/AudioInterface/AudioObject.h"

namespace
{
KSound::GameObjectId g_nextGameObjectId = AudioObject::kFirstId;
} // namespace

AudioObject::AudioObject() : gameObjectId(g_nextGameObjectId++) {}

AudioObject::AudioObject(RegisterWithKit) : AudioObject()
{
    KSound::RegisterGameObject(gameObjectId);
}

AudioObject::AudioObject(AudioObject&& other) noexcept : gameObjectId(other.gameObjectId)
{
    other.gameObjectId = KSound::kInvalidGameObject;
}

void AudioObject::Release()
{
    // StopAll reads the invalid id as "every voice", so a moved-from or released object must
    // return here.
    if (gameObjectId == KSound::kInvalidGameObject)
        return;
    KSound::StopAll(gameObjectId);
    KSound::UnregisterGameObject(gameObjectId);
    gameObjectId = KSound::kInvalidGameObject;
}

KSound::PlayingId AudioObject::PostEvent(uint32_t event) const
{
    return KSound::PostEvent(event, gameObjectId);
}
