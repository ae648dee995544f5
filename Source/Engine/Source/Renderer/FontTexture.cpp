/*
 * Turns UTF-8 text into lines of positioned glyphs and keeps the glyph images in a one-channel
 * atlas texture. Loading a font opens it with FreeType, wraps it for HarfBuzz and fills the atlas
 * with a starting set; shaping later adds glyphs it has not met. Glyphs are keyed by the font's
 * glyph index, not by character. Rendering changes only the atlas in CPU memory and raises dirty,
 * so new glyphs reach the GPU at the next Update, which has to run between shaping text and
 * drawing it.
 */
#include "Engine/Source/Renderer/FontTexture.h"

#include "Engine/Source/Renderer/Device.h"
#include "Engine/Source/Renderer/Renderer.h"
#include "Engine/Source/Serialization/FileIO.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <algorithm>
#include <cmath>
#include <hb-ft.h>
#include <hb.h>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace hv
{
namespace
{
using BufferHandle = std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)>;

BufferHandle MakeBuffer()
{
    return BufferHandle(hb_buffer_create(), &hb_buffer_destroy);
}

// A 26.6 fixed-point value in whole pixels, halves away from zero.
float Pixels(hb_position_t value)
{
    // 96 is 1.5 pixels and gives 2; -96 gives -2.
    return static_cast<float>(std::round(static_cast<double>(value) / 64.0));
}

bool IsInvisible(unsigned char byte)
{
    // The line feed is absent because ShapeTextInPlace skips it before asking.
    return byte == '\t' || byte == '\v' || byte == '\f' || byte == '\r' || byte == ' ';
}

// The next code point of UTF-8 text at `at`; malformed bytes decode as
// U+FFFD one byte at a time, so any input terminates.
hb_codepoint_t NextCodePoint(std::string_view text, size_t& at)
{
    // Plain char may be signed, and a byte from 0x80 up would then turn negative and break the
    // shifts below.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    // The lead byte's high bits give the sequence length: 0xC3 >> 5 is 6, so two bytes. A stray
    // continuation byte gives 0.
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || at + length > text.size())
    {
        ++at;
        return 0xFFFD;
    }
    // The mask strips the length bits. For C3 A9, 0xC3 & 0x1F is 3, and the loop makes (3 << 6) |
    // 0x29 = 0xE9.
    hb_codepoint_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i)
    {
        // Only the lead byte is consumed here, so the byte that broke the sequence is decoded
        // afresh as a possible lead.
        if ((byte(at + i) & 0xC0) != 0x80)
        {
            ++at;
            return 0xFFFD;
        }
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    at += length;
    return code;
}

// Script and direction of the text's first strong character: one whose script
// has a direction of its own (common and inherited characters, such as
// spaces, digits, punctuation, line feeds and combining marks, have none).
// Text without one is Latin, left to right.
void SetSegmentProperties(hb_buffer_t* buffer, std::string_view text)
{
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    hb_script_t script = HB_SCRIPT_LATIN;
    hb_direction_t direction = HB_DIRECTION_LTR;
    for (size_t at = 0; at < text.size();)
    {
        const hb_script_t candidate = hb_unicode_script(unicode, NextCodePoint(text, at));
        if (candidate == HB_SCRIPT_COMMON || candidate == HB_SCRIPT_INHERITED || candidate == HB_SCRIPT_UNKNOWN)
            continue;
        const hb_direction_t candidateDirection = hb_script_get_horizontal_direction(candidate);
        // HarfBuzz reports an invalid direction for scripts written either way, so those do not
        // decide the segment.
        if (candidateDirection != HB_DIRECTION_LTR && candidateDirection != HB_DIRECTION_RTL)
            continue;
        script = candidate;
        direction = candidateDirection;
        break;
    }
    hb_buffer_set_script(buffer, script);
    hb_buffer_set_direction(buffer, direction);
    if (script == HB_SCRIPT_LATIN)
        hb_buffer_set_language(buffer, hb_language_from_string("en_US", -1));
    else if (script == HB_SCRIPT_ARABIC)
        hb_buffer_set_language(buffer, hb_language_from_string("ar", -1));
    // Fills in only what is still unset: script and direction stay as chosen, and other scripts
    // get the default language.
    hb_buffer_guess_segment_properties(buffer);
}
} // namespace

