/*
 * Cuts fifteen clips from a preset table and switches one entity between them as state events
 * arrive. Construction runs in a fixed order: frames and timings, the owner's sheet, the end
 * callbacks, then registration in the library and last the subscriptions, so no event can reach a
 * half-built controller. An event goes through OnEvent to Play, which drops it unless it concerns
 * the owner of this entity, fetches the clip from the library and weighs its priority against the
 * shown one. `lastRequested` is shared by Play, OnApex and the end callbacks.
 */
#include "Game/Players/PlayerAnimationController.h"

#include "Engine/Source/Assets/TextureWrapper.h"
#include "Engine/Source/Core/AnimationLibrary.h"
#include "Engine/Source/ECS/CHierarchy.h"
#include "Game/Players/CPlayer.h"
#include "Game/Players/PlayerStateEvents.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace
{
// Offsets of the drawn cell from the entity, in world units over the 65-unit
// player: the sheet's robot stands off the cell's centre.
constexpr glm::vec2 kOffset{9.5f / 65.0f, -7.0f / 65.0f};
// Differs from kOffset by 1 unit in x and -0.5 in y, for the two stuck clips.
constexpr glm::vec2 kStuckOffset{10.5f / 65.0f, -7.5f / 65.0f};

// One clip's cells and timing, as SetupClips copies them into a CAnimation. `first` counts cells
// through the whole sheet.
struct Preset
{
    int32_t first;
    int32_t frames;
    // With more than one value there must be at least `frames` of them, because SetupClips then
    // reads one per frame.
    std::initializer_list<int32_t> durations; // one value: every frame
    bool loop;
    int32_t priority;
    glm::vec2 offset;
};

using C = PlayerAnimationController;
// Indexed by Clip, so the rows must keep the order of the enum, which is not the order of the
// cells. The two stuck clips share cells 55 to 62 and differ in speed only: 8 x 23 = 184 ms
// against 8 x 13 = 104 ms.
const std::array<Preset, C::kClipCount> kPresets = {{
    {0, 16, {35}, true, 0, kOffset},                 // Idle
    {16, 8, {35}, true, 0, kOffset},                 // Run
    {24, 2, {35}, false, 0, kOffset},                // JumpUp
    {26, 1, {35}, false, 0, kOffset},                // JumpMiddle
    {27, 2, {35}, false, 0, kOffset},                // JumpDown
    {71, 3, {30}, false, 0, kOffset},                // CrouchDown
    {63, 3, {50, 30, 40}, false, 2, kOffset},        // ThrowShuriken
    {66, 5, {20, 20, 20, 20, 0}, false, 2, kOffset}, // ThrowSword
    {35, 6, {30}, false, 3, kOffset},                // SwordSlash
    {41, 1, {30}, true, 3, kOffset},                 // SlashReverse
    {47, 4, {80}, false, 0, kOffset},                // AttackDownStart
    {51, 4, {45}, true, 2, kOffset},                 // AttackDownOnGoing
    {55, 8, {23}, false, 2, kStuckOffset},           // AttackDownStuck
    {55, 8, {13}, false, 2, kStuckOffset},           // AttackDownStuckFast
    {29, 6, {42}, true, 0, kOffset},                 // JetpackActive
}};

// The library's registration order.
constexpr std::array<C::Clip, C::kClipCount> kRegistrationOrder = {C::Idle,
                                                                   C::Run,
                                                                   C::JumpUp,
                                                                   C::JumpMiddle,
                                                                   C::JumpDown,
                                                                   C::CrouchDown,
                                                                   C::SwordSlash,
                                                                   C::SlashReverse,
                                                                   C::AttackDownStart,
                                                                   C::AttackDownOnGoing,
                                                                   C::AttackDownStuck,
                                                                   C::AttackDownStuckFast,
                                                                   C::ThrowShuriken,
                                                                   C::ThrowSword,
                                                                   C::JetpackActive};

// The null test comes first, as the space is what answers whether the entity is still valid.
bool IsAlive(const X::EntityRef& ref)
{
    return ref.space != nullptr && ref.space->IsValid(ref.entity);
}
} // namespace

