#pragma once
// The sprite animation of one animated entity of a player: its body (sheet
// "Textures:FullHealth", or "Textures:Damaged" once badly hurt) or its
// "Held Sword Overlay" (sheet "Textures:Weapons:HeldSwordOverlay"). Fifteen
// clips cut from one 20 x 4 sheet are registered in the animation library
// under their names and the sheet's texture; the state events put the
// matching clip into the entity's CAnimation unless a clip of higher priority
// plays. Attack clips (priority 2 and 3) so run to their end; a movement clip
// asked for meanwhile is remembered in `lastRequested`, which the one-shot
// attack clips continue with.
//
// The state events are global: each controller answers only to the player
// that owns its entity. The clips' end callbacks point back at their
// controller, so a controller stays where it was built (the manager keeps
// them in node-based tables) and lives at least as long as its entity.

#include "Engine/Source/Core/CAnimation.h"
#include "Engine/Source/Core/Event.h"
#include "Engine/Source/ECS/EntityRef.h"

#include <array>
#include <string>
#include <string_view>

class PlayerAnimationController
{
  public:
    enum Clip : size_t
    {
        Idle,
        Run,
        JumpUp,
        JumpMiddle,
        JumpDown,
        CrouchDown,
        ThrowShuriken,
        ThrowSword,
        SwordSlash,
        SlashReverse,
        AttackDownStart,
        AttackDownOnGoing,
        AttackDownStuck,
        AttackDownStuckFast,
        JetpackActive,
        kClipCount
    };
    static constexpr std::array<std::string_view, kClipCount> kClipNames = {"Idle",
                                                                            "Run",
                                                                            "JumpUp",
                                                                            "JumpMiddle",
                                                                            "JumpDown",
                                                                            "CrouchDown",
                                                                            "ThrowShuriken",
                                                                            "ThrowSword",
                                                                            "SwordSlash",
                                                                            "SlashReverse",
                                                                            "AttackDownStart",
                                                                            "AttackDownOnGoing",
                                                                            "AttackDownStuck",
                                                                            "AttackDownStuckFast",
                                                                            "JetpackActive"};
    static constexpr int32_t kColumns = 20;
    static constexpr int32_t kRows = 4;
    static constexpr size_t kHandlerCount = 14;

    PlayerAnimationController(const X::EntityRef& entity, std::string sheetName);
    ~PlayerAnimationController();
    PlayerAnimationController(const PlayerAnimationController&) = delete;
    PlayerAnimationController& operator=(const PlayerAnimationController&) = delete;

    // The library's clip of that name for this controller's sheet of the
    // player's textures (std::out_of_range when the player lacks the sheet).
    CAnimation PlayClip(const X::EntityRef& player, std::string_view name) const;

    void SetupClips();
    // Gives every preset the sheet named `sheetName` of the owning player.
    void LoadSheet();
    void ClipNames();
    void BuildHandlers();

    // The player entity whose CPlayer owns `entity`: itself or its nearest
    // ancestor with one; the null entity when none has.
    X::Entity FindOwner() const;

    std::array<CAnimation, kClipCount> clips;
    CAnimation lastRequested;
    std::string sheetName;
    X::EntityRef entity;
    bool initialised = false;
    std::array<Delegate::EventHandle, kHandlerCount> tokens{};

  private:
    void AttachContinuations();
    // The play rule: the clip replaces the shown one unless that one has a
    // higher priority (always, when forced), and is remembered either way.
    void Play(const X::EntityRef& player, Clip clip, bool force);
    template <Clip C, bool Force> static void OnEvent(PlayerAnimationController* self, X::EntityRef player);
    static void OnApex(PlayerAnimationController* self, X::EntityRef player);
};
