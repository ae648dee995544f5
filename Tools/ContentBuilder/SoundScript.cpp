/*
 * Turns a sound script into voices, mixes them into float samples and packs the result as PCM or
 * WAV bytes. ReadSoundScript parses line by line, with ParseVoice taking the "tone" and "noise"
 * lines. MixVoices then adds each voice into one buffer, using Oscillator or its own noise
 * generator for the signal and Envelope for the loudness. The mix stays unclamped until ToPcm
 * applies the gain, so the voices can be summed first and brought into range once.
 */
#include "SoundScript.h"

#include "ScriptText.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace Content
{
namespace
{
Wave ParseWave(const std::string& word)
{
    if (word == "sine")
        return Wave::Sine;
    if (word == "square")
        return Wave::Square;
    if (word == "triangle")
        return Wave::Triangle;
    if (word == "saw")
        return Wave::Saw;
    throw std::runtime_error("unknown wave \"" + word + "\" (sine, square, triangle or saw)");
}

Voice ParseVoice(const std::vector<std::string>& words)
{
    Voice voice;
    // k is the next unread word. A tone has a wave name to take first, while noise goes straight
    // to its start and length.
    std::size_t k = 1;
    if (words[0] == "tone")
    {
        if (words.size() < 2)
            throw std::runtime_error("a tone needs a wave");
        voice.wave = ParseWave(words[k++]);
    }
    else
        voice.wave = Wave::Noise;
    if (words.size() < k + 2)
        throw std::runtime_error("a voice needs a start and a length in seconds");
    voice.start = ParseFloat(words[k++]);
    voice.length = ParseFloat(words[k++]);
    if (voice.start < 0.0f || voice.length <= 0.0f || voice.start + voice.length > 10.0f)
        throw std::runtime_error("a voice starts at 0 or later, lasts more than 0 and ends within 10 s");
    // The rest are settings by name, in any order; a setting given twice keeps its later value.
    while (k < words.size())
    {
        const std::string& key = words[k++];
        // Each call takes one word and moves k on, so "freq" calls it twice, in separate
        // statements that fix which value is read first.
        const auto value = [&]
        {
            if (k >= words.size())
                throw std::runtime_error("\"" + key + "\" needs a value");
            return ParseFloat(words[k++]);
        };
        if (key == "freq")
        {
            voice.fromHz = value();
            voice.toHz = value();
            if (voice.fromHz <= 0.0f || voice.toHz <= 0.0f)
                throw std::runtime_error("frequencies must be positive");
        }
        else if (key == "attack")
            voice.attack = std::max(value(), 0.0f);
        else if (key == "decay")
            voice.decay = std::max(value(), 0.0f);
        else if (key == "volume")
            voice.volume = value();
        else if (key == "duty")
            voice.duty = std::clamp(value(), 0.01f, 0.99f);
        else if (key == "lowpass")
            voice.lowpass = std::clamp(value(), 0.001f, 1.0f);
        else if (key == "seed")
            voice.seed = static_cast<uint32_t>(value());
        else
            throw std::runtime_error("unknown voice setting \"" + key + "\"");
    }
    return voice;
}

// Loudness at t seconds into the voice. With length 0.5, attack 0.1 and decay 2, t = 0.05 gives
// 0.5 on the way up; t = 0.3 is halfway through the remaining 0.4, so it gives (1 - 0.5)^2 = 0.25.
// An attack of 0 skips the first branch and so its division.
float Envelope(const Voice& voice, float t)
{
    if (t < voice.attack)
        return t / voice.attack;
    const float rest = voice.length - voice.attack;
    const float u = rest > 0.0f ? std::clamp((t - voice.attack) / rest, 0.0f, 1.0f) : 1.0f;
    return std::pow(1.0f - u, voice.decay);
}

float Oscillator(Wave wave, double phase, float duty)
{
    // Only the fraction of the phase matters, so the caller can let it grow without wrapping it:
    // 3.25 is a quarter of the way through a cycle.
    const double cycle = phase - std::floor(phase);
    switch (wave)
    {
    case Wave::Sine:
        return static_cast<float>(std::sin(2.0 * std::numbers::pi * cycle));
    case Wave::Square:
        return cycle < duty ? 1.0f : -1.0f;
    case Wave::Triangle:
        // Rises from -1 at the start of the cycle to 1 at its middle, then falls back to -1.
        return static_cast<float>(cycle < 0.5 ? 4.0 * cycle - 1.0 : 3.0 - 4.0 * cycle);
    case Wave::Saw:
        return static_cast<float>(2.0 * cycle - 1.0);
    case Wave::Noise:
        // Noise has no phase; MixVoices makes its samples itself.
        break;
    }
    return 0.0f;
}
} // namespace

SoundDescription ReadSoundScript(const std::filesystem::path& source)
{
    SoundDescription sound;
    const std::vector<std::string> lines = ReadScriptLines(source);
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        try
        {
            const std::vector<std::string> words = SplitWords(lines[i]);
            if (words.empty())
                continue;
            // A "rate" or "gain" line with the wrong number of words fails its test and ends in
            // the error at the bottom of the chain.
            if (words[0] == "rate" && words.size() == 2)
            {
                sound.rate = ParseInt(words[1]);
                if (sound.rate < 8000 || sound.rate > 96000)
                    throw std::runtime_error("rate must be 8000 to 96000");
            }
            else if (words[0] == "gain" && words.size() == 2)
                sound.gain = ParseFloat(words[1]);
            else if (words[0] == "tone" || words[0] == "noise")
                sound.voices.push_back(ParseVoice(words));
            else
                throw std::runtime_error("expected \"rate\", \"gain\", \"tone\" or \"noise\"");
        }
        catch (const std::runtime_error& error)
        {
            throw std::runtime_error(source.string() + ":" + std::to_string(i + 1) + ": " + error.what());
        }
    }
    if (sound.voices.empty())
        throw std::runtime_error(source.string() + ": no voices");
    return sound;
}

