#pragma once
// The text of a text entity: the string, a colour per byte, the font and how
// lines are placed. Nothing is cached: the text pass shapes the text with the
// font every frame, so a change shows in the next recorded frame.
//
// Colours are kept per byte of the UTF-8 text; a glyph takes the colour stored
// at the first byte of its character. SetText gives every byte one colour.

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class FontTextureAsset;

struct CTextBox
{
    // alignment: 0 lines start at the left edge of the entity's box, 1 centred
    // on the entity, anything else starts at the entity's position.
    CTextBox(const std::string& fontName, std::string_view text, int32_t alignment = 1);

    void SetText(std::string_view newText, glm::vec4 colour);
    void SetText(std::string_view newText) { SetText(newText, glm::vec4(1.0f)); }
    void SetColour(glm::vec4 colour);
    // An index outside the text is ignored.
    void SetCharColour(int index, glm::vec4 colour);

    int32_t alignment = 1;
    glm::vec2 offset{0.0f};
    float lineSpacing = 0.0f;
    float fontSize = 20.0f;
    // The font size, offset and line spacing are world units unless this is
    // set; then they are the entity's own units and its parents' scale sizes
    // them, as a widget that grows or shrinks as a whole needs. Texts laid
    // out in world units under a unit-sized parent (a board's cells, a card
    // drawn at a larger size with text sized for it) keep it clear.
    bool followsParentScale = false;
    std::weak_ptr<FontTextureAsset> font;
    std::string text;
    std::vector<glm::vec4> colours;
};
