#pragma once
// The animated figure of a player's robot: a looping idle clip (frames 29 to
// 33 of a 20 by 4 sheet, 42 ms each) of a sheet recoloured with the player's
// palette, given as the recoloured texture's slot. The figure and its root are
// queued for destruction when the last owner lets the figure go.

#include "Engine/Source/ECS/Entity.h"

#include <glm/vec2.hpp>
#include <memory>
#include <string>

namespace X
{
class Space;
}
class TextureWrapper;

class UIRonin
{
  public:
    static constexpr const char* kPackage = "UI:Textures:Ronin";
    // One cell of the sheet in UI units, and where the figure sits from the
    // cell's centre.
    static constexpr glm::vec2 kFigureSize{90.46154f, 56.0f};
    static constexpr glm::vec2 kFigureOffset{9.5f, -7.0f};

    static std::shared_ptr<UIRonin> Create(X::Space& space, X::Entity parent, glm::vec2 scale, glm::vec2 position,
                                           const std::string& prefix, int textureIndex);

    UIRonin(X::Space& space, X::Entity parent, glm::vec2 scale, glm::vec2 position, const std::string& prefix,
            int textureIndex);
    ~UIRonin();
    UIRonin(const UIRonin&) = delete;
    UIRonin& operator=(const UIRonin&) = delete;

    // The sheet's texture.
    void SetTexture(const TextureWrapper& texture);
    void SetVisible(bool visible);

    X::Entity GetRoot() const { return root; }
    X::Entity GetFigure() const { return figure; }

  private:
    X::Space* space;
    X::Entity root;
    X::Entity figure;
};
