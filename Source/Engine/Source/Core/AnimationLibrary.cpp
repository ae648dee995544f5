/*
 * Keeps one lazily made map of animation clips and copies clips in and out of it; Add and Get both
 * go through Instance(), so a call after Destroy starts again with an empty library.
 */
#include "Engine/Source/Core/AnimationLibrary.h"

#include "Engine/Source/Core/Hash.h"

#include <cstring>
#include <memory>

namespace
{
std::unique_ptr<AnimationLibrary>& InstanceSlot()
{
    static std::unique_ptr<AnimationLibrary> instance;
    return instance;
}
} // namespace

size_t AnimationKeyHash::operator()(const AnimationKey& key) const
{
    unsigned char indexBytes[sizeof(key.textureIndex)];
    std::memcpy(indexBytes, &key.textureIndex, sizeof(indexBytes));
    uint64_t seed = 0;
    seed = Hash::Combine(seed, Hash::Fnv1a64(key.name));
    seed = Hash::Combine(seed, Hash::Fnv1a64(indexBytes, sizeof(indexBytes)));
    return static_cast<size_t>(seed);
}

AnimationLibrary::AnimationLibrary()
{
    m_clips.max_load_factor(1.0f);
    m_clips.rehash(8);
}

void AnimationLibrary::Create()
{
    if (!InstanceSlot())
        InstanceSlot().reset(new AnimationLibrary());
}

void AnimationLibrary::Destroy()
{
    InstanceSlot().reset();
}

AnimationLibrary& AnimationLibrary::Instance()
{
    Create();
    return *InstanceSlot();
}

CAnimation& AnimationLibrary::Add(const std::string& name, const CAnimation& clip)
{
    // The map leaves its nodes in place when it grows, so the returned reference stays valid until
    // Destroy; a second Add of the same key overwrites the clip behind it.
    CAnimation& stored = Instance().m_clips[AnimationKey{name, clip.textureIndex}];
    stored = clip;
    return stored;
}

CAnimation AnimationLibrary::Get(const AnimationKey& key)
{
    return Instance().m_clips[key];
}
