/*
 * Hashes a component set and tests whether one set includes another, walking one word per type.
 */
#include "Engine/Source/ECS/ComponentSignature.h"

#include "Engine/Source/Core/Hash.h"

namespace X::Internal
{
ComponentSignature::ComponentSignature(uint64_t wordCount) : words(wordCount, 0)
{
    UpdateHash();
}

uint64_t ComponentSignature::HashWords(const std::vector<uint64_t>& words)
{
    uint64_t hash = 0;
    for (uint64_t word : words)
        hash = Hash::Combine(hash, Hash::Fnv1a64(word));
    return hash;
}

void ComponentSignature::UpdateHash()
{
    hash = HashWords(words);
}

// An empty mask is contained in every set; the mask must not have more words than this signature.
bool ComponentSignature::Contains(const ComponentSignature& mask) const
{
    for (size_t i = 0; i < mask.words.size(); ++i)
    {
        if (mask.words[i] == 1 && words[i] == 0)
            return false;
    }
    return true;
}
} // namespace X::Internal
