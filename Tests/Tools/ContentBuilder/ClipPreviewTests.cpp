/*
 * Clips are checked from the encoder up to the finished previews. Canvases go through
 * Content::EncodeGif and come back through Decode, so pixels and delays are compared as a separate
 * GIF reader sees them. The table tests feed text rows to Content::ReadClipTable, and one of them
 * compares the table under Art with PlayerContent::kClipCells. The last test joins the steps:
 * scripts are drawn to PNG sheets, a clip table is read, and Content::WriteClipPreviews makes
 * strips and GIFs from both in a temporary folder. The sheets have to be on disk before that call,
 * as it is given their paths.
 */
#include "ClipPreview.h"
#include "ClipTable.h"
#include "FileOutput.h"
#include "GifEncoder.h"
#include "Support/TestSupport.h"
#include "TextureScript.h"

#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <stb/stb_image.h>
#include <stdexcept>

#include "Engine/Source/Assets/Image.h"
#include "Game/Players/PlayerContent.h"

namespace
{
using Content::Rgba;

// Owns copies of what the reader returned, so it outlives the reader's buffers. At has no range
// check: frame, x and y must lie inside the decoded size.
struct DecodedGif
{
    int width = 0, height = 0, frames = 0;
    std::vector<int> delaysMs;
    std::vector<uint8_t> pixels; // frames one after another, RGBA
    Rgba At(int frame, int x, int y) const
    {
        // Whole frames are skipped first, then rows, then pixels of four bytes. With frames of 6 x
        // 4, pixel (2, 0) of frame 1 starts at ((1 * 4 + 0) * 6 + 2) * 4 = 104. The cast comes
        // first so that the product is worked out in size_t, not int.
        const uint8_t* p = pixels.data() + ((static_cast<std::size_t>(frame) * height + y) * width + x) * 4;
        return Rgba{p[0], p[1], p[2], p[3]};
    }
};

// Decoded by an independent reader (stb_image), as a viewer would.
DecodedGif Decode(const std::vector<uint8_t>& bytes)
{
    DecodedGif gif;
    int* delays = nullptr;
    int channels = 0;
    // The final 4 asks for RGBA whatever the file holds, which is what At's stride relies on. The
    // delays come back in milliseconds, although a GIF stores hundredths of a second.
    stbi_uc* pixels = stbi_load_gif_from_memory(bytes.data(), static_cast<int>(bytes.size()), &delays, &gif.width,
                                                &gif.height, &gif.frames, &channels, 4);
    // Undecodable bytes leave pixels and delaysMs empty, so a test has to check the frame count
    // before it calls At.
    if (pixels == nullptr)
        return gif;
    gif.pixels.assign(pixels, pixels + static_cast<std::size_t>(gif.width) * gif.height * gif.frames * 4);
    gif.delaysMs.assign(delays, delays + gif.frames);
    // Both arrays were allocated by stb_image and belong to the caller; they are released here,
    // once their contents have been copied.
    stbi_image_free(pixels);
    stbi_image_free(delays);
    return gif;
}

Content::Canvas Filled(int w, int h, Rgba colour)
{
    Content::Canvas canvas(w, h);
    canvas.FillRect(0, 0, w, h, colour);
    return canvas;
}

TEST(GifEncoderTest, FramesDecodeToTheirPixelsAndTimings)
{
    Content::Canvas first = Filled(120, 60, Rgba{10, 20, 30, 255});
    first.FillRect(5, 5, 20, 10, Rgba{250, 200, 100, 255});
    // 200 colours in a scramble, enough codes to fill the code table and start it over.
    Content::Canvas second(120, 60);
    // The modulus keeps red below 200, so the frame fits a 256-colour GIF palette and must come
    // back exactly, without any reduction.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x)
            second.Set(x, y, Rgba{static_cast<uint8_t>((x * 37 + y * 91 + x * y) % 200), 9, 9, 255});
    const DecodedGif gif = Decode(Content::EncodeGif({{first, 35}, {second, 120}}, true));
    ASSERT_EQ(gif.frames, 2);
    ASSERT_EQ(gif.width, 120);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x)
        {
            ASSERT_EQ(gif.At(0, x, y), first.Get(x, y)) << x << "," << y;
            ASSERT_EQ(gif.At(1, x, y), second.Get(x, y)) << x << "," << y;
        }
    // The frames end at 35 and 155 ms, which round up to 4 and 16 hundredths. The delays are the
    // differences, 4 and 12 hundredths.
    EXPECT_EQ(gif.delaysMs, (std::vector<int>{40, 120})) << "35 ms rounds to the nearest hundredth";
}

