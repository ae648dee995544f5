/*
 * Gathers the generated pictures of all texture sources onto one labelled sheet.
 * FindTextureSources walks the art folder, derives each asset's name and picture path, and folds a
 * Colored picture into its Indexed partner. BuildContactSheet then loads everything through
 * LoadForReview, works out the positions, and creates the canvas once the height is known. An
 * indexed entry becomes a stack of four recoloured pictures, any other entry a single one.
 */
#include "ContactSheet.h"

#include "Engine/Source/Assets/Image.h"
#include "TextureScript.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>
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
constexpr int kStackGap = 4;
// The four player slots' default palette choices: an indexed picture is shown
// once in each, as the four players would see it.
constexpr std::array<Image::PaletteSelection, 4> kReviewSelections = {{
    {0, 11, 2, 5},
    {7, 9, 11, 1},
    {4, 5, 6, 10},
    {2, 15, 3, 8},
}};
constexpr std::string_view kIndexedSuffix = "Indexed";
constexpr std::string_view kColoredSuffix = "Colored";

Image LoadGenerated(const std::filesystem::path& file, const std::string& assetName)
{
    // Asks for four channels, which DrawScaled depends on when it steps through the pixels.
    Image image = Image::Load(file, 4);
    if (image.GetPixels() == nullptr)
        throw std::runtime_error(file.string() + " (" + assetName +
                                 ") is missing or does not decode: build the content first");
    return image;
}

// The picture as the game shows it: a plain one as it is, an indexed one
// recoloured over its companion (or a blank) in each slot's palette, stacked.
std::vector<Image> LoadForReview(const SheetEntry& entry)
{
    std::vector<Image> shown;
    Image image = LoadGenerated(entry.generated, entry.assetName);
    // The source decides whether a picture is recoloured; the name's suffix only decides the
    // pairing in FindTextureSources.
    if (!TextureScript::IsIndexed(entry.source))
    {
        shown.push_back(std::move(image));
        return shown;
    }
    Image overlay = entry.companion.empty() ? Image::CreateBlank(image.GetWidth(), image.GetHeight(), 4)
                                            : LoadGenerated(entry.companion, entry.assetName + "'s companion");
    // The recolouring combines the two pictures, so a companion of another size is refused here
    // with both files named.
    if (overlay.GetWidth() != image.GetWidth() || overlay.GetHeight() != image.GetHeight())
        throw std::runtime_error(entry.companion.string() + " is not the size of " + entry.generated.string() +
                                 " (" + entry.assetName + ")");
    for (const Image::PaletteSelection& selection : kReviewSelections)
    {
        Image recoloured = Image::CreateBlank(image.GetWidth(), image.GetHeight(), 4);
        image.ApplyPlayerPalette(overlay, recoloured, selection);
        shown.push_back(std::move(recoloured));
    }
    return shown;
}

void DrawScaled(Canvas& sheet, const Image& image, int x, int y, Rgba tile)
{
    // The tile goes down first, so fully transparent pixels can simply be skipped below and still
    // show it.
    sheet.FillRect(x, y, image.GetWidth() * kScale, image.GetHeight() * kScale, tile);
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
            // The result is opaque because the tile is already mixed in: 200 over 100 at alpha 128
            // gives 150. Canvas itself does not blend.
            const Rgba shown{mixChannel(p[0], tile.r), mixChannel(p[1], tile.g), mixChannel(p[2], tile.b), 255};
            sheet.FillRect(x + i * kScale, y + j * kScale, kScale, kScale, shown);
        }
}

bool EndsWith(const std::string& text, std::string_view suffix)
{
    // The size test comes first because the subtraction would wrap round for a text shorter than
    // the suffix.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}
} // namespace

