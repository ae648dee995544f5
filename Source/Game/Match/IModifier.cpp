/*
 * Gives modifiers their access to the arena and turns a rule index into the matching modifier
 * object. The arena is looked up through the mode on each call and never stored, so a modifier
 * that lives across rounds does not hold on to an old one.
 */
#include "Game/Match/IModifier.h"

#include "Game/Match/ArenaScene.h"
#include "Game/Match/CrushersModifier.h"
#include "Game/Match/DeathmatchNeoGameMode.h"
#include "Game/Match/FallingDebrisModifier.h"
#include "Game/Match/FloodModifier.h"
#include "Game/Match/LastResortModifier.h"
#include "Game/Match/NeoRules.h"
#include "Game/Match/PlayerRuleModifiers.h"

ArenaScene* IModifier::GetArenaScene() const
{
    return gameMode != nullptr ? gameMode->GetArenaScene() : nullptr;
}

ArenaScene* IModifier::GetRunningArena() const
{
    ArenaScene* arena = GetArenaScene();
    // The tests run left to right, so a null arena is never asked about its round.
    return arena != nullptr && arena->IsRoundRunning() && !IsTopSceneOfType() ? arena : nullptr;
}

// Creating an object can already have effects, as FallingDebrisModifier subscribes in its
// constructor, while FloodModifier does nothing until Apply. Both also pass their own index to the
// base class, so a case label here and the constant in the constructor must agree.
std::unique_ptr<IModifier> MakeModifier(int index, DeathmatchNeoGameMode* gameMode)
{
    switch (index)
    {
    case NeoRules::kOverclock:
        return std::make_unique<SpeedUpModifier>(gameMode);
    case NeoRules::kBoomerang:
        return std::make_unique<BoomerangModifier>(gameMode);
    case NeoRules::kCrushers:
        return std::make_unique<CrushersModifier>(gameMode);
    case NeoRules::kFlood:
        return std::make_unique<FloodModifier>(gameMode);
    case NeoRules::kFallingDebris:
        return std::make_unique<FallingDebrisModifier>(gameMode);
    case NeoRules::kLastResort:
        return std::make_unique<LastResortModifier>(gameMode);
    case NeoRules::kGravityShift:
        return std::make_unique<GravityShiftModifier>(gameMode);
    case NeoRules::kGravityJump:
        return std::make_unique<GravityJumpModifier>(gameMode);
    case NeoRules::kSwap:
        return std::make_unique<SwapModifier>(gameMode);
    case NeoRules::kMomentum:
        return std::make_unique<MomentumModifier>(gameMode);
    case NeoRules::kCannibalize:
        return std::make_unique<CannibalizeModifier>(gameMode);
    default:
        // Callers have to expect null for an unknown index.
        return nullptr;
    }
}
