#pragma once
// What a collision listener receives: the space being stepped, the other side's
// entity and collider, and the contact as seen from the receiving collider (its
// own separation direction in `contact.normal`). During the tracked-pair pass
// the collider is the copy stored with the pair. Listeners must not keep it.

#include "Engine/Source/ECS/Entity.h"
#include "Engine/Source/Physics/ContactInfo.h"

namespace X
{
class Space;
}
class Collider;

namespace Physics
{
class CollisionInfo
{
  public:
    CollisionInfo(X::Space* space, X::Entity entity, Collider* collider, const ContactInfo& contact)
        : space(space), entity(entity), collider(collider), contact(contact)
    {
    }

    const ContactInfo& GetContact() const { return contact; }

    X::Space* space;
    X::Entity entity;
    Collider* collider;
    ContactInfo contact;
};
} // namespace Physics
