/*
 * Holds the level under edit and moves it between three forms: a stored record, the cell maps that
 * painting changes, and the registry's test map. Load fills a separate record, checks it, and then
 * replaces the members. Save and SubmitForTest both go through BuildLevel, so a test play sees the
 * same cells that a save would write. Save then picks a local file or a category asset. The
 * allowed game modes are worked out on request by UpdateAllowedGameModes, not on each edit.
 */
#include "Game/Levels/LevelData.h"

#include "Engine/Source/Assets/AssetFolders.h"
#include "Engine/Source/Assets/AssetRegistry.h"
#include "Game/Levels/ColliderTile.h"
#include "Game/Levels/LevelFiles.h"
#include "Game/Levels/LevelNames.h"
#include "Game/Levels/LevelRegistry.h"
#include "Game/Levels/OddballSpawnTile.h"
#include "Game/Levels/PresetRegistry.h"
#include "Game/Levels/SpawnPointTile.h"
#include "Game/Match/CreateGameMode.h"

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

namespace LevelEditor
{
namespace
{
constexpr uint32_t kDeathmatchModes = 0b011;
constexpr uint32_t kAllModes = 0b111;
constexpr uint32_t kSpawnPointsNeeded = 4;

bool InGrid(int32_t value, int32_t size)
{
    // One comparison covers both bounds: a negative value wraps to a huge unsigned one, so -1
    // becomes 4294967295 and fails against a width of 40. This relies on size not being negative.
    return static_cast<uint32_t>(value) < static_cast<uint32_t>(size);
}
} // namespace

glm::vec3 PlacedTile::GetEditorColor() const
{
    if (!Tiles::IsRegistered(type))
        return {1.0f, 0.0f, 0.0f};
    const auto colour = Tiles::PresetRegistry::presetColours.find(type);
    return colour != Tiles::PresetRegistry::presetColours.end() ? colour->second : glm::vec3(1.0f, 0.0f, 0.0f);
}

void Layer::Place(const PlacedTile& tile)
{
    // The index operators create a missing column or row, and an occupied cell is overwritten,
    // which keeps one tile per cell within a layer.
    cells[tile.cell.x][tile.cell.y] = tile;
}

void Layer::Erase(glm::ivec2 cell)
{
    // A lookup with find keeps erasing in an untouched column from creating that column.
    const auto column = cells.find(cell.x);
    if (column != cells.end())
        column->second.erase(cell.y);
}

// The brush is set here because Reset does not touch it; a reset keeps the chosen brush, the tool
// and the test-play flag.
Data::Data(LevelRegistry& registry) : brush(Tiles::EmptyTile().GetTypeId()), m_registry(&registry)
{
    Reset(true);
}

void Data::Reset(bool addLayer)
{
    width = 40;
    height = 23;
    layers.clear();
    if (addLayer)
        layers.emplace_back();
    // Without a layer, index 0 names nothing, so CurrentLayer returns null and painting has no
    // effect until a layer is added.
    currentLayer = 0;
    name.clear();
    category.clear();
    gameModes = 0;
    allowedGameModes = 0;
    tileCounts.clear();
    errorCode.clear();
    errorText.clear();
}

void Data::ResetToDefault()
{
    if (layers.empty())
        return;
    Layer& layer = layers.front();
    const uint32_t collider = ColliderTile().GetTypeId();
    std::vector<int32_t> rows;
    if (height > 0)
        rows.push_back(0);
    // The second floor row needs a height above 2, as otherwise row 1 is the ceiling or lies
    // outside. Height 2 gives rows 0 and 1, height 3 gives 0, 1 and 2, and height 23 gives 0, 1
    // and 22.
    if (height > 2)
        rows.push_back(1);
    if (height > 1)
        rows.push_back(height - 1);
    std::vector<int32_t> columns;
    if (width > 0)
        columns.push_back(0);
    if (width > 1)
        columns.push_back(width - 1);
    // Tiles inside the frame stay as they are. Where walls cross the rows a cell is placed twice
    // with the same type, so a 40 x 23 grid takes 166 placements for 160 cells.
    for (const int32_t r : rows)
        for (int32_t x = 0; x < width; ++x)
            layer.Place({{x, r}, collider});
    for (const int32_t c : columns)
        for (int32_t y = 0; y < height; ++y)
            layer.Place({{c, y}, collider});
}

Layer* Data::CurrentLayer()
{
    // The sign is tested before the cast, which would turn a negative index into a large one. The
    // returned pointer leads into the vector and is good only until layers are added or removed.
    if (currentLayer < 0 || static_cast<size_t>(currentLayer) >= layers.size())
        return nullptr;
    return &layers[static_cast<size_t>(currentLayer)];
}

void Data::PlaceTile(glm::ivec2 cell)
{
    if (Layer* layer = CurrentLayer())
        layer->Place({cell, brush});
}

void Data::EraseTile(glm::ivec2 cell)
{
    if (Layer* layer = CurrentLayer())
        layer->Erase(cell);
}

glm::vec3 Data::GetBrushColor() const
{
    const auto colour = Tiles::PresetRegistry::presetColours.find(brush);
    return colour != Tiles::PresetRegistry::presetColours.end() ? colour->second : glm::vec3(0.0f);
}

void Data::UpdateAllowedGameModes()
{
    // Counts are rebuilt from nothing over all layers, so the result does not depend on earlier
    // edits.
    tileCounts.clear();
    for (const Layer& layer : layers)
        for (const auto& [x, column] : layer.cells)
            for (const auto& [y, tile] : column)
                ++tileCounts[tile.type];
    const auto countOf = [&](uint32_t type)
    {
        const auto found = tileCounts.find(type);
        return found != tileCounts.end() ? found->second : 0u;
    };
    allowedGameModes = 0;
    // Spawn points are required for any mode: four allow 0b011, four plus an oddball spawn allow
    // 0b111, and three allow nothing even with an oddball spawn.
    if (countOf(SpawnPointTile().GetTypeId()) >= kSpawnPointsNeeded)
    {
        allowedGameModes = kDeathmatchModes;
        if (countOf(OddballSpawnTile().GetTypeId()) >= 1)
            allowedGameModes = kAllModes;
    }
    // Modes that lost their tiles are switched off, for example 0b110 with 0b011 allowed leaves
    // 0b010. Adding the tiles back later does not switch them on again.
    gameModes &= allowedGameModes;
}

bool Data::ImportForLoad(const std::string& levelName, const std::string& levelCategory, LevelFile::Level& level)
{
    std::shared_ptr<AssetRegistry::Asset> asset;
    // For a local level the asset stays null, and that is what selects the file path in the second
    // step.
    if (levelCategory != kLocalCategory)
    {
        try
        {
            // A bad name in a category fails here as a lookup error, while a bad local name is
            // caught in the second step and reported as a read error.
            LevelNames::Check("level name", levelName);
            LevelNames::Check("category", levelCategory);
            const std::string assetName = std::string(LevelRegistry::kPackage) + ":" + levelCategory + ":" + levelName;
            // Locking yields an owning pointer, which keeps the asset alive until the import below
            // is done.
            asset = AssetRegistry::GetAsset<AssetRegistry::Asset>(assetName).lock();
            if (!asset)
                throw std::runtime_error("There is no level \"" + assetName + "\"");
        }
        catch (const std::exception& error)
        {
            errorCode = "Alpha Echo";
            errorText = error.what();
            return false;
        }
    }
    try
    {
        if (asset)
            LevelFile::ImportAsset(*asset, level);
        else
        {
            LevelNames::Check("level name", levelName);
            LevelFile::Import((LevelFiles::GetFolder() / (levelName + ".lvl")).string(), level);
        }
    }
    catch (const std::exception& error)
    {
        errorCode = "Bravo Echo";
        errorText = error.what();
        return false;
    }
    return true;
}

bool Data::Load(const std::string& levelName, const std::string& levelCategory)
{
    // The import fills this local record, so the members still hold the old level while the checks
    // run.
    LevelFile::Level level;
    if (!ImportForLoad(levelName, levelCategory, level))
        return false;
    if (level.width > kMaxColumns || level.height > kMaxRows)
    {
        errorCode = "Bravo Echo";
        errorText = "The level \"" + levelName + "\" is " + std::to_string(level.width) + " x " +
                    std::to_string(level.height) + " cells; the editor takes at most " + std::to_string(kMaxColumns) +
                    " x " + std::to_string(kMaxRows);
        return false;
    }
    // The import refuses sizes below 1, so 0 by 0 can only mean a document without a level
    // compound.
    if (level.width == 0 && level.height == 0)
    {
        errorCode = "Sierra";
        return false;
    }
    // The import has checked the game-mode text, so nothing below can fail.
    const uint32_t modes = LevelFile::ParseGameModes(level.gameModes);
    // This must come before the assignments below, since it clears the same members. No layer is
    // added because the layers come from the file. The tile counts and allowed modes stay empty
    // until UpdateAllowedGameModes runs.
    Reset(false);
    name = levelName;
    category = levelCategory;
    width = level.width;
    height = level.height;
    gameModes = modes;
    for (const LevelFile::Layer& stored : level.layers)
    {
        Layer& layer = layers.emplace_back();
        layer.zDepth = stored.zDepth;
        for (const auto& [x, column] : stored.cells)
            for (const auto& [y, type] : column)
                layer.Place({{x, y}, type});
    }
    return true;
}

LevelFile::Level Data::BuildLevel(const std::string& levelName, const std::string& levelCategory) const
{
    LevelFile::Level level;
    level.width = width;
    level.height = height;
    level.name = levelName;
    level.category = levelCategory;
    level.gameModes = LevelFile::FormatGameModes(gameModes);
    for (const Layer& layer : layers)
    {
        // A layer is stored even when no tile remains in it, so the order and number of layers
        // survive.
        LevelFile::Layer& stored = level.layers.emplace_back();
        stored.zDepth = layer.zDepth;
        for (const auto& [x, column] : layer.cells)
        {
            if (!InGrid(x, width))
                continue;
            for (const auto& [y, tile] : column)
            {
                // The stored column is created by the first row that passes, so a column with no
                // cell in the grid leaves no empty entry. In a 40 x 23 grid, (39, 22) is kept
                // while (40, 0) and (0, -1) are dropped.
                if (InGrid(y, height))
                    stored.cells[x][y] = tile.type;
            }
        }
    }
    return level;
}

bool Data::Save(const std::string& levelName, const std::string& levelCategory)
{
    // Both names are checked before a folder or file is touched. Failures leave as exceptions, so
    // a return is always true.
    LevelNames::Check("level name", levelName);
    LevelNames::Check("category", levelCategory);
    const LevelFile::Level level = BuildLevel(levelName, levelCategory);
    if (levelCategory == kLocalCategory)
    {
        LevelFiles::EnsureFolder();
        LevelFile::Export((LevelFiles::GetFolder() / (levelName + ".lvl")).string(), level);
    }
    else
        SaveToCategory(levelName, levelCategory, level);
    return true;
}

void Data::SaveToCategory(const std::string& levelName, const std::string& levelCategory, const LevelFile::Level& level)
{
    // The result points to a shared pointer, so a missing entry and an empty one are both tested.
    std::shared_ptr<AssetRegistry::Package>* levels = AssetRegistry::FindPackage(LevelRegistry::kPackage);
    if (levels == nullptr || !*levels)
        throw std::runtime_error(std::string("The level package \"") + LevelRegistry::kPackage +
                                 "\" is not registered; the level cannot be saved into \"" + levelCategory + "\"");
    // The category's package is linked under the level package before the lookup below, which uses
    // at and would throw if the link were absent.
    std::shared_ptr<AssetRegistry::Package>* root =
        AssetRegistry::FindOrCreateEntry(kCategoryPackagePrefix + levelCategory);
    (*levels)->AddSubPackage(*root, levelCategory);
    LevelFiles::CreateFolders(AssetRegistry::GetAssetsPath() / ("Game/Levels/" + levelCategory));

    // The package the name resolves to: the one linked under the category,
    // which is the new root unless an older link of that name stays in place.
    const std::shared_ptr<AssetRegistry::Package> target = (*levels)->GetSubPackages().at(levelCategory);
    auto asset =
        std::make_shared<AssetRegistry::Asset>("Assets/Game/Levels/" + levelCategory + "/" + levelName + ".lvl?");
    // The file is written before the asset is listed, so a failed export throws without adding an
    // entry for it.
    LevelFile::ExportAsset(*asset, level);
    target->AddAsset(asset, levelName);
    // The registry is saved last; by now the level file is on disk, and a failure here concerns
    // only its listing.
    if (!AssetRegistry::Save())
        throw std::runtime_error("The level was saved, but \"AssetRegistry.ini\" could not be written; it is not "
                                 "listed for the next run");
}

void Data::SubmitForTest()
{
    // An unnamed level can be tested too; the placeholder texts go into the record and leave the
    // members empty.
    const LevelFile::Level level =
        BuildLevel(name.empty() ? "TestName" : name, category.empty() ? "TestCategory" : category);
    m_registry->testMap.Build(level);
}

void Data::StartTestPlay(int mode)
{
    // Both flags are set before the mode is created, so code that reads them during creation
    // already sees a test play.
    testPlay = true;
    m_registry->testing = true;
    CreateGameMode(mode);
}

void Data::EndTestPlay()
{
    testPlay = false;
    m_registry->testing = false;
}
} // namespace LevelEditor
