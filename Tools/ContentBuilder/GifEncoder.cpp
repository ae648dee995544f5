/*
 * Builds a GIF89a file in memory from whole frames. EncodeGif walks all pixels first to fix the
 * colour table, because it precedes the frames in the file, then maps each written frame to table
 * indices and hands them to Compress, which feeds LZW codes to a CodeWriter. The table is built
 * and searched by Key, so a pixel must be reduced the same way in both places.
 */
#include "GifEncoder.h"

#include <cmath>
#include <map>
#include <stdexcept>
#include <unordered_map>

namespace Content
{
namespace
{
// Alpha is left out, so pixels that differ in alpha alone share a table entry.
uint32_t Key(Rgba c)
{
    return static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b;
}

// Keeps the top 3 bits of red and green and 2 of blue, which allows at most 8 * 8 * 4 = 256
// colours: (200, 100, 50) becomes (192, 96, 0).
Rgba Reduced(Rgba c)
{
    return Rgba{static_cast<uint8_t>(c.r & 0xE0), static_cast<uint8_t>(c.g & 0xE0), static_cast<uint8_t>(c.b & 0xC0),
                255};
}

// Packs variable-width codes least significant bit first, into sub-blocks of
// at most 255 bytes.
class CodeWriter
{
  public:
    explicit CodeWriter(std::vector<uint8_t>& out) : m_out(out) {}
    void Put(int code, int width)
    {
        // Fewer than 8 bits wait between calls, so with 12-bit codes at most 19 are in use and 32
        // are enough.
        m_bits |= static_cast<uint32_t>(code) << m_count;
        m_count += width;
        while (m_count >= 8)
        {
            Byte(static_cast<uint8_t>(m_bits & 0xFF));
            m_bits >>= 8;
            m_count -= 8;
        }
    }
    // Must come once, after the last Put: it pads the leftover bits with zeros to a byte and
    // writes the short last block.
    void Finish()
    {
        if (m_count > 0)
            Byte(static_cast<uint8_t>(m_bits & 0xFF));
        Flush();
        m_out.push_back(0); // block terminator
    }

  private:
    void Byte(uint8_t byte)
    {
        m_block.push_back(byte);
        if (m_block.size() == 255)
            Flush();
    }
    void Flush()
    {
        if (m_block.empty())
            return;
        m_out.push_back(static_cast<uint8_t>(m_block.size()));
        m_out.insert(m_out.end(), m_block.begin(), m_block.end());
        m_block.clear();
    }
    std::vector<uint8_t>& m_out;
    std::vector<uint8_t> m_block;
    uint32_t m_bits = 0;
    int m_count = 0;
};

// GIF's LZW with 8-bit symbols: codes grow from 9 to 12 bits; a full table
// starts over with a clear code.
void Compress(const std::vector<uint8_t>& indices, std::vector<uint8_t>& out)
{
    constexpr int kClear = 256, kEnd = 257;
    out.push_back(8);
    CodeWriter writer(out);
    std::unordered_map<uint32_t, int> table;
    int width = 9, next = 258;
    writer.Put(kClear, width);
    int prefix = -1;
    for (const uint8_t symbol : indices)
    {
        if (prefix < 0)
        {
            prefix = symbol;
            continue;
        }
        // A prefix code is below 4096 and a symbol fits 8 bits, so no two pairs share a key. The
        // indices 7 7 7 7 come out as the codes 256, 7, 258, 7, 257.
        const uint32_t key = static_cast<uint32_t>(prefix) << 8 | symbol;
        if (const auto found = table.find(key); found != table.end())
        {
            prefix = found->second;
            continue;
        }
        writer.Put(prefix, width);
        table.emplace(key, next++);
        // A decoder adds its entries one code later than this loop, so the width grows once code
        // 512 has been given out, not 511: next is then 513 and codes take 10 bits.
        if (next > (1 << width) && width < 12)
            ++width;
        if (next == 4096)
        {
            // The clear code still goes out at the old width, since the decoder resets on reading
            // it.
            writer.Put(kClear, width);
            table.clear();
            width = 9;
            next = 258;
        }
        prefix = symbol;
    }
    if (prefix >= 0)
        writer.Put(prefix, width);
    writer.Put(kEnd, width);
    writer.Finish();
}

void Put16(std::vector<uint8_t>& out, int value)
{
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}
} // namespace

std::vector<uint8_t> EncodeGif(const std::vector<GifFrame>& frames, bool loop)
{
    if (frames.empty())
        throw std::invalid_argument("a GIF needs a frame");
    const int width = frames.front().picture.Width(), height = frames.front().picture.Height();
    for (const GifFrame& frame : frames)
        if (frame.picture.Width() != width || frame.picture.Height() != height)
            throw std::invalid_argument("the frames of a GIF must have one size");

    std::map<uint32_t, Rgba> colours;
    for (const GifFrame& frame : frames)
        for (const Rgba& pixel : frame.picture.Pixels())
            colours.emplace(Key(pixel), pixel);
    const bool reduce = colours.size() > 256;
    if (reduce)
    {
        std::map<uint32_t, Rgba> reduced;
        for (const auto& [key, colour] : colours)
            reduced.emplace(Key(Reduced(colour)), Reduced(colour));
        colours = std::move(reduced);
    }
    std::unordered_map<uint32_t, uint8_t> indexOf;
    std::vector<Rgba> table;
    for (const auto& [key, colour] : colours)
    {
        indexOf.emplace(key, static_cast<uint8_t>(table.size()));
        table.push_back(colour);
    }
    // The header promises 256 entries, so a shorter table is padded; no pixel maps to the padding.
    table.resize(256);

    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    Put16(out, width);
    Put16(out, height);
    out.push_back(0xF7); // a global table of 256 colours, 8 bits a channel
    out.push_back(0);    // background colour index
    out.push_back(0);    // square pixels
    for (const Rgba& colour : table)
        out.insert(out.end(), {colour.r, colour.g, colour.b});
    if (loop)
    {
        const uint8_t netscape[] = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0',
                                    0x03, 0x01, 0x00, 0x00, 0x00};
        out.insert(out.end(), std::begin(netscape), std::end(netscape));
    }

    long elapsedMs = 0, shownCs = 0;
    for (const GifFrame& frame : frames)
    {
        elapsedMs += frame.durationMs;
        // Rounds the running total, not the single frame: three frames of 15 ms end at 2, 3 and 5
        // hundredths, giving delays of 2, 1 and 2.
        const long endCs = std::lround(static_cast<double>(elapsedMs) / 10.0);
        const long delay = endCs - shownCs;
        // shownCs stays put for a dropped frame, so its time goes to the next one written: four
        // frames of 4 ms get the delays 0, 1, 0 and 1.
        if (delay <= 0)
            continue;
        shownCs = endCs;
        out.insert(out.end(), {0x21, 0xF9, 0x04, 0x04}); // graphic control: keep the frame, no transparency
        Put16(out, static_cast<int>(delay));
        out.insert(out.end(), {0x00, 0x00});
        out.push_back(0x2C); // image descriptor
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, width);
        Put16(out, height);
        out.push_back(0);
        std::vector<uint8_t> indices;
        indices.reserve(frame.picture.Pixels().size());
        for (const Rgba& pixel : frame.picture.Pixels())
            indices.push_back(indexOf.at(Key(reduce ? Reduced(pixel) : pixel)));
        Compress(indices, out);
    }
    out.push_back(0x3B);
    return out;
}
} // namespace Content
