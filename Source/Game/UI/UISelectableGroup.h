#pragma once
// An ordered list of UI entities - the buttons of one menu or panel - over
// which a scene runs one step per member, and whose members it links into a
// navigation chain for the focus model. The group owns only its two lists;
// the entities belong to the space.

#include "Engine/Source/ECS/Entity.h"

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace X
{
class Space;
}

class UISelectableGroup
{
  public:
    using MemberFunction = std::function<void(X::Space&, X::Entity, int)>;

    explicit UISelectableGroup(X::Space& space);
    // The source is left empty and usable.
    UISelectableGroup(UISelectableGroup&& other) noexcept;
    UISelectableGroup(const UISelectableGroup&) = delete;
    UISelectableGroup& operator=(const UISelectableGroup&) = delete;

    void Add(X::Entity entity);
    // Calls the function with the space, each member and its position, in
    // order. An empty function does nothing.
    void ForEach(MemberFunction function) const;
    // Links each member's CUISelectable to its successor: down and up, or right
    // and left when horizontal; unless noWrap, the last also to the first. The
    // other axis keeps its links. An empty group does nothing.
    void LinkNeighbours(bool horizontal, bool noWrap);

    const std::vector<X::Entity>& GetMembers() const { return members; }
    // The member's position, or -1 when the entity is not a member.
    int IndexOf(X::Entity entity) const;

  private:
    struct EntityHash
    {
        size_t operator()(X::Entity entity) const
        {
            return std::hash<uint64_t>{}(uint64_t{entity.generation} << 32 | entity.index);
        }
    };

    std::vector<X::Entity> members;
    X::Space* space;
    std::unordered_map<X::Entity, int, EntityHash> indices;
};