TEST(GifEncoderTest, RoundingKeepsTheClipsLengthAndDropsFramesNeverShown)
{
    // Eight frames of 13 ms last 104 ms: shown as the hundredths they cover.
    std::vector<Content::GifFrame> frames;
    // Red steps by 30, so neighbouring frames differ and cannot be taken for one another.
    for (int k = 0; k < 8; ++k)
        frames.push_back({Filled(2, 2, Rgba{static_cast<uint8_t>(k * 30), 0, 0, 255}), 13});
    // Green occurs in no other frame, so finding it at the end of the decoded clip would show that
    // the 0 ms frame was kept.
    frames.push_back({Filled(2, 2, Rgba{0, 255, 0, 255}), 0});
    const DecodedGif gif = Decode(Content::EncodeGif(frames, false));
    int total = 0;
    for (int delay : gif.delaysMs)
        total += delay;
    // Delays come from rounded end times, not from rounding each frame by itself: 13 ms alone
    // would round to 10, and eight of those would last 80 ms instead of 100.
    EXPECT_EQ(total, 100) << "the running end time rounds to 10 hundredths";
    EXPECT_NE(gif.At(gif.frames - 1, 0, 0), (Rgba{0, 255, 0, 255})) << "a 0 ms frame is not shown";
    EXPECT_LT(gif.frames, 9);
}

