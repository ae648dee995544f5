/*
 * Fills a registry of tile maps from the level package and draws levels from it for a match.
 * LoadLevels stores the readable levels through AddLevel and then enables the official category;
 * BuildGameModeLists sorts the enabled levels into one list per mode, and PickRandomLevel draws
 * from those lists. The calls must come in that order, since later loading or enabling does not
 * update the lists. They hold pairs of category and name, which are looked up in the stored maps
 * at the draw.
 */
#include "Game/Levels/LevelRegistry.h"

#include "Engine/Source/Assets/AssetRegistry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <stdexcept>

void LevelRegistry::LoadLevels()
{
    std::shared_ptr<AssetRegistry::Package>* stored = AssetRegistry::FindPackage(kPackage);
    // The copied pointer shares ownership, so the package stays alive during the loop even if its
    // registry entry goes.
    const std::shared_ptr<AssetRegistry::Package> package = stored != nullptr ? *stored : nullptr;
    if (!package)
    {
        std::printf("Warning: the level package \"%s\" is not registered; no level is loaded\n", kPackage);
        return;
    }
    for (const auto& [category, subPackage] : package->GetSubPackages())
    {
        if (!subPackage)
            continue;
        for (const auto& [name, asset] : subPackage->GetAssets())
        {
            if (!asset)
                continue;
            try
            {
                LevelFile::Level level;
                LevelFile::ImportAsset(*asset, level);
                // The import leaves a document without a level in it empty;
                // here that is a bad level, not a 0 by 0 map.
                if (level.width == 0 && level.height == 0)
                    throw std::runtime_error("the file has no compound \"level\"");
                AddLevel(category, name, level);
            }
            catch (const std::exception& error)
            {
                // One line per level in the log, whatever the message holds.
                std::string why = error.what();
                std::replace(why.begin(), why.end(), '\n', ' ');
                std::printf("Warning: the level \"%s:%s:%s\" is skipped: %s\n", kPackage, category.c_str(),
                            name.c_str(), why.c_str());
            }
        }
    }
    EnableCategory(kOfficialCategory);
}

bool LevelRegistry::AddLevel(const std::string& category, const std::string& name, const LevelFile::Level& level)
{
    LevelMap& levels = categories[category];
    if (levels.contains(name))
        return false;
    // A tile map whose build throws leaves no entry behind.
    levels.try_emplace(name, level);
    return true;
}

void LevelRegistry::EnableCategory(const std::string& category)
{
    // Marks the levels present now; one added to the category later stays disabled until the next
    // call.
    for (const auto& [name, map] : categories[category])
        enabledLevels[category][name] = true;
}

void LevelRegistry::BuildGameModeLists(int count)
{
    gameModeLevels.assign(static_cast<size_t>(std::max(count, 0)), {});
    for (const auto& [category, levels] : categories)
    {
        for (const auto& [name, map] : levels)
        {
            if (!enabledLevels[category][name] || map.gameModes == 0)
                continue;
            // Bit i stands for mode i: gameModes 5 (binary 101) enters lists 0 and 2. The limit of
            // 32 keeps the shift within a 32-bit mask, so lists from 32 on stay empty.
            for (int i = 0; i < count && i < 32; ++i)
            {
                if ((map.gameModes >> i) & 1u)
                    gameModeLevels[static_cast<size_t>(i)].emplace_back(category, name);
            }
        }
    }
}

Tiles::Tilemap* LevelRegistry::PickRandomLevel(int mode)
{
    return PickRandomLevel(mode, [] { return std::rand(); });
}

Tiles::Tilemap* LevelRegistry::PickRandomLevel(int mode, const RandomDraw& draw)
{
    if (mode < 0 || static_cast<size_t>(mode) >= gameModeLevels.size())
        throw std::out_of_range("LevelRegistry::PickRandomLevel: no level list for game mode " + std::to_string(mode) +
                                " (" + std::to_string(gameModeLevels.size()) + " lists)");
    const auto& list = gameModeLevels[static_cast<size_t>(mode)];
    if (list.empty())
        throw std::out_of_range("LevelRegistry::PickRandomLevel: no level is marked for game mode " +
                                std::to_string(mode));
    uint32_t reduced[4];
    for (uint32_t& value : reduced)
        value = static_cast<uint32_t>(draw()) % 255u;
    const auto& [category, name] =
        list[PickIndex(reduced[0], reduced[1], reduced[2], reduced[3], static_cast<uint32_t>(list.size()))];
    // Points at the stored map, not a copy; adding levels does not move it, as unordered_map keeps
    // its elements in place.
    return &categories.at(category).at(name);
}

uint32_t LevelRegistry::PickIndex(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t count)
{
    // Arguments up to 255 cannot overflow the sum. Draws 1, 2, 0, 0 give 1 + 512 = 513, and with
    // 10 levels index 3. The count must not be 0; PickRandomLevel rejects an empty list first.
    const uint32_t r = a + 256u * b + 65536u * c + 16777216u * d;
    return r % count;
}
