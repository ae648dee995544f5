#pragma once
// The part every collider shape shares: the five collision events, the flags,
// the hit roles, the tag, the offset and the layer and mask.
//
// Events fire on the hitter (roles bit 4) of a pair whose other side is
// hittable (roles bit 2); a collider that is only hittable hears nothing.
// Same-shape pairs are visited twice per step, once in each order, so a handler
// may be called twice in one step for the same contact: handlers must be
// idempotent.
//
// The events are owned by the collider. A copy (into a collider collection or a
// tracked pair) copies the listeners, and a listener whose context was the
// source collider is handed the copy as context; the same holds when the store
// relocates a collider between archetype rows, so self-bound listeners follow
// the collider wherever it lives.

#include "Engine/Source/Core/Event.h"
#include "Engine/Source/Physics/CollisionInfo.h"

#include <cstdint>
#include <glm/vec2.hpp>

class Collider
{
  public:
    using HitEvent = Delegate::Event<const Physics::CollisionInfo&>;
    using EndedEvent = Delegate::Event<void>;

    static constexpr uint64_t kHittable = 2;
    static constexpr uint64_t kHitter = 4;

    // The mask a collider on `layer` accepts unless told otherwise.
    static uint64_t DefaultMask(uint64_t layer);

    Collider(uint64_t layer, uint64_t roles, glm::vec2 offset);
    Collider(const Collider& other);
    Collider(Collider&& other) noexcept;
    Collider& operator=(const Collider& other);
    Collider& operator=(Collider&& other) noexcept;
    ~Collider() = default;

    bool IsEnabled() const { return enabled; }
    void SetEnabled(bool value) { enabled = value; }
    bool IsTrigger() const { return trigger; }
    void SetTrigger(bool value) { trigger = value; }
    uint64_t GetTag() const { return tag; }
    void SetTag(uint64_t value) { tag = value; }
    uint64_t GetHitRoles() const { return roles; }
    bool GetTrackContacts() const { return trackContacts; }
    void SetTrackContacts(bool value) { trackContacts = value; }
    glm::vec2& GetOffset() { return offset; }
    const glm::vec2& GetOffset() const { return offset; }
    void SetOffset(glm::vec2 value) { offset = value; }
    uint64_t GetMask() const { return mask; }
    void AddToMask(uint64_t bits) { mask |= bits; }
    uint64_t GetLayer() const { return layer; }

    HitEvent& GetHitEvent() { return hitEvent; }
    HitEvent& GetSolidHitEvent() { return solidHitEvent; }
    EndedEvent& GetHitEndedEvent() { return hitEndedEvent; }
    HitEvent& GetTriggerHitEvent() { return triggerHitEvent; }
    EndedEvent& GetTriggerHitEndedEvent() { return triggerHitEndedEvent; }

    // A meets B when each one's layer is in the other's mask.
    bool Accepts(const Collider& other) const { return (layer & other.mask) != 0 && (mask & other.layer) != 0; }

    HitEvent hitEvent;
    HitEvent solidHitEvent;
    EndedEvent hitEndedEvent;
    HitEvent triggerHitEvent;
    EndedEvent triggerHitEndedEvent;
    bool enabled = true;
    bool wasHit = false;
    bool hitThisStep = false;
    uint64_t roles;
    bool trackContacts = false;
    uint64_t tag = 1;
    bool trigger = false;
    glm::vec2 offset;
    uint64_t mask;
    uint64_t layer;

  private:
    void CopyPlainFields(const Collider& other);
};
