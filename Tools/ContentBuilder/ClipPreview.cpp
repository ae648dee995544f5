/*
 * Turns sheets of animation cells into pictures for looking over clips. ComposeSheet merges the
 * indexed, coloured and overlay images into one Canvas, ClipFrames cuts a clip's cells out of it,
 * enlarged and opaque, and WriteClipPreviews lays those frames out as a PNG strip and an animated
 * GIF. The sheet is composed once, before the first file is written, so a bad sheet stops the run
 * with no output. The clips are expected as ReadClipTable leaves them: at least one frame, and one
 * duration per frame.
 */
#include "ClipPreview.h"

#include "Engine/Source/Assets/Image.h"
#include "FileOutput.h"
#include "GifEncoder.h"

#include <algorithm>
#include <stdexcept>

namespace Content
{
namespace
{
constexpr int kScale = 2;
constexpr int kGap = 4;
constexpr int kLabelHeight = 18;
constexpr float kLabelPixels = 12.0f;
constexpr int kHoldMs = 400;
// The same numbers as the first entry of kReviewSelections in ContactSheet.cpp, kept separately,
// so a change to one must be repeated in the other.
constexpr Image::PaletteSelection kPreviewSelection = {0, 11, 2, 5};

// Passing null for `like` accepts any size, which is how the indexed sheet becomes the reference
// for the other two.
Image LoadSized(const std::filesystem::path& file, const Image* like)
{
    Image image = Image::Load(file, 4);
    if (image.GetPixels() == nullptr)
        throw std::runtime_error(file.string() + " is missing or does not decode: build the content first");
    if (like != nullptr && (image.GetWidth() != like->GetWidth() || image.GetHeight() != like->GetHeight()))
        throw std::runtime_error(file.string() + " is not the size of the indexed sheet");
    return image;
}

Rgba At(const Image& image, int i)
{
    const uint8_t* p = image.GetPixels() + static_cast<std::size_t>(i) * 4;
    return Rgba{p[0], p[1], p[2], p[3]};
}

// `over` laid on `under` by its alpha.
Rgba Over(Rgba over, Rgba under)
{
    // Integer mix that rounds down: 255 over 0 at alpha 51 gives 51. Alpha 255 returns `over`'s
    // channel unchanged and alpha 0 returns `under`'s.
    const auto mix = [&](uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * over.a + b * (255 - over.a)) / 255); };
    return Rgba{mix(over.r, under.r), mix(over.g, under.g), mix(over.b, under.b),
                static_cast<uint8_t>(std::max(over.a, under.a))};
}
} // namespace

Canvas ComposeSheet(const ClipSheets& sheets)
{
    const Image index = LoadSized(sheets.indexed, nullptr);
    // A sheet with no coloured companion gets a blank one of the same size, so the recolouring
    // takes the same path either way. The overlay below is treated likewise.
    const Image colour = sheets.colored.empty() ? Image::CreateBlank(index.GetWidth(), index.GetHeight(), 4)
                                                : LoadSized(sheets.colored, &index);
    Image recoloured = Image::CreateBlank(index.GetWidth(), index.GetHeight(), 4);
    index.ApplyPlayerPalette(colour, recoloured, kPreviewSelection);
    Canvas sheet(index.GetWidth(), index.GetHeight());
    const Image overlay = sheets.overlay.empty() ? Image::CreateBlank(index.GetWidth(), index.GetHeight(), 4)
                                                 : LoadSized(sheets.overlay, &index);
    // One running index serves both images and the canvas, which works because LoadSized has made
    // sure the sizes match.
    for (int i = 0; i < index.GetPixelCount(); ++i)
        sheet.Set(i % index.GetWidth(), i / index.GetWidth(), Over(At(overlay, i), At(recoloured, i)));
    return sheet;
}

