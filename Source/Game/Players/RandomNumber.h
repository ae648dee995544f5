#pragma once
// The game's random numbers from the C library's generator: four draws, each
// taken modulo 255, the first the lowest byte. Every effect that scatters
// (particles, ricochets) draws through these, so a seeded run repeats exactly.

#include <cstdint>
#include <cstdlib>

inline uint32_t RandomNumber()
{
    uint32_t value = 0;
    for (int byte = 0; byte < 4; ++byte)
        value |= static_cast<uint32_t>(std::rand() % 255) << (8 * byte);
    return value;
}

// A fraction in [0, 1): the number times 2^-32.
inline float RandomFraction()
{
    return static_cast<float>(static_cast<double>(RandomNumber()) * (1.0 / 4294967296.0));
}
