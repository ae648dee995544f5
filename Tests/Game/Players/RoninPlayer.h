#pragma once
// A joined player as the player select hands it on: the Ronin robot in one
// palette row (every slot alike), its device present. The two recoloured
// sheets go into the caller's list, which must outlive the player.

#include "Game/Players/PlayerContent.h"
#include "Game/Players/PlayerInfo.h"
#include "Game/Players/RecolouredTexture.h"

#include <cstdint>
#include <vector>

inline PlayerInfo MakeRoninPlayer(int32_t id, int32_t palette, std::vector<RecolouredTexture>& textures)
{
    PlayerInfo info;
    info.id = id;
    info.colourSlots = {palette, palette, palette, palette};
    textures.push_back(
        MakeRecolouredTexture(PlayerContent::kRonin.indexed, PlayerContent::kRonin.colored, info.colourSlots));
    info.fullHealthTexture = textures.back().texture;
    textures.push_back(MakeRecolouredTexture(PlayerContent::kRonin.damagedIndexed,
                                             PlayerContent::kRonin.damagedColored, info.colourSlots));
    info.damagedTexture = textures.back().texture;
    info.present = true;
    return info;
}
