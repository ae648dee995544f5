#pragma once
// The named countdown queues of the fighters and their weapons: where each
// runs in the player manager's update, and where the owners cancel their
// entries by id.

#include <string_view>

namespace PlayerQueues
{
inline constexpr std::string_view kStateMachinePreUpdate = "PlayerStateMachine_PreUpdate";
inline constexpr std::string_view kStateMachinePostUpdate = "PlayerStateMachine_PostUpdate";
inline constexpr std::string_view kManagerPostUpdate = "PlayerManager_PostUpdate";
inline constexpr std::string_view kDamagedUpdate = "PlayerDamaged_Update";
inline constexpr std::string_view kSwordPreUpdate = "SwordManager_PreUpdate";
inline constexpr std::string_view kSwordPostUpdate = "SwordManager_PostUpdate";
inline constexpr std::string_view kShurikenPostUpdate = "ShurikenManager_PostUpdate";
} // namespace PlayerQueues