std::vector<int16_t> Synthesise(const SoundDescription& sound)
{
    return ToPcm(MixVoices(sound), sound.gain);
}

std::vector<float> MixVoices(const SoundDescription& sound)
{
    float end = 0.0f;
    for (const Voice& voice : sound.voices)
        end = std::max(end, voice.start + voice.length);
    // Rounded up, so that a clip ending partway through a sample still has room for it.
    const std::size_t count = static_cast<std::size_t>(std::ceil(end * sound.rate));
    std::vector<float> mix(count, 0.0f);
    const double dt = 1.0 / sound.rate;
    for (const Voice& voice : sound.voices)
    {
        const std::size_t first = static_cast<std::size_t>(std::llround(voice.start * sound.rate));
        const std::size_t length = static_cast<std::size_t>(std::llround(voice.length * sound.rate));
        double phase = 0.0;
        uint32_t noise = voice.seed * 2654435761u + 1u;
        float smoothed = 0.0f;
        // Start and length are rounded separately and can together overshoot the buffer: 1.5
        // samples each become 2 + 2 = 4, while count is 3. The second test stops the write there.
        for (std::size_t n = 0; n < length && first + n < count; ++n)
        {
            // Time runs so that the last sample is the voice's end: its envelope is 0 there.
            const float t = length > 1 ? static_cast<float>(n) / static_cast<float>(length - 1) * voice.length : 0.0f;
            float sample = 0.0f;
            if (voice.wave == Wave::Noise)
            {
                // Unsigned arithmetic wraps at 32 bits by definition, so a given seed yields the
                // same sequence on each run.
                noise = noise * 1664525u + 1013904223u;
                // The top 24 bits fit a float exactly; dividing by 2^23 gives 0 to just under 2,
                // and subtracting 1 centres that on zero.
                const float white = static_cast<float>(noise >> 8) / static_cast<float>(1u << 23) - 1.0f;
                // Moves the output part of the way to the new value: a lowpass of 1 follows the
                // noise fully, 0.1 covers a tenth of the gap per sample.
                smoothed += voice.lowpass * (white - smoothed);
                sample = smoothed;
            }
            else
            {
                const double u = voice.length > 0.0f ? t / voice.length : 0.0;
                // Equal times give equal pitch ratios: from 400 to 100 Hz, the halfway point is
                // 400 * 0.25^0.5 = 200 Hz. The parser's demand for positive frequencies keeps the
                // ratio and the power defined.
                const double hz = voice.fromHz * std::pow(static_cast<double>(voice.toHz) / voice.fromHz, u);
                sample = Oscillator(voice.wave, phase, voice.duty);
                // The phase is added up step by step instead of being computed as hz * t, so a
                // changing pitch bends the wave without making it jump.
                phase += hz * dt;
            }
            mix[first + n] += sample * voice.volume * Envelope(voice, t);
        }
    }
    return mix;
}

std::vector<int16_t> ToPcm(const std::vector<float>& mix, float gain)
{
    std::vector<int16_t> samples(mix.size());
    // Clamping comes before the cast, since a value beyond 16 bits would not survive it. Full
    // scale is 32767 both ways: 0.5 becomes 16384 and -1 becomes -32767.
    for (std::size_t n = 0; n < mix.size(); ++n)
        samples[n] = static_cast<int16_t>(std::lround(std::clamp(mix[n] * gain, -1.0f, 1.0f) * 32767.0f));
    return samples;
}

std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& samples, int rate)
{
    std::vector<uint8_t> bytes;
    const auto put32 = [&](uint32_t v)
    {
        // Lowest byte first, as RIFF requires: 44100 is 0xAC44 and is written 44 AC 00 00.
        for (int k = 0; k < 4; ++k)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * k)));
    };
    const auto put16 = [&](uint16_t v)
    {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    };
    const auto tag = [&](const char* fourCc) { bytes.insert(bytes.end(), fourCc, fourCc + 4); };
    const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
    tag("RIFF");
    // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk and
    // 8 of the data chunk's header make 36, plus the samples.
    put32(36 + dataSize);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1); // PCM
    put16(1); // mono
    put32(static_cast<uint32_t>(rate));
    // Bytes per second, then bytes per sample frame and bits per sample. All three follow from
    // 16-bit mono and have to change together if the format does.
    put32(static_cast<uint32_t>(rate) * 2);
    put16(2);
    put16(16);
    tag("data");
    put32(dataSize);
    for (const int16_t sample : samples)
        put16(static_cast<uint16_t>(sample));
    return bytes;
}
} // namespace Content
