#pragma once
// Music sources: a loop written as note lists, synthesised to the same 16-bit
// mono PCM as the sound sources (SoundScript.h renders every note):
//
//   rate 48000                  samples per second (default 48000, the mixer's
//                               own: a clip at another rate is resampled as
//                               its bank loads, at start-up)
//   tempo 112                   beats per minute
//   beats 32                    the loop's length in beats
//   gain 0.8                    master factor on the mix (default 1)
//   voice lead square volume 0.14 duty 0.25 attack 0.004 decay 1.6 gate 0.9
//   voice kick sine volume 0.5 sweep 0.25 decay 3
//   voice hat noise volume 0.06 lowpass 0.8 decay 4 gate 0.3
//   notes lead E4:1 G4:0.5 A4:0.5 -:2 B4:4
//   notes kick C2:1 -:1 C2:1 -:1
//
// A voice names its wave (sine, square, triangle, saw or noise) and the
// settings every one of its notes takes: `gate` is the part of a note's beats
// that sounds, `sweep` the factor its pitch ends at. Each "notes" line goes on
// where the voice's last one ended; a note is <pitch>:<beats> ("C4", "F#3",
// "Bb2"; a noise voice writes "x"), a rest "-:<beats>". What sounds past the
// loop's end (a note held over it, a decaying tail) is laid over its start,
// so the end joins the start and the loop plays on without a seam.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace Content
{
struct MusicLoop
{
    int rate = 48000;
    std::vector<int16_t> samples; // exactly the loop's length
};

// Throws std::runtime_error "<file>:<line>: <what>".
MusicLoop RenderMusic(const std::filesystem::path& source);
} // namespace Content