// The entity must already sit under a player that has the sheet. If the sheet is missing,
// LoadSheet throws before anything is subscribed, so no event is left holding the address of a
// failed controller. Starting `lastRequested` at Idle gives the end callbacks a complete clip from
// the beginning.
PlayerAnimationController::PlayerAnimationController(const X::EntityRef& entity, std::string sheetName)
    : sheetName(std::move(sheetName)), entity(entity)
{
    if (!initialised)
    {
        SetupClips();
        LoadSheet();
        AttachContinuations();
        ClipNames();
        initialised = true;
    }
    BuildHandlers();
    lastRequested = clips[Idle];
}

PlayerAnimationController::~PlayerAnimationController()
{
    if (!initialised)
        return;
    // Must list the events in the order BuildHandlers fills `tokens`, because each token is handed
    // back to the event at the same index.
    PlayerStateEvent* events[kHandlerCount] = {&IdleEnteredEvent,
                                               &RunEnteredEvent,
                                               &CrouchEnteredEvent,
                                               &AirEnteredEvent,
                                               &JumpedEvent,
                                               &JumpApexEvent,
                                               &JetpackStartedEvent,
                                               &JetpackStoppedEvent,
                                               &AttackDownEnteredEvent,
                                               &DownAttackImpactEvent,
                                               &AttackDownExitedEvent,
                                               &AttackSlashEnteredEvent,
                                               &AttackShurikenEnteredEvent,
                                               &ThrowSwordEnteredEvent};
    for (size_t i = 0; i < kHandlerCount; ++i)
        events[i]->Unsubscribe(tokens[i]);
}

void PlayerAnimationController::SetupClips()
{
    for (size_t i = 0; i < kClipCount; ++i)
    {
        const Preset& preset = kPresets[i];
        CAnimation& clip = clips[i];
        clip.startFrame = preset.first;
        clip.frameCount = preset.frames;
        // Clears the slots past the clip's last frame. Below, a single value is spread over the
        // clip, so Idle gets 35 ms sixteen times, while ThrowShuriken takes 50, 30 and 40 ms in
        // turn.
        clip.frameDurationsMs.fill(0);
        const int32_t* durations = preset.durations.begin();
        for (int32_t frame = 0; frame < preset.frames; ++frame)
            clip.frameDurationsMs[static_cast<size_t>(frame)] =
                preset.durations.size() == 1 ? durations[0] : durations[frame];
        clip.loop = preset.loop;
        clip.priority = preset.priority;
        clip.spriteOffset = preset.offset;
    }
}

X::Entity PlayerAnimationController::FindOwner() const
{
    X::Space& space = *entity.space;
    X::Entity current = entity.entity;
    // A body is its own owner and returns in the first pass; an overlay climbs to its player. The
    // walk ends at an invalid parent or at an entity without a hierarchy.
    while (space.IsValid(current))
    {
        if (space.HasComponent<CPlayer>(current))
            return current;
        if (!space.HasComponent<CHierarchy>(current))
            break;
        current = space.GetComponent<CHierarchy>(current).GetParent();
    }
    return X::NullEntity;
}

void PlayerAnimationController::LoadSheet()
{
    const CPlayer& player = entity.space->GetComponent<CPlayer>(FindOwner());
    const TextureWrapper& sheet = *player.textures.at(sheetName);
    for (CAnimation& clip : clips)
        clip.SetSpriteSheet(sheet, kColumns, kRows);
}

void PlayerAnimationController::AttachContinuations()
{
    // The callback reads `clips` through the controller when the clip ends, and it replaces the
    // shown clip without looking at priorities. AttackDownStart thus turns into the looping
    // AttackDownOnGoing after 4 x 80 = 320 ms.
    const auto continueWith = [this](Clip next) { return [this, next](CAnimation& shown) { shown = clips[next]; }; };
    clips[JumpMiddle].onFinished = continueWith(JumpDown);
    clips[AttackDownStart].onFinished = continueWith(AttackDownOnGoing);
    // If the player starts to run during a slash, Run (priority 0) cannot replace SwordSlash
    // (priority 3) but is stored in `lastRequested`, and this callback shows it when the slash
    // ends.
    const auto back = [this](CAnimation& shown) { shown = lastRequested; };
    clips[SwordSlash].onFinished = back;
    clips[ThrowShuriken].onFinished = back;
    clips[ThrowSword].onFinished = back;
}

