#pragma once
// A match modifier: a rule the Neo deathmatch draws between rounds and keeps
// until the mode is deleted. The mode calls Apply on every new arena (the
// per-round state - player manager, players, swords - lives in the arena, so
// the set-up runs again each round) and Update every frame, whatever scene is
// on top; a periodic modifier therefore checks for itself that it may run.
// Modifiers that listen to an event subscribe in their constructor and
// unsubscribe in their destructor.

#include <cstdint>
#include <memory>

class ArenaScene;
class DeathmatchNeoGameMode;

class IModifier
{
  public:
    IModifier(int32_t index, DeathmatchNeoGameMode* gameMode) : gameMode(gameMode), index(index) {}
    virtual ~IModifier() = default;
    IModifier(const IModifier&) = delete;
    IModifier& operator=(const IModifier&) = delete;

    virtual void Apply(ArenaScene* /*arena*/) {}
    virtual void Update(float /*dt*/) {}

    // The mode's arena: the bottom scene when it is one, so also under a pause.
    ArenaScene* GetArenaScene() const;
    // The arena when its round runs and no pause is on top, else null: the
    // only time the periodic modifiers and the hazards count.
    ArenaScene* GetRunningArena() const;

    DeathmatchNeoGameMode* gameMode;
    int32_t index;
};

// The modifier object of an index of the mode's table (0 to 10); null for
// any other index.
std::unique_ptr<IModifier> MakeModifier(int index, DeathmatchNeoGameMode* gameMode);
