#include "ContactSheet.h"

#include "Engine/Source/Assets/Image.h"
#include "TextureScript.h"

#include <algorithm>
#include <stdexcept>

namespace Content
{
namespace
{
constexpr int kScale = 2;
constexpr int kMargin = 16;
constexpr int kLabelHeight = 20;
constexpr float kLabelPixels = 13.0f;
constexpr int kMinimumWidth = 1600;
// The default palette choice of the first player slot.
constexpr Image::PaletteSelection kReviewSelection = {0, 11, 2, 5};

Image LoadForReview(const SheetEntry& entry)
{
    Image image = Image::Load(entry.generated, 4);
    if (image.GetPixels() == nullptr)
        throw std::runtime_error(entry.generated.string() + " (" + entry.assetName +
                                 ") is missing or does not decode: build the content first");
    if (!TextureScript::IsIndexed(entry.source))
        return image;
    Image overlay = Image::CreateBlank(image.GetWidth(), image.GetHeight(), 4);
    Image recoloured = Image::CreateBlank(image.GetWidth(), image.GetHeight(), 4);
    image.ApplyPlayerPalette(overlay, recoloured, kReviewSelection);
    return recoloured;
}
} // namespace

std::vector<SheetEntry> FindTextureSources(const std::filesystem::path& artRoot, const std::filesystem::path& assetRoot)
{
    std::vector<SheetEntry> entries;
    for (const auto& file : std::filesystem::recursive_directory_iterator(artRoot))
    {
        if (!file.is_regular_file() || file.path().extension() != ".tex")
            continue;
        std::filesystem::path relative = file.path().lexically_relative(artRoot);
        relative.replace_extension();
        std::string name;
        for (const auto& part : relative)
            name += (name.empty() ? "" : ":") + part.string();
        entries.push_back({name, file.path(), assetRoot / relative.concat(".png")});
    }
    std::sort(entries.begin(), entries.end(),
              [](const SheetEntry& a, const SheetEntry& b) { return a.source < b.source; });
    return entries;
}

Canvas BuildContactSheet(const std::vector<SheetEntry>& entries, const Font& labelFont, Rgba background, Rgba tile,
                         Rgba label)
{
    std::vector<Image> images;
    int width = kMinimumWidth;
    for (const SheetEntry& entry : entries)
    {
        images.push_back(LoadForReview(entry));
        const int labelWidth = labelFont.MeasureWidth(kLabelPixels, entry.assetName);
        width = std::max(width, std::max(images.back().GetWidth() * kScale, labelWidth) + 2 * kMargin);
    }

    // Shelf layout in source order: left to right, a new row when full.
    struct Place
    {
        int x, y;
    };
    std::vector<Place> places;
    int x = kMargin, y = kMargin, rowHeight = 0;
    for (std::size_t k = 0; k < entries.size(); ++k)
    {
        const int w =
            std::max(images[k].GetWidth() * kScale, labelFont.MeasureWidth(kLabelPixels, entries[k].assetName));
        const int h = images[k].GetHeight() * kScale + kLabelHeight;
        if (x + w + kMargin > width && x > kMargin)
        {
            x = kMargin;
            y += rowHeight + kMargin;
            rowHeight = 0;
        }
        places.push_back({x, y});
        x += w + kMargin;
        rowHeight = std::max(rowHeight, h);
    }

    Canvas sheet(width, y + rowHeight + kMargin);
    sheet.FillRect(0, 0, sheet.Width(), sheet.Height(), background);
    for (std::size_t k = 0; k < entries.size(); ++k)
    {
        const Image& image = images[k];
        const Place place = places[k];
        labelFont.Draw(sheet, place.x, place.y, kLabelPixels, Font::Align::Left, entries[k].assetName, label);
        const int top = place.y + kLabelHeight;
        sheet.FillRect(place.x, top, image.GetWidth() * kScale, image.GetHeight() * kScale, tile);
        const uint8_t* pixels = image.GetPixels();
        for (int j = 0; j < image.GetHeight(); ++j)
            for (int i = 0; i < image.GetWidth(); ++i)
            {
                const uint8_t* p = pixels + (static_cast<std::size_t>(j) * image.GetWidth() + i) * 4;
                if (p[3] == 0)
                    continue;
                // Translucent pixels are shown over the tile as the game blends them.
                const auto mixChannel = [&](uint8_t over, uint8_t under)
                { return static_cast<uint8_t>((over * p[3] + under * (255 - p[3])) / 255); };
                const Rgba shown{mixChannel(p[0], tile.r), mixChannel(p[1], tile.g), mixChannel(p[2], tile.b), 255};
                sheet.FillRect(place.x + i * kScale, top + j * kScale, kScale, kScale, shown);
            }
    }
    return sheet;
}
} // namespace Content
