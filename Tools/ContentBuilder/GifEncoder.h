#pragma once
// Animated GIF files, for previews of animation clips that any image viewer
// or browser plays. One global colour table of at most 256 colours; frames
// are whole pictures of one size, fully opaque, each with its own delay.
// GIF delays are counted in hundredths of a second: the encoder rounds each
// frame's running end time, so a clip's total length stays true even when
// its frames are shorter than a hundredth apart.

#include "Canvas.h"

#include <cstdint>
#include <vector>

namespace Content
{
struct GifFrame
{
    Canvas picture;
    int durationMs = 0;
};

// A picture with more than 256 colours is reduced to 3-3-2 bits per channel.
// Frames whose rounded delay is zero are left out. Throws
// std::invalid_argument when the frames differ in size or there are none.
std::vector<uint8_t> EncodeGif(const std::vector<GifFrame>& frames, bool loop);
} // namespace Content
