#pragma once
// A player's card in the score tally and the winner screen: a frame in the
// player's colour with two flairs, a title above, a text below, a small streak
// counter and the player's animated figure (UIRonin). Releasing the portrait
// releases its figure; the card's own entities stay in the space.
//
// Texts are set in white: a streak colour set before SetStreakText is lost, so
// callers set the colour after the text.

#include "Engine/Source/Assets/Image.h"
#include "Engine/Source/ECS/Entity.h"

#include <array>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>

namespace X
{
class Space;
}
class UIRonin;

// The palette choice of each of the four player slots: one row index into each
// of the four tables Image::BuildPlayerPalette combines.
const std::array<Image::PaletteSelection, 4>& GetDefaultPaletteChoices();

class UIPlayerPortrait
{
  public:
    static constexpr const char* kPackage = "UI:Textures:PlayerPortrait";

    static std::shared_ptr<UIPlayerPortrait> Create(X::Space& space, X::Entity parent, glm::vec2 scale,
                                                    glm::vec2 position, const std::string& prefix,
                                                    const std::string& topText, const std::string& bottomText,
                                                    glm::vec4 playerColour, int textureIndex);

    UIPlayerPortrait(X::Space& space, X::Entity parent, glm::vec2 scale, glm::vec2 position, const std::string& prefix,
                     const std::string& topText, const std::string& bottomText, glm::vec4 playerColour,
                     int textureIndex);

    glm::vec2 GetPosition() const;
    void SetPosition(glm::vec2 position);
    void SetScale(glm::vec2 scale);
    void SetBottomText(const std::string& text);
    // The caption above the frame ("P1"); the font size is the y of the argument.
    void SetTopText(const std::string& text);
    void SetTopTextSize(glm::vec2 size);
    void SetStreakText(const std::string& text);
    // The font size is the y of the argument.
    void SetBottomTextSize(glm::vec2 size);
    void SetStreakTextSize(glm::vec2 size);
    void SetStreakTextColour(glm::vec4 colour);

    X::Entity GetRoot() const { return root; }
    X::Entity GetTopText() const { return topText; }
    X::Entity GetBottomText() const { return bottomText; }
    X::Entity GetStreakText() const { return streakText; }
    const std::shared_ptr<UIRonin>& GetRonin() const { return ronin; }

  private:
    X::Space* space;
    X::Entity root;
    X::Entity topText;
    X::Entity bottomText;
    X::Entity streakText;
    std::shared_ptr<UIRonin> ronin;
};
