/*
 * Loads or allocates pixel buffers and recolours four-channel images through a player palette.
 * Each image owns one buffer and remembers whether the decoder or calloc made it, because Free
 * must use the matching release function. For recolouring, one row picked from each of four tables
 * forms a palette; an index image then says per pixel which palette entry to use and how strongly,
 * and the result is blended beneath a colour image into an output of the same size.
 */
#include "Engine/Source/Assets/Image.h"

#include "Engine/Source/Serialization/FileIO.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stb_image.h>
#include <stdexcept>
#include <utility>

namespace
{

// The four player palette tables, 16 rows each, colours as 0xRRGGBB.
constexpr uint32_t kTable1[Image::kPaletteRows][3] = {
    {0xCE2038, 0x8A0B41, 0x45064B}, {0xF38C00, 0xC54A00, 0x681E01}, {0xE5DA40, 0xB78733, 0x723B20},
    {0x7FE017, 0x438E06, 0x1D5513}, {0x4B9231, 0x1B5F1F, 0x12332D}, {0x37D3AF, 0x1F836E, 0x12515B},
    {0x72D1FF, 0x3294D4, 0x1759A0}, {0x2E6DC9, 0x274898, 0x1D226E}, {0x983EAE, 0x632686, 0x3C165C},
    {0xB67EC1, 0x7B508E, 0x493472}, {0xFA8495, 0xCE586C, 0x842E3F}, {0xE840BE, 0xAF13A0, 0x720572},
    {0xE7F7D9, 0xAEC4BA, 0x7A7A82}, {0x817F78, 0x535049, 0x33312C}, {0x313133, 0x1F1F23, 0x111014},
    {0xA0382E, 0x702520, 0x3F1212},
};
// The tables differ in width (3, 4, 2 and 3 colours), and these widths fix where each table's
// colours land in the finished palette.
constexpr uint32_t kTable2[Image::kPaletteRows][4] = {
    {0x8D1523, 0x381C1B, 0x1E0908, 0x0A0303}, {0x7A3E1C, 0x2D241E, 0x1E1611, 0x0F0B08},
    {0x87806A, 0x2C2817, 0x1B1712, 0x0F0D0B}, {0x438E06, 0x262B17, 0x131908, 0x070A06},
    {0x32683B, 0x203026, 0x131A1E, 0x080B0C}, {0x21A580, 0x112626, 0x051111, 0x000707},
    {0x90B4DB, 0x1B2B3C, 0x13181E, 0x080A0C}, {0x3D628E, 0x232544, 0x11122D, 0x08081E},
    {0x68597A, 0x271C3A, 0x17131E, 0x06030C}, {0x716687, 0x2D2838, 0x171619, 0x060607},
    {0x775D64, 0x362530, 0x1F131B, 0x0F080C}, {0x772277, 0x32222E, 0x14161F, 0x0A0B0F},
    {0xB7BCBC, 0x444747, 0x252526, 0x131414}, {0x827D7A, 0x2D2C2B, 0x1E1D1D, 0x161615},
    {0x444E5B, 0x252A32, 0x14161F, 0x0A0B0F}, {0x604F54, 0x3D2B30, 0x1C1417, 0x0F0407},
};
constexpr uint32_t kTable3[Image::kPaletteRows][2] = {
    {0xEF0000, 0xA5002C}, {0xFF8800, 0xC64500}, {0xEADD00, 0xD18400}, {0x4ED129, 0x1E993F},
    {0x1E993F, 0x006B00}, {0x32FFA3, 0x00A889}, {0x38FFFF, 0x26AACC}, {0x0F6BC1, 0x0040AF},
    {0x9514FF, 0x5F00CC}, {0xB272EA, 0x724BB7}, {0xE88FA7, 0xDB597C}, {0xFF63F9, 0xA0239C},
    {0xE5DCDE, 0xA09A9C}, {0xB59494, 0x826565}, {0x4C5A72, 0x283751}, {0x997151, 0x7A4C32},
};
constexpr uint32_t kTable4[Image::kPaletteRows][3] = {
    {0xFF3848, 0x9E001A, 0xE0183D}, {0xFF8832, 0xE53320, 0xE55E20}, {0xEADD00, 0xD18400, 0xEFA700},
    {0x8EC100, 0x318700, 0x46A300}, {0x2CCC4A, 0x12823B, 0x17A549}, {0x00FF96, 0x36996A, 0x1BCC80},
    {0x38C3FF, 0x1880F7, 0x18A7F4}, {0x479AFF, 0x006EFF, 0x2684FF}, {0xFC77FF, 0x8E34D8, 0xD651DB},
    {0xB979C4, 0x784DA0, 0x925EC1}, {0xFF598A, 0xD30C66, 0xE03C7B}, {0xF23ACD, 0xBC1A86, 0xE21FA1},
    {0xCCC5C7, 0x848082, 0x9E999B}, {0xB59494, 0x826565, 0x967878}, {0x6B7FA0, 0x4C5A72, 0x576782},
    {0xD39B70, 0x995F4A, 0xB56F58},
};

// Splits from the top byte down: 0xCE2038 becomes 206, 32, 56.
Image::Colour ToColour(uint32_t rgb)
{
    return {static_cast<int32_t>((rgb >> 16) & 0xFF), static_cast<int32_t>((rgb >> 8) & 0xFF),
            static_cast<int32_t>(rgb & 0xFF)};
}

// Builds the word byte by byte, so the first channel is the lowest byte and the fourth the highest
// on any host. The index counts pixels of four bytes, and widening it first keeps the offset from
// overflowing int.
uint32_t ReadWord(const uint8_t* pixels, int index)
{
    const uint8_t* p = pixels + static_cast<size_t>(index) * 4;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
} // namespace

Image Image::Load(const std::filesystem::path& path, int channels)
{
    Image image;
    // Set before decoding, so Free releases the buffer with the decoder's own function.
    image.m_kind = kDecoded;
    image.m_channels = channels;
    int width = 0;
    int height = 0;
    int fileChannels = 0;
    std::string why;
    // The reason for a failed open is not passed on. A file that cannot be opened and one that
    // cannot be decoded both give an image with null pixels, which callers must check.
    if (std::FILE* file = Serialization::OpenRegularFileStream(path.string(), why))
    {
        image.m_pixels = stbi_load_from_file(file, &width, &height, &fileChannels, channels);
        // stb_image leaves the stream open, so it is closed here whether or not decoding worked.
        std::fclose(file);
    }
    if (image.m_pixels)
    {
        image.m_width = width;
        image.m_height = height;
    }
    return image;
}

Image Image::CreateBlank(int width, int height, int channels)
{
    Image image;
    image.m_kind = kBlank;
    image.m_channels = channels;
    image.m_width = width;
    image.m_height = height;
    // The first factor is widened, so the product is formed in size_t: 70000 by 70000 pixels would
    // already overflow int. Negative values count as zero for the allocation but are stored in the
    // members unchanged.
    const size_t bytes = static_cast<size_t>(std::max(width, 0)) * std::max(height, 0) * std::max(channels, 0);
    // Asks for at least one byte because calloc may return null for zero, which would look like
    // running out of memory. The zeroed bytes are the blank content.
    image.m_pixels = static_cast<uint8_t*>(std::calloc(std::max<size_t>(bytes, 1), 1));
    if (!image.m_pixels)
        throw std::bad_alloc();
    return image;
}

// The kind is copied and not reset: the source has null pixels afterwards, and Free looks at the
// kind only when there are pixels.
Image::Image(Image&& other) noexcept
    : m_channels(std::exchange(other.m_channels, 0)), m_width(std::exchange(other.m_width, 0)),
      m_height(std::exchange(other.m_height, 0)), m_kind(other.m_kind), m_pixels(std::exchange(other.m_pixels, nullptr))
{
}

Image& Image::operator=(Image&& other) noexcept
{
    // Without this test a self-move would free the buffer and leave the image empty.
    if (this != &other)
    {
        // Must come before the kind is overwritten, since the old buffer has to be released
        // according to the old kind.
        Free();
        m_channels = std::exchange(other.m_channels, 0);
        m_width = std::exchange(other.m_width, 0);
        m_height = std::exchange(other.m_height, 0);
        m_kind = other.m_kind;
        m_pixels = std::exchange(other.m_pixels, nullptr);
    }
    return *this;
}

Image::~Image()
{
    Free();
}

void Image::Free()
{
    if (!m_pixels)
        return;
    if (m_kind == kDecoded)
        stbi_image_free(m_pixels);
    else
        std::free(m_pixels);
    // Makes a second Free do nothing.
    m_pixels = nullptr;
}

Image::Palette Image::BuildPlayerPalette(const PaletteSelection& selection)
{
    // Out-of-range choices are clamped, not refused: -3 uses the first row and 99 the last.
    auto row = [&](int table) { return std::clamp(selection[table], 0, kPaletteRows - 1); };
    Palette palette{};
    // Runs on through all four loops, so their order is part of the palette layout: entries 0 to 2
    // come from the first table, 3 to 6 from the second, 7 and 8 from the third, 9 to 11 from the
    // fourth.
    int next = 0;
    for (uint32_t rgb : kTable1[row(0)])
        palette[next++] = ToColour(rgb);
    for (uint32_t rgb : kTable2[row(1)])
        palette[next++] = ToColour(rgb);
    for (uint32_t rgb : kTable3[row(2)])
        palette[next++] = ToColour(rgb);
    for (uint32_t rgb : kTable4[row(3)])
        palette[next++] = ToColour(rgb);
    return palette;
}

int Image::ApplyPlayerPalette(const Image& colour, Image& output, const PaletteSelection& selection) const
{
    return ApplyPaletteWithAlpha(colour, output, BuildPlayerPalette(selection));
}

// This image supplies the indices: the lower three bytes of a pixel hold the palette index and the
// fourth its coverage. The colour image lies on top, so where it is opaque the palette colour does
// not show.
int Image::ApplyPaletteWithAlpha(const Image& colour, Image& output, const Palette& palette) const
{
    auto fits = [&](const Image& image)
    {
        return image.m_pixels && image.m_channels == 4 && image.m_width == output.m_width &&
               image.m_height == output.m_height;
    };
    // Done before the first write, because the loop steps through all three buffers with the
    // output's pixel count and four bytes per pixel.
    if (!fits(*this) || !fits(colour) || !fits(output))
        throw std::invalid_argument("Image::ApplyPaletteWithAlpha: index, colour and output images must all have 4 "
                                    "channels and the output's size");

    const int count = output.GetPixelCount();
    for (int i = 0; i < count; ++i)
    {
        const uint32_t index = ReadWord(m_pixels, i);
        const uint32_t c = ReadWord(colour.m_pixels, i);
        uint8_t* out = output.m_pixels + static_cast<size_t>(i) * 4;
        const uint32_t coverage = index >> 24;
        // Copying keeps these pixels exact, with no float rounding. It also keeps the division
        // below from 0 / 0 when the colour pixel is fully transparent as well.
        if (coverage == 0)
        {
            std::memcpy(out, colour.m_pixels + static_cast<size_t>(i) * 4, 4);
            continue;
        }
        // Bytes 5, 0, 0 give index 5; bytes 0, 1, 0 give 256, which is clamped to the last entry.
        const uint32_t paletteIndex = std::min<uint32_t>(index & 0xFFFFFF, kPaletteSize - 1);
        const Colour& p = palette[paletteIndex];
        const float fa = static_cast<float>(coverage) / 255.0f;
        const float ba = static_cast<float>(c >> 24) / 255.0f;
        // Above zero here, since coverage is at least 1. With fa and ba both 0.5 it is 0.75.
        const float alpha = (1.0f - ba) * fa + ba;
        for (int channel = 0; channel < 3; ++channel)
        {
            const float pc = static_cast<float>(p[channel]) / 255.0f;
            const float cc = static_cast<float>((c >> (8 * channel)) & 0xFF) / 255.0f;
            // Dividing by alpha turns the weighted sum back into a colour not multiplied by alpha.
            // With pc 1, cc 0 and both alphas 0.5, the sum 0.25 over 0.75 gives a third of full
            // brightness. The cast drops the fraction instead of rounding.
            out[channel] = static_cast<uint8_t>(((pc * fa * (1.0f - ba) + cc * ba) / alpha) * 255.0f);
        }
        out[3] = static_cast<uint8_t>(alpha * 255.0f);
    }
    // Counts every pixel of the output, including those copied unchanged.
    return count;
}
