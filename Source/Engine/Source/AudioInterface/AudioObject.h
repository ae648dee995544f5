#pragma once
// A game object of the sound kit owned by a game-side object, so that its sounds
// can be stopped with it. Ids come from a process-wide counter that starts at
// 10000 and only grows; they are never reused within a run.
//
// Ownership moves with the object: a moved-from AudioObject holds the invalid
// id. Only Release stops the object's sounds and unregisters it; the destructor
// does not, so a holder decides (AudioEmitter releases in its destructor).

#include "Engine/Source/AudioInterface/KSound.h"

#include <cstdint>

class AudioObject
{
  public:
    static constexpr KSound::GameObjectId kFirstId = 10000;

    struct RegisterWithKit
    {
    };

    // Takes the next id; the kit does not know it yet.
    AudioObject();
    // Takes the next id and registers it with the kit.
    explicit AudioObject(RegisterWithKit);
    AudioObject(AudioObject&& other) noexcept;
    AudioObject(const AudioObject&) = delete;
    AudioObject& operator=(const AudioObject&) = delete;
    AudioObject& operator=(AudioObject&&) = delete;
    virtual ~AudioObject() = default;

    // Stops the object's sounds and unregisters it, once; the object then holds
    // no id.
    void Release();

    KSound::PlayingId PostEvent(uint32_t event) const;

    KSound::GameObjectId GetGameObjectId() const { return gameObjectId; }

  private:
    KSound::GameObjectId gameObjectId;
};
