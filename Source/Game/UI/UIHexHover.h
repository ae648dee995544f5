#pragma once
// A hexagonal highlight that a scene places over a hexagonal button and tints:
// a base hex with a smaller colour hex on top.

#include "Engine/Source/ECS/Entity.h"

#include <glm/vec4.hpp>
#include <memory>

namespace X
{
class Space;
}

class UIHexHover
{
  public:
    static constexpr const char* kPackage = "UI:Textures:HexHover";

    static std::shared_ptr<UIHexHover> Create(X::Space& space, X::Entity parent, float layer);

    UIHexHover(X::Space& space, X::Entity parent, float layer);

    // The highlight takes the entity's local position; both should share a
    // parent frame.
    void PlaceOn(X::Entity entity);
    void SetColour(glm::vec4 colour);
    void SetVisible(bool visible);

    X::Entity GetRoot() const { return root; }
    X::Entity GetBase() const { return base; }
    X::Entity GetColourHex() const { return colourHex; }

  private:
    X::Space* space;
    X::Entity root;
    X::Entity base;
    X::Entity colourHex;
};