std::vector<Canvas> ClipFrames(const ClipRow& clip, const Canvas& sheet, int columns, int rows, Rgba background)
{
    // Columns and rows must not be 0. A remainder in the division leaves unused pixels at the
    // right or bottom of the sheet.
    const int cellWidth = sheet.Width() / columns, cellHeight = sheet.Height() / rows;
    std::vector<Canvas> frames;
    for (int k = 0; k < clip.frames; ++k)
    {
        const int cell = clip.first + k;
        // ReadClipTable does not know the sheet's size, so the upper limit is checked here. With
        // 20 columns and 4 rows, cell 79 is the last.
        if (cell >= columns * rows)
            throw std::runtime_error("clip \"" + clip.name + "\" reaches cell " + std::to_string(cell) +
                                     ", past the sheet's " + std::to_string(columns * rows));
        // Cells are numbered row by row: with 20 columns, cell 63 is column 3 of row 3, both
        // counted from 0.
        const int x0 = (cell % columns) * cellWidth, y0 = (cell / columns) * cellHeight;
        Canvas frame(cellWidth * kScale, cellHeight * kScale);
        for (int y = 0; y < cellHeight; ++y)
            for (int x = 0; x < cellWidth; ++x)
            {
                const Rgba shown = Over(sheet.Get(x0 + x, y0 + y), background);
                frame.FillRect(x * kScale, y * kScale, kScale, kScale, Rgba{shown.r, shown.g, shown.b, 255});
            }
        frames.push_back(std::move(frame));
    }
    return frames;
}

std::vector<std::filesystem::path> WriteClipPreviews(const std::vector<ClipRow>& clips, const ClipSheets& sheets,
                                                     const Font& labelFont, Rgba background, Rgba label,
                                                     const std::filesystem::path& folder)
{
    const Canvas sheet = ComposeSheet(sheets);
    std::vector<std::filesystem::path> written;
    for (const ClipRow& clip : clips)
    {
        const std::vector<Canvas> frames = ClipFrames(clip, sheet, sheets.columns, sheets.rows, background);
        // Needs at least one frame; ReadClipTable refuses a row without any.
        const int w = frames.front().Width(), h = frames.front().Height();

        // The strip: every frame under its cell number and duration.
        Canvas strip(static_cast<int>(frames.size()) * (w + kGap) + kGap, h + kLabelHeight + 2 * kGap);
        strip.FillRect(0, 0, strip.Width(), strip.Height(), Rgba{background.r, background.g, background.b, 255});
        for (std::size_t k = 0; k < frames.size(); ++k)
        {
            // Each frame takes its width plus one gap, after a leading gap. Three frames 64 wide
            // start at 4, 72 and 140 in a strip 208 wide.
            const int x = kGap + static_cast<int>(k) * (w + kGap);
            labelFont.Draw(strip, x, kGap, kLabelPixels, Font::Align::Left,
                           std::to_string(clip.first + static_cast<int>(k)) + "  " +
                               std::to_string(clip.durationsMs[k]) + " ms",
                           label);
            for (int y = 0; y < h; ++y)
                for (int i = 0; i < w; ++i)
                    strip.Set(x + i, kGap + kLabelHeight + y, frames[k].Get(i, y));
        }
        const std::filesystem::path stripFile = folder / (clip.name + ".png");
        WriteFileAtomically(stripFile, EncodePng(strip));
        written.push_back(stripFile);

        std::vector<GifFrame> animation;
        for (std::size_t k = 0; k < frames.size(); ++k)
            animation.push_back(GifFrame{frames[k], clip.durationsMs[k]});
        if (!clip.loop)
        {
            // Hold the last frame that is shown at all (a 0 ms frame is not).
            for (auto frame = animation.rbegin(); frame != animation.rend(); ++frame)
                if (frame->durationMs > 0)
                {
                    // Durations 50, 30, 40 become 50, 30, 440. Only the GIF's own frames change,
                    // so the strip's labels still show the table's values.
                    frame->durationMs += kHoldMs;
                    break;
                }
        }
        const std::filesystem::path gifFile = folder / (clip.name + ".gif");
        // The flag is true whatever clip.loop says; clip.loop only decides whether the hold is
        // added.
        WriteFileAtomically(gifFile, EncodeGif(animation, true));
        written.push_back(gifFile);
    }
    return written;
}
} // namespace Content
