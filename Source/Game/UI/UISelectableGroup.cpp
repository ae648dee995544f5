/*
 * Keeps the members in two forms: a vector for their order and a map from entity to position for
 * quick lookup. Add fills both, and they must stay in step for IndexOf to agree with the order
 * ForEach uses.
 */
#include "Game/UI/UISelectableGroup.h"

#include "Engine/Source/ECS/Space.h"
#include "Game/UI/CUISelectable.h"

UISelectableGroup::UISelectableGroup(X::Space& owner) : space(&owner) {}

UISelectableGroup::UISelectableGroup(UISelectableGroup&& other) noexcept
    : members(std::move(other.members)), space(other.space), indices(std::move(other.indices))
{
    // A moved-from container may hold anything valid, so both are cleared to make the source
    // surely empty.
    other.members.clear();
    other.indices.clear();
}

void UISelectableGroup::Add(X::Entity entity)
{
    members.push_back(entity);
    // Adding an entity again lists it twice, and the map keeps the later position: after A, B, A,
    // IndexOf(A) gives 2.
    indices[entity] = static_cast<int>(members.size() - 1);
}

void UISelectableGroup::ForEach(MemberFunction function) const
{
    if (!function)
        return;
    for (size_t i = 0; i < members.size(); ++i)
        function(*space, members[i], static_cast<int>(i));
}

void UISelectableGroup::LinkNeighbours(bool horizontal, bool noWrap)
{
    if (members.empty())
        return;
    auto link = [this, horizontal](X::Entity first, X::Entity second)
    {
        CUISelectable& before = space->GetComponent<CUISelectable>(first);
        CUISelectable& after = space->GetComponent<CUISelectable>(second);
        (horizontal ? before.right : before.down) = second;
        (horizontal ? after.left : after.up) = first;
    };
    // Every member needs a CUISelectable by now. A lone member is linked to itself here; with
    // noWrap the outer links of the first and last member keep their earlier values.
    if (!noWrap)
        link(members.back(), members.front());
    for (size_t i = 0; i + 1 < members.size(); ++i)
        link(members[i], members[i + 1]);
}

int UISelectableGroup::IndexOf(X::Entity entity) const
{
    auto found = indices.find(entity);
    return found == indices.end() ? -1 : found->second;
}
