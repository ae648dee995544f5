#pragma once
// A player's recoloured sprite: an indexed image and its colour image,
// recoloured with the player's palette into an image of its own and uploaded.
// A TextureWrapper made from an image points at that image's pixels, so the
// image lives beside the wrapper and the wrapper's handle keeps it alive:
// whoever holds only the texture (a CPlayer's texture map, a PlayerInfo) can
// never outlive the pixels. Serves the shuriken and crown sheets, the body
// sheets and the player-select previews.

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

class Image;
class TextureWrapper;

struct RecolouredTexture
{
    std::shared_ptr<Image> image;
    // Owns a share of `image`.
    std::shared_ptr<TextureWrapper> texture;
};

// Loads both images (4 channels) by their full asset names and recolours.
// Throws std::runtime_error naming the asset that is missing or could not be
// decoded, or both names when their sizes differ.
RecolouredTexture MakeRecolouredTexture(std::string_view indexedAsset, std::string_view colouredAsset,
                                        const std::array<int32_t, 4>& palette);

// Recolours the pair into the record's own image, which takes the indexed
// image's size, and uploads it: into a new wrapper the first time, afterwards
// into the same wrapper, so its slot (what sprites show) stays. Whoever
// already holds the wrapper sees the new colours. Throws std::invalid_argument
// when the pair's sizes differ, leaving the record as it was.
void Recolour(RecolouredTexture& target, const Image& indexed, const Image& coloured,
              const std::array<int32_t, 4>& palette);