std::vector<SheetEntry> FindTextureSources(const std::filesystem::path& artRoot, const std::filesystem::path& assetRoot)
{
    std::vector<SheetEntry> entries;
    for (const auto& file : std::filesystem::recursive_directory_iterator(artRoot))
    {
        if (!file.is_regular_file() || file.path().extension() != ".tex")
            continue;
        // For "robots/Idle.tex" under the art root the name becomes "robots:Idle" and the picture
        // is "robots/Idle.png" under the asset root. The name must be built before concat, which
        // changes `relative` itself.
        std::filesystem::path relative = file.path().lexically_relative(artRoot);
        relative.replace_extension();
        std::string name;
        for (const auto& part : relative)
            name += (name.empty() ? "" : ":") + part.string();
        entries.push_back({name, file.path(), assetRoot / relative.concat(".png")});
    }
    // Directory iteration has no fixed order, so sorting by source path keeps the sheet's layout
    // the same from run to run.
    std::sort(entries.begin(), entries.end(),
              [](const SheetEntry& a, const SheetEntry& b) { return a.source < b.source; });

    // "<name>Indexed" takes "<name>Colored" as its companion, the colours the
    // game lays over the recoloured picture; the pair shows as one entry.
    std::map<std::string, std::filesystem::path> colored;
    // The key is the name without its suffix but with its folders, so only pictures in the same
    // folder pair up. The map is complete before pairing starts, whichever partner sorts first.
    for (const SheetEntry& entry : entries)
        if (EndsWith(entry.assetName, kColoredSuffix))
            colored[entry.assetName.substr(0, entry.assetName.size() - kColoredSuffix.size())] = entry.generated;
    std::vector<SheetEntry> shown;
    std::map<std::string, bool> paired;
    for (SheetEntry& entry : entries)
        if (EndsWith(entry.assetName, kIndexedSuffix))
        {
            const std::string base = entry.assetName.substr(0, entry.assetName.size() - kIndexedSuffix.size());
            if (const auto companion = colored.find(base); companion != colored.end())
            {
                entry.companion = companion->second;
                // The new name ends in "Colored" as well. The filter below still keeps the entry,
                // because what precedes that suffix is now "<base>Indexed + " and not the base
                // stored in `paired`.
                entry.assetName += " + " + std::string(kColoredSuffix);
                paired[base] = true;
            }
        }
    for (SheetEntry& entry : entries)
    {
        // A Colored picture is left out only if an Indexed one claimed it; without a partner it
        // stays as an entry of its own.
        const bool isCompanion =
            EndsWith(entry.assetName, kColoredSuffix) &&
            paired.count(entry.assetName.substr(0, entry.assetName.size() - kColoredSuffix.size())) != 0;
        if (!isCompanion)
            shown.push_back(std::move(entry));
    }
    return shown;
}

Canvas BuildContactSheet(const std::vector<SheetEntry>& entries, const Font& labelFont, Rgba background, Rgba tile,
                         Rgba label)
{
    // First pass: load every picture and widen the sheet until the widest entry or label fits
    // between the margins. The pictures stay in memory until they are drawn.
    std::vector<std::vector<Image>> images;
    int width = kMinimumWidth;
    for (const SheetEntry& entry : entries)
    {
        images.push_back(LoadForReview(entry));
        const int labelWidth = labelFont.MeasureWidth(kLabelPixels, entry.assetName);
        width = std::max(width, std::max(images.back().front().GetWidth() * kScale, labelWidth) + 2 * kMargin);
    }
    // A stack of recolourings: each picture under the last, a gap between.
    const auto stackHeight = [](const std::vector<Image>& stack)
    { return static_cast<int>(stack.size()) * (stack.front().GetHeight() * kScale + kStackGap) - kStackGap; };

    // Shelf layout in source order: left to right, a new row when full.
    struct Place
    {
        int x, y;
    };
    std::vector<Place> places;
    int x = kMargin, y = kMargin, rowHeight = 0;
    for (std::size_t k = 0; k < entries.size(); ++k)
    {
        // An entry is as wide as its picture or its label, whichever is wider, so long names do
        // not run into the next entry.
        const int w = std::max(images[k].front().GetWidth() * kScale,
                               labelFont.MeasureWidth(kLabelPixels, entries[k].assetName));
        const int h = stackHeight(images[k]) + kLabelHeight;
        // At width 1600, an entry 400 wide at x = 1200 would need 1616 and moves to a new row. The
        // second condition keeps the first entry of a row where it is.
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

    // The last row is not yet included in y, so its height is added here. With no entries the
    // sheet is just 1600 by 32 pixels of background.
    Canvas sheet(width, y + rowHeight + kMargin);
    sheet.FillRect(0, 0, sheet.Width(), sheet.Height(), background);
    for (std::size_t k = 0; k < entries.size(); ++k)
    {
        const Place place = places[k];
        labelFont.Draw(sheet, place.x, place.y, kLabelPixels, Font::Align::Left, entries[k].assetName, label);
        int top = place.y + kLabelHeight;
        for (const Image& image : images[k])
        {
            DrawScaled(sheet, image, place.x, top, tile);
            // Steps by the same amount stackHeight counted, so the drawn stack fills exactly the
            // space reserved for it.
            top += image.GetHeight() * kScale + kStackGap;
        }
    }
    return sheet;
}
} // namespace Content
