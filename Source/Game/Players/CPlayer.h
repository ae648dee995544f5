#pragma once
// The player record: everything input, the state machine, the weapons, the
// effects and the game modes read and write about one fighter.
//
// The store relocates a CPlayer by copying it: the copy gets its own texture
// map holding the same shared textures, so destroying either leaves the other
// intact. Countdown ids are those of the named queues (0 = none); the owner
// cancels them by id when the player is hit, killed or torn down, so every id
// starts at 0, the three shuriken-throw ids included.

#include "Engine/Source/ECS/Entity.h"
#include "Engine/Source/ECS/EntityRef.h"
#include "Game/Players/PlayerAction.h"

#include <array>
#include <cstdint>
#include <glm/vec2.hpp>
#include <map>
#include <memory>
#include <string>

class TextureWrapper;
namespace AssetRegistry
{
class Package;
}

struct CPlayer
{
    using Palette = std::array<int32_t, 4>;
    using TextureMap = std::map<std::string, std::shared_ptr<TextureWrapper>>;

    // Loads the held-sword overlay texture of the player's asset package;
    // throws std::runtime_error naming the package or the asset when the
    // asset folder lacks it.
    CPlayer(int32_t playerId, const Palette& palette, X::Space& space, X::Entity entity);

    const PlayerActionInput& Input(PlayerAction action) const { return input[static_cast<size_t>(action)]; }
    PlayerActionInput& Input(PlayerAction action) { return input[static_cast<size_t>(action)]; }

    int32_t playerId = 0;
    // Entry 0: the row of the player colour table; entry 3: the accent-light
    // group; all four: the recolouring palettes of the player's sprites.
    Palette palette{};
    X::EntityRef self;
    std::array<PlayerActionInput, kPlayerActionCount> input{};
    std::shared_ptr<AssetRegistry::Package> assetPackage;
    TextureMap textures;
    float jetpackFuel = 90.0f;
    glm::vec2 lastVelocity{0.0f};
    bool hasSword = true;
    bool isAttacking = false;
    bool isDamaged = false;
    bool showDamaged = false;
    bool canAttack = true;
    bool jetpackArmed = false;
    bool jetpackActive = false;
    bool diving = false;
    bool isDead = false;
    bool momentum = false;
    bool gravityFlipped = false;
    bool afterimages = false;
    bool diveKilled = false;
    int32_t facing = 1;
    int32_t team = 0;
    float speedFactor = 1.0f;
    glm::vec2 crushDirection{0.0f};
    X::Entity crushSource = X::NullEntity;
    uint64_t slashTimerId = 0;
    uint64_t attackCooldownTimerId = 0;
    uint64_t protectionTimerId = 0;
    std::array<uint64_t, 3> throwTimerIds{};
};
