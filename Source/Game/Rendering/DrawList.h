#pragma once
// Draw keys and the two draw lists the object and particle passes fill each
// frame.
//
// A key orders draws inside a pass: lower keys draw first. It is the entity's
// layer scaled (by 256 for sprites, 64 for emitters) and offset so that layer
// -1 is key 0, truncated toward zero. Keys compare as signed 64-bit numbers
// and a layer below -1 gives a negative key, so such entities draw before
// everything above them, as their layer says; for layers of -1 and above the
// key is a small non-negative number with its high 32 bits zero. Products
// beyond the 32-bit range are clamped, so keys never wrap.
//
// List 0 holds opaque draws, list 1 the translucent ones. Both keep their
// storage from frame to frame.

#include "Engine/Source/ECS/Entity.h"

#include <array>
#include <cstdint>
#include <vector>

namespace X
{
class Space;
}

struct DrawRecord
{
    uint64_t key = 0;
    X::Space* space = nullptr;
    X::Entity entity;
};

using DrawLists = std::array<std::vector<DrawRecord>, 2>;

enum class DrawListSort : uint8_t
{
    Comparison, // std::sort on the key; equal keys in no defined order
    Radix,      // in place, most significant byte first; small buckets insertion-sorted
};

inline constexpr float kSpriteKeyScale = 256.0f;
inline constexpr float kEmitterKeyScale = 64.0f;

// The key of a layer at a scale. A NaN layer gives the key of layer -1.
uint64_t LayerDrawKey(float layer, float scale);
// True when a draws before b.
inline bool DrawKeyLess(uint64_t a, uint64_t b)
{
    return static_cast<int64_t>(a) < static_cast<int64_t>(b);
}

void ClearDrawLists(DrawLists& lists);
void PushDrawRecord(DrawLists& lists, const DrawRecord& record, int list);
void SortDrawLists(DrawLists& lists, DrawListSort mode);
// One list, as SortDrawLists sorts each.
void SortDrawList(std::vector<DrawRecord>& list, DrawListSort mode);
