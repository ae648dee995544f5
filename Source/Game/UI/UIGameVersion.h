#pragma once
// The grey line that tells which build is running: "version 1.0.1" on the
// release branch "master", else "build ", the short commit, the branch in
// brackets and a star when the tree had uncommitted changes.

#include "Engine/Source/ECS/Entity.h"
#include "Game/UI/BuildInfo.h"

#include <glm/vec2.hpp>
#include <memory>
#include <string>

namespace X
{
class Space;
}

class UIGameVersion
{
  public:
    static std::shared_ptr<UIGameVersion> Create(X::Space& space, glm::vec2 scale, glm::vec2 position, float layer);

    UIGameVersion(X::Space& space, glm::vec2 scale, glm::vec2 position, float layer);

    static std::string FormatText(const BuildInfo& build);

    X::Entity GetText() const { return text; }

  private:
    X::Entity text;
};