FontTexture::FontTexture()
{
    // The size is the atlas's and never depends on the font; pixels is borrowed from the atlas.
    width = static_cast<int32_t>(GlyphAtlas::kWidth);
    height = static_cast<int32_t>(GlyphAtlas::kHeight);
    channels = 1;
    pixels = atlas.Pixels();
}

FontTexture::~FontTexture()
{
    // Returns early when no face is loaded and then leaves pixels set, hence the separate clearing
    // below.
    FontTexture::Release();
    if (m_shapeBuffer)
        hb_buffer_destroy(m_shapeBuffer);
    // The atlas owns the pixels; the texture part must not free them.
    pixels = nullptr;
    glyphs.clear();
}

void FontTexture::Release()
{
    // m_valid here means that a face is loaded. The shaping buffer is not tied to a face and
    // survives a release.
    if (!m_valid)
        return;
    m_valid = false;
    if (font)
        hb_font_destroy(font);
    font = nullptr;
    // The HarfBuzz font held its own reference to the face; this drops the one held here.
    if (face)
        FT_Done_Face(face);
    face = nullptr;
    pixels = nullptr;
}

void FontTexture::BuildAtlas(const std::string& path, Device& device)
{
    SetOwner(&device);
    // Loading and seeding are CPU work; the device is needed only for the upload that follows.
    LoadFace(path, device.GetRenderer().GetFontLibrary());
    if (dirty)
        Upload();
}

void FontTexture::LoadFace(const std::string& path, FT_Library library)
{
    if (!library)
        throw std::runtime_error("Failed to load font \"" + path + "\": FreeType is not initialised");
    // FreeType opens the file itself, and would wait for ever on a FIFO.
    if (std::string why; !Serialization::IsRegularFile(path, why))
        throw std::runtime_error("Failed to load font \"" + path + "\": " + why);
    // Comes after the checks above, so a missing library or unusable path leaves the current font
    // in place. A FreeType failure below leaves none.
    Release();
    FT_Face newFace = nullptr;
    if (const FT_Error error = FT_New_Face(library, path.c_str(), 0, &newFace))
        throw std::runtime_error("Failed to load font \"" + path + "\": FreeType error " + std::to_string(error) +
                                 " (missing file or not a font)");
    // A width of 0 means the same as the height. Until sizing succeeds the face is only a local,
    // so the failure path must free it itself.
    if (const FT_Error error = FT_Set_Char_Size(newFace, 0, kCharSize, kDpi, kDpi))
    {
        FT_Done_Face(newFace);
        throw std::runtime_error("Failed to size font \"" + path + "\": FreeType error " + std::to_string(error));
    }
    face = newFace;
    m_valid = true;
    channels = 1;
    pixels = atlas.Pixels();
    // Made after sizing, because HarfBuzz takes its scale from the face's current size.
    font = hb_ft_font_create_referenced(face);
    hb_ft_font_set_funcs(font);

    // The printable ASCII characters and a zero byte, shaped as Latin so that
    // the font's default substitutions of that string are in the atlas too.
    std::string seed;
    for (char c = 0x20; c <= 0x7E; ++c)
        seed.push_back(c);
    seed.push_back('\0');
    BufferHandle buffer = MakeBuffer();
    // The length is passed explicitly because the seed holds a zero byte, which would otherwise
    // end it early.
    hb_buffer_add_utf8(buffer.get(), seed.data(), static_cast<int>(seed.size()), 0, -1);
    hb_buffer_set_script(buffer.get(), HB_SCRIPT_LATIN);
    hb_buffer_set_direction(buffer.get(), HB_DIRECTION_LTR);
    hb_buffer_set_language(buffer.get(), hb_language_from_string("en", 2));
    hb_shape(font, buffer.get(), nullptr, 0);
    unsigned count = 0;
    // After shaping, the codepoint field holds a glyph index, no longer a character.
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
    // Tallest first: rows are as tall as their tallest glyph, and in code order
    // the display font's braces and bar would find no row left at the bottom.
    std::vector<std::pair<FT_Pos, uint32_t>> seedGlyphs; // height, glyph index
    for (unsigned i = 0; i < count; ++i)
    {
        // A glyph that fails to load counts as height 0 and sorts to the end, where RenderGlyph
        // refuses it.
        const FT_Pos height =
            FT_Load_Glyph(face, infos[i].codepoint, FT_LOAD_DEFAULT) == 0 ? face->glyph->metrics.height : 0;
        seedGlyphs.emplace_back(height, infos[i].codepoint);
    }
    // The stable sort keeps glyphs of equal height in shaping order.
    std::stable_sort(seedGlyphs.begin(), seedGlyphs.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [height, glyph] : seedGlyphs)
        RenderGlyph(glyph);
}

