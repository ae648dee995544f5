#pragma once
// The engine's one hashing scheme: 64-bit FNV-1a over bytes, and the boost-style
// combine step that folds several such hashes into one seed. Archetype
// signatures, event handles and animation keys all hash through here, so two
// places that hash the same parts always agree.
//
// Note the combine constant is the 32-bit golden-ratio value taken as a 64-bit
// number, not the 64-bit 0x9e3779b97f4a7c15; stored hashes depend on it.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Hash
{
inline constexpr uint64_t kFnvOffsetBasis = 0xCBF29CE484222325ull;
inline constexpr uint64_t kFnvPrime = 0x100000001B3ull;
inline constexpr uint64_t kCombineConstant = 0x9E3779B9ull;

constexpr uint64_t Fnv1a64(const unsigned char* bytes, size_t count, uint64_t hash = kFnvOffsetBasis)
{
    for (size_t i = 0; i < count; ++i)
    {
        hash ^= bytes[i];
        hash *= kFnvPrime;
    }
    return hash;
}

constexpr uint64_t Fnv1a64(std::string_view text, uint64_t hash = kFnvOffsetBasis)
{
    for (char c : text)
    {
        hash ^= static_cast<unsigned char>(c);
        hash *= kFnvPrime;
    }
    return hash;
}

// FNV-1a over the eight bytes of a word, lowest byte first (independent of the
// machine's byte order).
constexpr uint64_t Fnv1a64(uint64_t word)
{
    uint64_t hash = kFnvOffsetBasis;
    for (int i = 0; i < 8; ++i)
    {
        hash ^= (word >> (8 * i)) & 0xFFu;
        hash *= kFnvPrime;
    }
    return hash;
}

constexpr uint64_t Combine(uint64_t seed, uint64_t value)
{
    return seed ^ (value + kCombineConstant + (seed << 6) + (seed >> 2));
}
} // namespace Hash
