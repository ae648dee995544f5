/*
 * Looks a tile type id up in the preset registry's name and description maps and derives the
 * cursor's look from a comparison with the spawn-point type. Nothing is cached here, so a choice
 * reflects the registry as it stands at the call.
 */
#include "Game/LevelEditor/TileChoice.h"

#include "Game/Levels/PresetRegistry.h"
#include "Game/Levels/SpawnPointTile.h"

#include <cctype>

namespace LevelEditor
{
namespace
{
std::string Capitals(const std::unordered_map<uint32_t, std::string>& texts, uint32_t type)
{
    const auto found = texts.find(type);
    if (found == texts.end())
        return {};
    std::string text = found->second;
    // toupper is undefined for negative values, so a byte above 127 must pass through unsigned
    // char first.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}
} // namespace

const std::vector<uint32_t>& EditorTileTypes()
{
    // This is the registry's own list by reference, so later registrations show in it.
    return Tiles::PresetRegistry::registrationOrder;
}

TileChoice ChooseTile(uint32_t type)
{
    TileChoice choice;
    choice.type = type;
    choice.name = Capitals(Tiles::PresetRegistry::presetNames, type);
    choice.description = Capitals(Tiles::PresetRegistry::presetDescriptions, type);
    choice.spawnPoint = type == SpawnPointTile().GetTypeId();
    choice.cursorOpacity = choice.spawnPoint ? kSpawnCursorOpacity : 1.0f;
    choice.markerShown = choice.spawnPoint;
    return choice;
}
} // namespace LevelEditor
