#pragma once
// The hint that tells which button does what: a controller glyph and a
// keyboard glyph side by side, then a caption. It alternates between two
// captions with their own glyphs, fading the glyphs in and out (see
// PromptCycle.h); a scene can leave either caption out.
//
// Both glyphs show one cell of the "Buttons" sheet, 4 columns by 2 rows: the
// controller glyphs on the top row, the keyboard glyphs on the bottom row.

#include "Engine/Source/ECS/Entity.h"
#include "Game/UI/PromptCycle.h"

#include <glm/vec2.hpp>
#include <memory>
#include <string>

namespace X
{
class Space;
}

class UIPrompt
{
  public:
    static constexpr const char* kPackage = "UI:Textures:Prompt";

    static std::shared_ptr<UIPrompt> Create(X::Space& space, glm::vec2 scale, glm::vec2 position, float layer);

    UIPrompt(X::Space& space, glm::vec2 scale, glm::vec2 position, float layer);

    // The fade; the scene calls it every frame.
    void Update(float dt);
    void ShowSelect();
    void ShowBack();
    void SetSelectText(std::string text);
    void SetBackText(std::string text);
    void SetSelectEnabled(bool enabled);
    void SetBackEnabled(bool enabled);
    void SetVisible(bool visible);
    // Hides the keyboard glyph (for screens the keyboard cannot work), also
    // when the prompt is shown again.
    void SetShowKeyboard(bool show);

    const PromptCycle& GetCycle() const { return cycle; }
    X::Entity GetRoot() const { return root; }
    X::Entity GetControllerGlyph() const { return controllerGlyph; }
    X::Entity GetKeyboardGlyph() const { return keyboardGlyph; }
    X::Entity GetText() const { return text; }

  private:
    // The shown caption, in white, and its glyph cells.
    void ShowCaption();

    X::Space* space;
    X::Entity root;
    X::Entity controllerGlyph;
    X::Entity keyboardGlyph;
    X::Entity text;
    PromptCycle cycle;
    bool visible = true;
    bool showKeyboard = true;
};
