#pragma once
// Sound sources: short clips described by their voices, synthesised into
// 16-bit mono PCM. One setting or voice per line (Art/README.md):
//
//   rate 44100                 samples per second (default 44100)
//   gain 0.9                   master factor on the mix (default 1)
//   tone <wave> <start s> <length s> [freq <from Hz> <to Hz>] [attack s]
//        [decay <exponent>] [volume v] [duty d]
//   noise <start s> <length s> [attack s] [decay <exponent>] [volume v]
//        [lowpass k] [seed n]
//
// Waves are sine, square, triangle and saw. The pitch sweeps exponentially
// from `from` to `to` over the voice. Each voice rises linearly over `attack`,
// then falls as (1 - u)^decay over the rest of its length (u from 0 to 1), so
// every voice ends silent and clips never click. `duty` is the square wave's
// high fraction; `lowpass` (0 to 1, 1 = open) smooths the noise. The noise is
// a fixed pseudo-random sequence, so a clip is the same on every build.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Content
{
enum class Wave
{
    Sine,
    Square,
    Triangle,
    Saw,
    Noise,
};

struct Voice
{
    Wave wave = Wave::Sine;
    float start = 0.0f;
    float length = 0.0f;
    float fromHz = 440.0f;
    float toHz = 440.0f;
    float attack = 0.002f;
    float decay = 1.0f;
    float volume = 0.5f;
    float duty = 0.5f;
    float lowpass = 1.0f;
    uint32_t seed = 1;
};

struct SoundDescription
{
    int rate = 44100;
    float gain = 1.0f;
    std::vector<Voice> voices;
};

// Throws std::runtime_error "<file>:<line>: <what>".
SoundDescription ReadSoundScript(const std::filesystem::path& source);

// The mixed clip, clamped to the 16-bit range.
std::vector<int16_t> Synthesise(const SoundDescription& sound);

// The voices summed, before the gain (-1 to 1 is full scale), as long as the
// last voice lasts.
std::vector<float> MixVoices(const SoundDescription& sound);
// The mix times `gain`, clamped to 16 bits.
std::vector<int16_t> ToPcm(const std::vector<float>& mix, float gain);

// A RIFF/WAVE file of mono 16-bit PCM.
std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& samples, int rate);
} // namespace Content
