#pragma once
// The game's random numbers from the C library's generator: four draws, each
// taken modulo 255, the first the lowest byte. Every effect that scatters
// (particles, ricochets) draws through these, so a seeded run repeats exactly.

#include <cstdint>
#include <cstdlib>
#include <random>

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

// A twister for a shuffle (spawn points, the ball's tile), seeded by one draw
// of the C generator so that the shuffle repeats with the seed as well.
inline std::mt19937 RandomShuffler()
{
    return std::mt19937{static_cast<std::mt19937::result_type>(std::rand())};
}
