#pragma once
// One vector font as a glyph atlas on the GPU, and text shaped into
// positioned glyph quads.
//
// The face is rendered at one fixed size (64 points at 96 dpi, about 85 pixels
// per em) into a 1024 by 512 one-byte atlas (GlyphAtlas); glyphs are packed as
// they are first needed and never removed. Building the atlas puts the glyphs
// of the printable ASCII characters in at once, tallest first so that they
// leave as little room unused as row packing allows; shaping a text adds whatever
// else it needs and marks the atlas dirty, and Update uploads it again into
// the same image, so the atlas's slot in the global texture array keeps
// pointing at the current glyphs and no GPU object is made per update.
//
// Text is shaped left to right unless its first strong character (one of a
// script with a direction of its own) is right to left; line feeds, spaces,
// digits and accented Latin letters never flip Latin text.
//
// Every metric is in whole pixels of the atlas face: FreeType's 26.6 values
// divided by 64 and rounded to nearest, held as floats.

#include "Engine/Source/Renderer/GlyphAtlas.h"
#include "Engine/Source/Renderer/Texture.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;
typedef struct hb_font_t hb_font_t;
typedef struct hb_buffer_t hb_buffer_t;

struct ShapedGlyph
{
    uint32_t cluster = 0;    // byte offset in the text of the glyph's character
    bool visible = true;     // false for tab, vertical tab, form feed, carriage return and space
    glm::vec2 advance{0.0f}; // x advance, y advance negated
    glm::vec2 size{0.0f};    // ink box width and height
    glm::vec2 offset{0.0f};  // shaping offset plus the glyph's left and top bearing
    glm::vec4 uv{0.0f};      // atlas rectangle: left, top, width, height as fractions of the atlas
};

struct ShapedLine
{
    std::vector<ShapedGlyph> glyphs;
    float width = 0.0f;          // sum of the x advances
    float height = 0.0f;         // tallest glyph on the line
    float halfLineHeight = 0.0f; // half the face's line height; 0 for a line without glyphs
};

namespace hv
{
class FontTexture : public Texture
{
  public:
    static constexpr uint32_t kCharSize = 64 * 64; // 64 points in 26.6 fixed point
    static constexpr uint32_t kDpi = 96;

    FontTexture();
    FontTexture(const FontTexture&) = delete;
    FontTexture& operator=(const FontTexture&) = delete;
    ~FontTexture() override;

    // LoadFace with the renderer's FreeType library, then the first upload.
    // Throws std::runtime_error naming the file when it is missing or not a
    // font FreeType can read.
    void BuildAtlas(const std::string& path, Device& device);
    // The CPU half of BuildAtlas: the face at its size, the HarfBuzz font over
    // it and the printable ASCII glyphs in the atlas (left dirty).
    void LoadFace(const std::string& path, FT_Library library);

    // Puts the glyph into the atlas unless it is there. False when it is not in
    // the atlas afterwards: no room left, or FreeType cannot render it.
    bool RenderGlyph(uint32_t glyphIndex);
    // Appends one line per line feed in the text, plus one.
    void ShapeText(std::string_view text, std::vector<ShapedLine>& lines);
    // The same lines written from lines[first] on, refilling the lines already
    // there with their glyph storage kept, so a caller that keeps its list
    // shapes every frame without allocating once the list has grown. Lines past
    // the text's are left as they are; returns how many lines the text has.
    size_t ShapeTextInPlace(std::string_view text, std::vector<ShapedLine>& lines, size_t first);
    // When glyphs were added since the last upload, uploads the atlas again.
    void Update();
    // While valid: frees the face and the HarfBuzz font (the atlas pixels
    // belong to the atlas).
    void Release() override;

    bool dirty = true;
    GlyphAtlas atlas;
    FT_Face face = nullptr;
    hb_font_t* font = nullptr;
    std::unordered_map<uint32_t, glm::vec4> glyphs;

  private:
    void Upload();

    bool m_uploaded = false;
    // Kept between shapings: clearing keeps HarfBuzz's storage, so shaping
    // allocates only for a text longer than any before.
    hb_buffer_t* m_shapeBuffer = nullptr;
    std::vector<size_t> m_lineFeeds;        // byte offsets of the line feeds of the text being shaped
    std::unordered_set<uint32_t> m_refused; // glyphs left out, reported once
};
} // namespace hv