bool FontTexture::RenderGlyph(uint32_t glyphIndex)
{
    // Returns whether the glyph is in the atlas. Once a face is loaded, an index ends up in glyphs
    // or in m_refused, so a failing glyph is tried and logged once, not on every shaping.
    if (glyphs.contains(glyphIndex))
        return true;
    if (!face || m_refused.contains(glyphIndex))
        return false;

    auto refuse = [&](const char* why)
    {
        m_refused.insert(glyphIndex);
        std::cerr << "Font texture: glyph " << glyphIndex << " of \"" << face->family_name << "\" left out: " << why
                  << "\n";
        return false;
    };
    if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_DEFAULT) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return refuse("FreeType cannot render it");
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    // An empty bitmap, such as a space's, has no pixels to misread, so its pixel mode does not
    // matter.
    if (bitmap.width > 0 && bitmap.rows > 0 && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return refuse("not an 8-bit grey bitmap");
    const std::optional<GlyphAtlas::Placement> at = atlas.Place(bitmap.width, bitmap.rows);
    if (!at)
        return refuse("the atlas is full");

    dirty = true;
    // The pitch is the byte distance between rows and can differ from the width.
    atlas.Blit(*at, bitmap.buffer, bitmap.width, bitmap.rows, bitmap.pitch);
    // Holds the origin and then the size as fractions of the atlas, not two corners: x at kWidth /
    // 4 and a width of kWidth / 8 give 0.25 and 0.125.
    glyphs[glyphIndex] = glm::vec4(
        static_cast<float>(at->x) / GlyphAtlas::kWidth, static_cast<float>(at->y) / GlyphAtlas::kHeight,
        static_cast<float>(bitmap.width) / GlyphAtlas::kWidth, static_cast<float>(bitmap.rows) / GlyphAtlas::kHeight);
    return true;
}

void FontTexture::ShapeText(std::string_view text, std::vector<ShapedLine>& lines)
{
    // Starting at the current end makes this append, leaving earlier lines alone.
    ShapeTextInPlace(text, lines, lines.size());
}