void PlayerAnimationController::ClipNames()
{
    for (const Clip clip : kRegistrationOrder)
        AnimationLibrary::Add(std::string(kClipNames[clip]), clips[clip]);
}

CAnimation PlayerAnimationController::PlayClip(const X::EntityRef& player, std::string_view name) const
{
    const CPlayer& owner = player.GetComponent<CPlayer>();
    // The texture slot is part of the key, so clips of the same name cut from different sheets
    // stay apart.
    return AnimationLibrary::Get({std::string(name), owner.textures.at(sheetName)->GetSlot()});
}

void PlayerAnimationController::Play(const X::EntityRef& player, Clip clip, bool force)
{
    if (!IsAlive(entity) || FindOwner() != player.entity)
        return;
    const CAnimation chosen = PlayClip(player, kClipNames[clip]);
    CAnimation& shown = entity.space->GetComponent<CAnimation>(entity.entity);
    // Equal priorities replace each other, so Run takes over from Idle and a second slash restarts
    // the first.
    if (force || chosen.priority >= shown.priority)
        shown = chosen;
    lastRequested = chosen;
}

// Clip and force are template arguments, so each pairing is a plain function that needs no data
// beyond the controller pointer.
template <PlayerAnimationController::Clip C, bool Force>
void PlayerAnimationController::OnEvent(PlayerAnimationController* self, X::EntityRef player)
{
    self->Play(player, C, Force);
}

// Answers only when the controller's entity is the player itself, so a controller on a child
// entity ignores the apex. With the jetpack active JumpMiddle is not shown, yet it is still
// remembered.
void PlayerAnimationController::OnApex(PlayerAnimationController* self, X::EntityRef player)
{
    if (!IsAlive(self->entity) || player.entity != self->entity.entity || player.space != self->entity.space)
        return;
    CAnimation& shown = player.GetComponent<CAnimation>();
    if (self->clips[JumpMiddle].priority >= shown.priority && !player.GetComponent<CPlayer>().jetpackActive)
        shown = self->clips[JumpMiddle];
    self->lastRequested = self->clips[JumpMiddle];
}

void PlayerAnimationController::BuildHandlers()
{
    size_t i = 0;
    tokens[i++] = IdleEnteredEvent.Subscribe(this, &OnEvent<Idle, false>, 0);
    tokens[i++] = RunEnteredEvent.Subscribe(this, &OnEvent<Run, false>, 0);
    tokens[i++] = CrouchEnteredEvent.Subscribe(this, &OnEvent<CrouchDown, false>, 0);
    tokens[i++] = AirEnteredEvent.Subscribe(this, &OnEvent<JumpDown, false>, 0);
    tokens[i++] = JumpedEvent.Subscribe(this, &OnEvent<JumpUp, false>, 0);
    tokens[i++] = JumpApexEvent.Subscribe(this, &OnApex, 0);
    tokens[i++] = JetpackStartedEvent.Subscribe(this, &OnEvent<JetpackActive, false>, 0);
    tokens[i++] = JetpackStoppedEvent.Subscribe(this, &OnEvent<JumpDown, false>, 0);
    tokens[i++] = AttackDownEnteredEvent.Subscribe(this, &OnEvent<AttackDownStart, false>, 0);
    // AttackDownStuck can replace AttackDownOnGoing because both have priority 2.
    tokens[i++] = DownAttackImpactEvent.Subscribe(this, &OnEvent<AttackDownStuck, false>, 0);
    // Forced, since Idle has priority 0 and could not otherwise replace a dive clip of priority 2.
    tokens[i++] = AttackDownExitedEvent.Subscribe(this, &OnEvent<Idle, true>, 0);
    tokens[i++] = AttackSlashEnteredEvent.Subscribe(this, &OnEvent<SwordSlash, false>, 0);
    tokens[i++] = AttackShurikenEnteredEvent.Subscribe(this, &OnEvent<ThrowShuriken, false>, 0);
    tokens[i++] = ThrowSwordEnteredEvent.Subscribe(this, &OnEvent<ThrowSword, false>, 0);
}
