#pragma once
// One joined player as the match knows it: made by the player-select panels,
// kept by the game mode and handed to the arena and the player manager. The
// player is named by the input device it joined with. A respawn builds one
// with empty textures: the manager keeps the first spawn's.

#include <array>
#include <cstdint>
#include <memory>

class TextureWrapper;

struct PlayerInfo
{
    int32_t id = 0;
    // The robot variant 0-2 (Ronin, Shinobi, Oni); creation does not read it.
    int32_t variant = 0;
    // Palette rows of the four colour slots.
    std::array<int32_t, 4> colourSlots{};
    std::shared_ptr<TextureWrapper> fullHealthTexture;
    std::shared_ptr<TextureWrapper> damagedTexture;
    // The player's device is connected.
    bool present = false;
};
