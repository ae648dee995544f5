/*
 * Turns a music script into a loop of PCM samples. RenderMusic goes through the lines once:
 * settings fix rate, tempo and length, a voice line makes an Instrument, and a notes line turns
 * its pitches into Voices with a start and length in seconds. The collected voices are mixed
 * together, and what runs past the loop's end is added to its start. The helpers throw errors
 * without a position; RenderMusic adds file and line in one place.
 */
#include "MusicScript.h"

#include "ScriptText.h"
#include "SoundScript.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>

namespace Content
{
namespace
{
void Expect(bool condition, const std::string& what)
{
    if (!condition)
        throw std::runtime_error(what);
}

// A voice's settings plus its place in the loop. It stays in RenderMusic's map for the whole
// script, so the cursor carries over from one notes line to the next and voices advance
// independently.
struct Instrument
{
    Voice sound;          // wave, volume, attack, decay, duty, lowpass of every note
    float gate = 0.9f;    // part of the note's beats that sounds
    float sweep = 1.0f;   // the pitch's end over its start
    double cursor = 0.0;  // where the next note starts, in beats
};

Wave ParseMusicWave(const std::string& word)
{
    static const std::map<std::string, Wave> waves = {{"sine", Wave::Sine},         {"square", Wave::Square},
                                                      {"triangle", Wave::Triangle}, {"saw", Wave::Saw},
                                                      {"noise", Wave::Noise}};
    const auto found = waves.find(word);
    Expect(found != waves.end(), "unknown wave \"" + word + "\" (sine, square, triangle, saw or noise)");
    return found->second;
}

// "A4" is 440 Hz; sharps and flats move a semitone.
float PitchHz(const std::string& pitch)
{
    // Semitones from the A of the same octave. Octave numbers change at C, so C to G lie below
    // that A and B above it.
    static const std::map<char, int> steps = {{'C', -9}, {'D', -7}, {'E', -5}, {'F', -4},
                                              {'G', -2}, {'A', 0},  {'B', 2}};
    Expect(pitch.size() >= 2 && steps.count(pitch[0]) != 0, "\"" + pitch + "\" is not a pitch like C4, F#3 or Bb2");
    int semitone = steps.at(pitch[0]);
    std::size_t k = 1;
    if (pitch[k] == '#' || pitch[k] == 'b')
        semitone += pitch[k++] == '#' ? 1 : -1;
    Expect(k < pitch.size(), "\"" + pitch + "\" has no octave");
    const int octave = ParseInt(pitch.substr(k));
    Expect(octave >= 0 && octave <= 8, "the octave of \"" + pitch + "\" must be 0 to 8");
    // F#3 gives -4 + 1 - 12 = -15 semitones, which is 440 * 2^(-15/12), about 185 Hz.
    return static_cast<float>(440.0 * std::pow(2.0, (semitone + 12.0 * (octave - 4)) / 12.0));
}

void ReadVoice(const std::vector<std::string>& words, std::map<std::string, Instrument>& instruments)
{
    Expect(words.size() >= 3, "expected \"voice <name> <wave> [settings]\"");
    Expect(instruments.count(words[1]) == 0, "voice \"" + words[1] + "\" is defined twice");
    Instrument instrument;
    instrument.sound.wave = ParseMusicWave(words[2]);
    instrument.sound.attack = 0.004f;
    // Settings come as pairs of key and value, and a repeated key takes the last value. Attack,
    // decay, duty and lowpass are pulled into range, while a gate or sweep out of range is
    // refused.
    for (std::size_t k = 3; k < words.size(); k += 2)
    {
        const std::string& key = words[k];
        Expect(k + 1 < words.size(), "\"" + key + "\" needs a value");
        const float value = ParseFloat(words[k + 1]);
        if (key == "volume")
            instrument.sound.volume = value;
        else if (key == "attack")
            instrument.sound.attack = std::max(value, 0.0f);
        else if (key == "decay")
            instrument.sound.decay = std::max(value, 0.0f);
        else if (key == "duty")
            instrument.sound.duty = std::clamp(value, 0.01f, 0.99f);
        else if (key == "lowpass")
            instrument.sound.lowpass = std::clamp(value, 0.001f, 1.0f);
        else if (key == "gate")
        {
            // Above 1 a note sounds on into the next: half a beat with gate 2 sounds for a whole
            // beat.
            Expect(value > 0.0f && value <= 8.0f, "gate must be above 0 and at most 8");
            instrument.gate = value;
        }
        else if (key == "sweep")
        {
            Expect(value > 0.0f, "sweep must be positive");
            instrument.sweep = value;
        }
        else
            throw std::runtime_error("unknown voice setting \"" + key + "\"");
    }
    instruments.emplace(words[1], instrument);
}
} // namespace

MusicLoop RenderMusic(const std::filesystem::path& source)
{
    SoundDescription sound;
    sound.rate = 48000;
    // Here 0 stands for "not given yet"; the voice branch tests for it.
    float tempo = 0.0f;
    float beats = 0.0f;
    std::map<std::string, Instrument> instruments;
    const std::vector<std::string> lines = ReadScriptLines(source);
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        try
        {
            const std::vector<std::string> words = SplitWords(lines[i]);
            if (words.empty())
                continue;
            const std::string& what = words[0];
            if ((what == "rate" || what == "tempo" || what == "beats" || what == "gain") && words.size() == 2)
            {
                // Notes turn beats into seconds as they are read, so tempo and beats may not
                // change once a voice exists. The gain is used after the last line and may stand
                // anywhere.
                Expect(instruments.empty() || what == "gain", "\"" + what + "\" must come before the voices");
                if (what == "rate")
                {
                    sound.rate = ParseInt(words[1]);
                    Expect(sound.rate >= 8000 && sound.rate <= 96000, "rate must be 8000 to 96000");
                }
                else if (what == "tempo")
                {
                    tempo = ParseFloat(words[1]);
                    Expect(tempo >= 20.0f && tempo <= 400.0f, "tempo must be 20 to 400 beats a minute");
                }
                else if (what == "beats")
                {
                    beats = ParseFloat(words[1]);
                    Expect(beats > 0.0f && beats <= 1024.0f, "beats must be above 0 and at most 1024");
                }
                else
                    sound.gain = ParseFloat(words[1]);
            }
            else if (what == "voice")
            {
                Expect(tempo > 0.0f && beats > 0.0f, "\"tempo\" and \"beats\" must come before the voices");
                ReadVoice(words, instruments);
            }
            else if (what == "notes")
            {
                Expect(words.size() >= 3, "expected \"notes <voice> <pitch>:<beats> ...\"");
                const auto found = instruments.find(words[1]);
                Expect(found != instruments.end(), "no voice named \"" + words[1] + "\"");
                Instrument& instrument = found->second;
                const float secondsPerBeat = 60.0f / tempo;
                for (std::size_t k = 2; k < words.size(); ++k)
                {
                    const std::string& note = words[k];
                    const std::size_t colon = note.rfind(':');
                    Expect(colon != std::string::npos && colon > 0, "\"" + note + "\" is not <pitch>:<beats>");
                    const float length = ParseFloat(note.substr(colon + 1));
                    Expect(length > 0.0f, "the beats of \"" + note + "\" must be positive");
                    const std::string pitch = note.substr(0, colon);
                    // The small allowance lets rounded lengths fill the loop: three notes of
                    // 1.33334 beats reach 4.00002 of 4.
                    Expect(instrument.cursor + length <= beats + 1e-4,
                           "\"" + note + "\" runs past the loop's end (" + words[1] + " is at beat " +
                               std::to_string(instrument.cursor) + " of " + std::to_string(beats) + ")");
                    if (pitch != "-")
                    {
                        Voice voice = instrument.sound;
                        if (voice.wave == Wave::Noise)
                            Expect(pitch == "x", "a noise voice plays \"x\", not \"" + pitch + "\"");
                        else
                        {
                            voice.fromHz = PitchHz(pitch);
                            voice.toHz = voice.fromHz * instrument.sweep;
                        }
                        // At tempo 120 a beat lasts 0.5 s, so a note of 2 beats at beat 3 with
                        // gate 0.9 starts at 1.5 s and lasts 0.9 s. The cursor still moves by the
                        // full 2 beats, so the gate does not shift what follows.
                        voice.start = static_cast<float>(instrument.cursor) * secondsPerBeat;
                        voice.length = length * instrument.gate * secondsPerBeat;
                        // Differs from note to note but is the same on every run of the same
                        // script.
                        voice.seed = static_cast<uint32_t>(sound.voices.size() + 1);
                        sound.voices.push_back(voice);
                    }
                    instrument.cursor += length;
                }
            }
            else
                throw std::runtime_error("expected \"rate\", \"tempo\", \"beats\", \"gain\", \"voice\" or \"notes\"");
        }
        catch (const std::runtime_error& error)
        {
            throw std::runtime_error(source.string() + ":" + std::to_string(i + 1) + ": " + error.what());
        }
    }
    // A note needs a voice and a voice needs tempo and beats, so past this check both are above 0
    // and the division below is defined.
    Expect(!sound.voices.empty(), source.string() + ": no notes");

    // Fold everything past the loop's end back over its start.
    const std::size_t loopLength = static_cast<std::size_t>(std::llround(beats * 60.0 / tempo * sound.rate));
    // The loop length above comes from the beats, not from the mix: 32 beats at tempo 112 and rate
    // 48000 are 822857 samples.
    const std::vector<float> mix = MixVoices(sound);
    std::vector<float> loop(loopLength, 0.0f);
    // The remainder wraps, so in that loop mix sample 822860 is added to sample 3, and a tail
    // longer than the loop goes round again.
    for (std::size_t n = 0; n < mix.size(); ++n)
        loop[n % loopLength] += mix[n];
    // The gain goes to the conversion after the fold, so the start is converted as the sum it has
    // become.
    return MusicLoop{sound.rate, ToPcm(loop, sound.gain)};
}
} // namespace Content
