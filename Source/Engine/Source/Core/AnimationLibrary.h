#pragma once
// Named clip presets, keyed by clip name and sprite-sheet slot, so one name can
// exist once per sheet. The systems that own clips (players, arena effects) add
// them at set-up time; components read them back with CAnimation::LoadPreset.
// One process-wide instance, created by the engine at start and destroyed at
// shut-down.

#include "Engine/Source/Core/CAnimation.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

struct AnimationKey
{
    std::string name;
    int32_t textureIndex = -1;

    bool operator==(const AnimationKey&) const = default;
};

// Hash-combine of the FNV-1a hashes of the name's bytes and of the index's four
// bytes in memory order.
struct AnimationKeyHash
{
    size_t operator()(const AnimationKey& key) const;
};

class AnimationLibrary
{
  public:
    // The process-wide instance; Instance() makes it when it does not exist yet.
    static void Create();
    static void Destroy();
    static AnimationLibrary& Instance();

    // Stores a copy of `clip` under {name, the clip's texture index}, replacing
    // an earlier clip of that key; returns the stored copy.
    static CAnimation& Add(const std::string& name, const CAnimation& clip);

    // A copy of the clip of `key`; a key that is not stored gets a default clip,
    // which is stored and returned.
    static CAnimation Get(const AnimationKey& key);

    size_t Size() const { return m_clips.size(); }

  private:
    AnimationLibrary();

    std::unordered_map<AnimationKey, CAnimation, AnimationKeyHash> m_clips;
};