TEST(GifEncoderTest, MoreThan256ColoursAreReducedNotRefused)
{
    // 32 x 32 pixels, each with its own red and green pair, make 1024 colours, four times what a
    // GIF palette holds.
    Content::Canvas many(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            many.Set(x, y, Rgba{static_cast<uint8_t>(x * 8), static_cast<uint8_t>(y * 8), 77, 255});
    const DecodedGif gif = Decode(Content::EncodeGif({{many, 50}}, true));
    ASSERT_EQ(gif.frames, 1);
    // Pixel (31, 31) is (248, 248, 77). Keeping the top three bits of red and green gives 224, and
    // the top two bits of blue turn 77 into 64.
    EXPECT_EQ(gif.At(0, 31, 31), (Rgba{224, 224, 64, 255})) << "3-3-2 bits a channel";
    // An empty list of frames has no size to encode, and frames of different sizes, here 32 x 32
    // and 2 x 2, cannot share one clip; both are refused as invalid arguments.
    EXPECT_THROW(Content::EncodeGif({}, true), std::invalid_argument);
    EXPECT_THROW(Content::EncodeGif({{many, 1}, {Filled(2, 2, {}), 1}}, true), std::invalid_argument);
}

TEST(ClipTableTest, RowsReadWithPerFrameTimingsAndErrorsNameTheLine)
{
    TestSupport::TempDir dir("korvane-clips");
    TestSupport::WriteText(dir / "Clips.txt", "# clip first frames durations loop priority x y\n"
                                              "Idle 0 2 35 yes 0 9.5 -7.0\n"
                                              "Throw 2 3 50,30,40 no 2 9.5 -7\n");
    const auto clips = Content::ReadClipTable(dir / "Clips.txt");
    ASSERT_EQ(clips.size(), 2u);
    // A single duration is repeated for each of the clip's frames, so 35 with two frames becomes
    // {35, 35}. A comma list gives one duration per frame.
    EXPECT_EQ(clips[0].durationsMs, (std::vector<int>{35, 35}));
    EXPECT_TRUE(clips[0].loop);
    EXPECT_EQ(clips[1].durationsMs, (std::vector<int>{50, 30, 40}));
    EXPECT_EQ(clips[1].priority, 2);
    EXPECT_FLOAT_EQ(clips[1].offsetY, -7.0f);

    // In turn: three durations for two frames, a loop word that is neither yes nor no, a row that
    // stops early, and a clip name used twice.
    for (const std::string& bad : {"Idle 0 2 35,1,1 yes 0 0 0\n", "Idle 0 2 35 maybe 0 0 0\n", "Idle 0 2 35\n",
                                   "Idle 0 1 35 yes 0 0 0\nIdle 1 1 35 yes 0 0 0\n"})
    {
        TestSupport::WriteText(dir / "Bad.txt", bad);
        // The inner handler inspects the message and then rethrows, so that EXPECT_THROW still
        // sees the exception and checks its type.
        EXPECT_THROW(
            try { Content::ReadClipTable(dir / "Bad.txt"); } catch (const std::runtime_error& error) {
                EXPECT_THAT(error.what(), testing::HasSubstr("Bad.txt:")) << bad;
                throw;
            },
            std::runtime_error)
            << bad;
    }
}

// The art's clip table is the one the players' content table names: the
// same clips on the same cells.
TEST(ClipTableTest, TheRobotsClipTableCutsTheCellsThePlayersContentNames)
{
    const auto clips = Content::ReadClipTable(TestSupport::SourceDir() / "Art/ClassicMode/Clips.txt");
    // The comparison runs from the content table to the art's table. A clip that stands only in
    // Clips.txt is not noticed here.
    for (const PlayerContent::CellRange& range : PlayerContent::kClipCells)
    {
        const auto clip = std::find_if(clips.begin(), clips.end(),
                                       [&](const Content::ClipRow& row) { return row.name == range.clip; });
        // This has to be a fatal check, because the lines below dereference the iterator.
        ASSERT_NE(clip, clips.end()) << range.clip;
        EXPECT_EQ(clip->first, range.first) << range.clip;
        EXPECT_EQ(clip->frames, range.count) << range.clip;
    }
}

TEST(ClipPreviewTest, EachClipGetsANumberedStripAndAPreviewAtItsTimings)
{
    TestSupport::TempDir dir("korvane-clips");
    Content::Palette palette;
    palette.Add("white", Rgba{255, 255, 255, 255});
    // A 2 x 1 sheet of 3 x 2 cells: cell 0 slot 0, cell 1 slot 1; a white overlay pixel on cell 1.
    TestSupport::WriteText(dir / "Sheet.tex", "size 6 2\nindexed\nrect 0 0 3 2 i0\nrect 3 0 3 2 i1\n");
    TestSupport::WriteText(dir / "Overlay.tex", "size 6 2\nrect 4 0 1 1 white\n");
    Content::TextureScript script(palette, {});
    // The previews are made from PNG files, so both scripts are rendered and written before the
    // sheets are named.
    for (const char* name : {"Sheet", "Overlay"})
        Content::WriteFileAtomically(dir / (std::string(name) + ".png"),
                                     Content::EncodePng(script.Run(dir / (std::string(name) + ".tex")).canvas));
    TestSupport::WriteText(dir / "Clips.txt", "Both 0 2 50,30 no 0 0 0\nSecond 1 1 30 yes 0 0 0\n");

    Content::ClipSheets sheets{dir / "Sheet.png", {}, dir / "Overlay.png", 2, 1};
    const Content::Font font(TestSupport::SourceDir() / "Assets/Fonts/Vector/SourceCodePro.ttf");
    const Rgba background{20, 20, 40, 255}, label{200, 200, 200, 255};
    const auto written =
        Content::WriteClipPreviews(Content::ReadClipTable(dir / "Clips.txt"), sheets, font, background, label,
                                   dir / "Out");
    // The files are listed in table order, with the strip before the GIF for each clip.
    EXPECT_THAT(written, testing::ElementsAre(dir / "Out/Both.png", dir / "Out/Both.gif", dir / "Out/Second.png",
                                              dir / "Out/Second.gif"));

    std::ifstream file(dir / "Out/Both.gif", std::ios::binary);
    const DecodedGif gif = Decode(std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {}));
    ASSERT_EQ(gif.frames, 2);
    EXPECT_EQ(gif.width, 6) << "each frame a cell at twice its size";
    EXPECT_EQ(gif.height, 4);
    EXPECT_EQ(gif.At(0, 0, 0), (Rgba{206, 32, 56, 255})) << "slot 0 in the first player's palette";
    // The overlay pixel is at x = 4 on the sheet, which is x = 1 in cell 1, as cells are 3 wide.
    // At twice the size it covers (2, 0) to (3, 1).
    EXPECT_EQ(gif.At(1, 2, 0), (Rgba{255, 255, 255, 255})) << "the overlay over the robot";
    // (2, 2) is the cell's pixel (1, 1), just below the overlay pixel, so it shows the same slot 1
    // colour as the cell's corner.
    EXPECT_EQ(gif.At(1, 2, 2), gif.At(1, 0, 0)) << "the overlay's pixel only";
    // The last frame's own 30 ms grow by a hold of 400 ms.
    EXPECT_EQ(gif.delaysMs, (std::vector<int>{50, 430})) << "a clip that does not loop holds its last frame";

    const Image strip = Image::Load(dir / "Out/Both.png", 4);
    // Two frames of 3 pixels at twice their size take 12, and the gaps left, between and right
    // take 4 each: 24 in all.
    EXPECT_EQ(strip.GetWidth(), 2 * 6 + 3 * 4) << "two frames with gaps between and round them";
}
} // namespace
