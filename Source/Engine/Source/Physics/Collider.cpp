/*
 * Sets up, copies and moves the state shared by the collider shapes. Plain fields pass through one
 * helper used by both copying and moving, while the five events are handed over separately because
 * each is bound to its owning collider.
 */
#include "Engine/Source/Physics/Collider.h"

#include <utility>

uint64_t Collider::DefaultMask(uint64_t layer)
{
    // The masks are sums of layer bits, and Accepts needs both sides to agree. Layer 2 gets 93 = 1
    // + 4 + 8 + 16 + 64 and layer 4 gets 155 = 1 + 2 + 8 + 16 + 128, so they meet; two colliders
    // on layer 2 do not.
    switch (layer)
    {
    case 2:
        return 93;
    case 4:
        return 155;
    case 8:
        return 63;
    case 16:
        return 47;
    case 32:
        return 57;
    case 64:
        return 3;
    case 128:
        return 5;
    default:
        // Layer 1 lands here too, as does a value combining several bits, since the switch
        // compares the whole number.
        return 1;
    }
}

Collider::Collider(uint64_t layer, uint64_t roles, glm::vec2 offset)
    : hitEvent(this), solidHitEvent(this), hitEndedEvent(this), triggerHitEvent(this), triggerHitEndedEvent(this),
      roles(roles), offset(offset), mask(DefaultMask(layer)), layer(layer)
{
}

// The events are copied as owned by this collider, which retargets the
// listeners bound to the source.
Collider::Collider(const Collider& other)
    : hitEvent(this, other.hitEvent), solidHitEvent(this, other.solidHitEvent),
      hitEndedEvent(this, other.hitEndedEvent), triggerHitEvent(this, other.triggerHitEvent),
      triggerHitEndedEvent(this, other.triggerHitEndedEvent), roles(other.roles), offset(other.offset),
      mask(other.mask), layer(other.layer)
{
    // Brings over what the initialisers leave at its default, such as the tag and the trigger
    // flag.
    CopyPlainFields(other);
}

Collider::Collider(Collider&& other) noexcept
    : hitEvent(this), solidHitEvent(this), hitEndedEvent(this), triggerHitEvent(this), triggerHitEndedEvent(this),
      roles(other.roles), offset(other.offset), mask(other.mask), layer(other.layer)
{
    *this = std::move(other);
}

Collider& Collider::operator=(const Collider& other)
{
    if (this == &other)
        return *this;
    CopyPlainFields(other);
    hitEvent = other.hitEvent;
    solidHitEvent = other.solidHitEvent;
    hitEndedEvent = other.hitEndedEvent;
    triggerHitEvent = other.triggerHitEvent;
    triggerHitEndedEvent = other.triggerHitEndedEvent;
    return *this;
}

Collider& Collider::operator=(Collider&& other) noexcept
{
    if (this == &other)
        return *this;
    // Only the events are moved out; the source keeps its plain fields.
    CopyPlainFields(other);
    hitEvent = std::move(other.hitEvent);
    solidHitEvent = std::move(other.solidHitEvent);
    hitEndedEvent = std::move(other.hitEndedEvent);
    triggerHitEvent = std::move(other.triggerHitEvent);
    triggerHitEndedEvent = std::move(other.triggerHitEndedEvent);
    return *this;
}

void Collider::CopyPlainFields(const Collider& other)
{
    enabled = other.enabled;
    // Carried along so that a relocated collider still raises its hit-ended event.
    wasHit = other.wasHit;
    hitThisStep = other.hitThisStep;
    roles = other.roles;
    trackContacts = other.trackContacts;
    tag = other.tag;
    trigger = other.trigger;
    offset = other.offset;
    mask = other.mask;
    layer = other.layer;
}
