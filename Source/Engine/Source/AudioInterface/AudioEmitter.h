#pragma once
// Sound emitter component: an entity's own game object in the sound kit, so its
// sounds can be told apart and stopped with it. Adding the component registers a
// new game object; the store's relocation (move, then the emptied source's
// destructor) carries the id to the new row without unregistering anything;
// destroying the component, or its entity, stops the object's sounds and
// unregisters it once.

#include "Engine/Source/AudioInterface/AudioObject.h"

struct AudioEmitter : AudioObject
{
    AudioEmitter() : AudioObject(RegisterWithKit{}) {}
    AudioEmitter(AudioEmitter&&) noexcept = default;
    ~AudioEmitter() override { Release(); }
};
