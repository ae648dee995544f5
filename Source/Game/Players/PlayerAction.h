#pragma once
// The eight actions a fighter reads from its device each frame, in the order
// of CPlayer::input. The states read only these booleans; JumpInv and
// CrouchInv take the place of Jump and Crouch while the player's gravity is
// flipped.

#include <array>
#include <cstdint>
#include <string_view>

enum class PlayerAction : uint8_t
{
    Jump = 0,
    MoveLeft,
    MoveRight,
    Crouch,
    Attack,
    ThrowSword,
    JumpInv,
    CrouchInv,
};

inline constexpr size_t kPlayerActionCount = 8;

// The action's stem: the device's context maps "STATE_" + stem + "Held",
// "ACTION_" + stem + "Pressed" and "ACTION_" + stem + "Released".
inline constexpr std::array<std::string_view, kPlayerActionCount> kPlayerActionNames = {
    "Jump", "MoveLeft", "MoveRight", "Crouch", "Attack", "ThrowSword", "JumpInv", "CrouchInv",
};

struct PlayerActionInput
{
    bool held = false;
    bool pressed = false;
    bool released = false;

    friend bool operator==(const PlayerActionInput&, const PlayerActionInput&) = default;
};