size_t FontTexture::ShapeTextInPlace(std::string_view text, std::vector<ShapedLine>& lines, size_t first)
{
    // Lines from first on are overwritten so that their glyph vectors can be reused. Entries past
    // the returned count keep old content, so callers must go by that count, not by lines.size().
    m_lineFeeds.clear();
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n')
            m_lineFeeds.push_back(i);
    // "a\n\nb" has two feeds and gives three lines, the middle one empty; empty text gives one
    // line.
    const size_t lineCount = m_lineFeeds.size() + 1;
    if (lines.size() < first + lineCount)
        lines.resize(first + lineCount);
    for (size_t i = first; i < first + lineCount; ++i)
    {
        ShapedLine& line = lines[i];
        line.glyphs.clear();
        line.width = 0.0f;
        line.height = 0.0f;
        line.halfLineHeight = 0.0f;
    }
    // Without a font the line count still holds, with every line empty and of zero size.
    if (!face || !font)
        return lineCount;

    if (!m_shapeBuffer)
        m_shapeBuffer = hb_buffer_create();
    hb_buffer_t* buffer = m_shapeBuffer;
    // Also resets script, direction and language, so they have to be set again for each text.
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    SetSegmentProperties(buffer, text);
    const hb_feature_t features[] = {
        {HB_TAG('k', 'e', 'r', 'n'), FT_HAS_KERNING(face) ? 1u : 0u, 0, HB_FEATURE_GLOBAL_END},
        {HB_TAG('l', 'i', 'g', 'a'), 1u, 0, HB_FEATURE_GLOBAL_END},
    };
    hb_shape(font, buffer, features, 2);

    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, nullptr);
    // Rounded before halving: a height of 19.4 pixels becomes 19, then 9.5. A line that gets no
    // glyphs keeps 0.
    const float halfLineHeight = Pixels(static_cast<hb_position_t>(face->size->metrics.height)) * 0.5f;

    for (unsigned i = 0; i < count; ++i)
    {
        const hb_glyph_info_t& info = infos[i];
        const hb_glyph_position_t& position = positions[i];
        // Must precede the uv lookup below, so that a glyph met for the first time already has its
        // place.
        RenderGlyph(info.codepoint);
        // The text went in as UTF-8, so a cluster is a byte offset into it; a ligature carries the
        // offset of its first character.
        const unsigned char byte = static_cast<unsigned char>(text[info.cluster]);
        // Feeds are shaped with the text but yield no glyph. With feeds at bytes 2 and 5, a glyph
        // at cluster 3 finds the 5 at index 1 and lands on line first + 1.
        if (byte == '\n')
            continue;
        // The line is the number of line feeds before the glyph's character,
        // which also holds for right-to-left text, whose glyphs come in visual order.
        ShapedLine& line =
            lines[first + static_cast<size_t>(std::lower_bound(m_lineFeeds.begin(), m_lineFeeds.end(), info.cluster) -
                                              m_lineFeeds.begin())];

        hb_glyph_extents_t extents{};
        hb_font_get_glyph_extents(font, info.codepoint, &extents);
        ShapedGlyph glyph;
        glyph.cluster = info.cluster;
        glyph.visible = !IsInvisible(byte);
        // HarfBuzz's y axis points up, so the vertical advance is negated to grow downward.
        glyph.advance = {Pixels(position.x_advance), -Pixels(position.y_advance)};
        // HarfBuzz gives a negative height for ordinary glyphs, measured down from the top edge;
        // negating makes the size positive.
        glyph.size = {Pixels(extents.width), Pixels(-extents.height)};
        // The distance from the pen to the glyph's left and top edges. Unlike the advance, y keeps
        // pointing up here.
        glyph.offset = {Pixels(position.x_offset) + Pixels(extents.x_bearing),
                        Pixels(position.y_offset) + Pixels(extents.y_bearing)};
        const auto found = glyphs.find(info.codepoint);
        // A refused glyph keeps its advance and gets an empty uv rectangle, so the text around it
        // does not shift.
        glyph.uv = found != glyphs.end() ? found->second : glm::vec4(0.0f);

        // Sums the rounded advances, so the width matches placing the glyphs one after another.
        // Invisible glyphs count too.
        line.width += glyph.advance.x;
        line.height = std::max(line.height, glyph.size.y);
        line.halfLineHeight = halfLineHeight;
        line.glyphs.push_back(glyph);
    }
    return lineCount;
}

void FontTexture::Update()
{
    if (dirty)
        Upload();
}

void FontTexture::Upload()
{
    dirty = false;
    // Release clears this pointer, and the upload calls below are given only a byte size and
    // channel count.
    pixels = atlas.Pixels();
    // The first upload makes the image, view and sampler; later ones refill
    // the same image, so every descriptor taken from it stays current.
    if (!m_uploaded)
    {
        // One byte per pixel: the grey coverage 0 to 255 is sampled as 0 to 1 in the red channel.
        CreateFromPixels(GlyphAtlas::ByteSize(), 1, vk::Format::eR8Unorm);
        m_uploaded = true;
    }
    else
    {
        Texture::Upload(GlyphAtlas::ByteSize(), 1);
    }
}
} // namespace hv
