#pragma once
// Pixels in memory: decoded image files and blank buffers, and the recolouring
// of indexed player sprites.
//
// A player sprite comes as two images of the same size: an index image whose
// red, green and blue bytes hold a palette index (red + 256 green + 65536 blue)
// and whose alpha is the coverage of that palette colour, and a colour image
// drawn on top. The player palette is assembled from four fixed tables by one
// row index per table.

#include <array>
#include <cstdint>
#include <filesystem>

class Image
{
  public:
    using Colour = std::array<int32_t, 3>; // red, green, blue, 0 to 255
    static constexpr int kPaletteSize = 12;
    static constexpr int kPaletteRows = 16;
    using Palette = std::array<Colour, kPaletteSize>;
    using PaletteSelection = std::array<int32_t, 4>; // one row index per table

    // Decodes the file forcing `channels` channels. A file that cannot be
    // decoded gives an image of 0 by 0 pixels without pixels.
    static Image Load(const std::filesystem::path& path, int channels);
    // width x height x channels zero bytes.
    static Image CreateBlank(int width, int height, int channels);

    Image() = default;
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    ~Image();

    uint8_t* GetPixels() { return m_pixels; }
    const uint8_t* GetPixels() const { return m_pixels; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetChannels() const { return m_channels; }
    int GetPixelCount() const { return m_width * m_height; }

    // The 12 colours of a selection: 3 from table 1, 4 from table 2, 2 from
    // table 3 and 3 from table 4. Row indices outside 0..15 are clamped.
    static Palette BuildPlayerPalette(const PaletteSelection& selection);

    // This image is the index image. Builds the player palette from the
    // selection and recolours; returns the pixel count.
    int ApplyPlayerPalette(const Image& colour, Image& output, const PaletteSelection& selection) const;
    // Composites the colour image over the palette colour at the index
    // image's coverage into `output`; returns the pixel count. Palette indices
    // of 12 or more take the last colour. All three images must have 4
    // channels and the output's size (std::invalid_argument otherwise).
    int ApplyPaletteWithAlpha(const Image& colour, Image& output, const Palette& palette) const;

  private:
    enum Kind : int32_t
    {
        kDecoded = 0, // pixels from stb_image
        kBlank = 1,   // pixels allocated here
    };

    void Free();

    int32_t m_channels = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_kind = kBlank;
    uint8_t* m_pixels = nullptr;
};
