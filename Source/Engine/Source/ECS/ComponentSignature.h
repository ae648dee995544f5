#pragma once
// The component set of an archetype or a query: one word per registered type,
// 1 when the type is in the set. The word layout and the hash are part of the
// store's contract (queries match on the words, the archetype lookup keys on
// the hash), so both stay as they are even though a bit set would be smaller.

#include "Engine/Source/ECS/ComponentTypes.h"

#include <cstdint>
#include <vector>

namespace X::Internal
{
struct ComponentSignature
{
    std::vector<uint64_t> words;
    uint64_t hash = 0;

    explicit ComponentSignature(uint64_t wordCount = kComponentTypeCount);

    // Hash of the words: FNV-1a 64 of each word combined in order from 0.
    void UpdateHash();
    static uint64_t HashWords(const std::vector<uint64_t>& words);

    bool Has(uint64_t id) const { return words[id] != 0; }
    // True when every type of `mask` is in this set.
    bool Contains(const ComponentSignature& mask) const;
};
} // namespace X::Internal
