/*
 * Turns a stored level into layer objects, one per stored layer and tile type, and passes space
 * and update calls on to them. Build also keeps the stored layers, and GetTile answers from those
 * rather than from the layer objects.
 */
#include "Game/Levels/Tilemap.h"

#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/Levels/PresetRegistry.h"

#include <cmath>
#include <limits>

namespace Tiles
{
namespace
{
// Truncates toward zero, saturating at the int32 range (NaN gives 0).
int32_t TruncateToCell(float value)
{
    // Checked first because fmin and fmax drop a NaN operand, which would turn it into kLimit
    // instead of 0.
    if (std::isnan(value))
        return 0;
    constexpr float kLimit = 2147483520.0f; // the largest float below 2^31
    return static_cast<int32_t>(std::fmax(-kLimit, std::fmin(kLimit, value)));
}
} // namespace

Tilemap::Tilemap(const LevelFile::Level& level)
{
    Build(level);
}

Tilemap::~Tilemap()
{
    Clear();
}

void Tilemap::Build(const LevelFile::Level& level)
{
    // Parsed before Clear because bad text throws, and the old content must survive that.
    const uint32_t modes = LevelFile::ParseGameModes(level.gameModes);
    Clear();
    name = level.name;
    category = level.category;
    gameModes = modes;
    layers = level.layers;
    gridSize = {level.width, level.height};

    // Walking the stored layers in order keeps each class's list in layer order, as GetLayerTiles
    // promises.
    for (size_t k = 0; k < layers.size(); ++k)
    {
        const LevelFile::Layer& layer = layers[k];
        std::unordered_map<uint32_t, std::vector<Tile>> recordsByType;
        for (const auto& [x, column] : layer.cells)
        {
            for (const auto& [y, type] : column)
            {
                // Skipping unknown ids here keeps the at() lookups below from throwing. Such cells
                // stay in layers, so GetTile still reports them.
                if (IsRegistered(type))
                    recordsByType[type].push_back(MakeTile({x, y}, layer.zDepth));
            }
        }
        for (const auto& [type, records] : recordsByType)
        {
            const std::type_index tileClass = PresetRegistry::presetTypes.at(type);
            std::unique_ptr<BaseLayer> made;
            PresetRegistry::layerFactories.at(tileClass)(made, *this, layer.zDepth, static_cast<int32_t>(k), records);
            layersByType[tileClass].push_back(std::move(made));
        }
    }
}

void Tilemap::Clear()
{
    layersByType.clear();
}

void Tilemap::AddToSpace(X::Space& space)
{
    const X::Entity root = space.CreateEntity();
    space.AddComponent<CHierarchy>(root, space, root);
    space.AddComponent<CName>(root, "TileMap");
    for (auto& [tileClass, list] : layersByType)
    {
        for (const std::unique_ptr<BaseLayer>& layer : list)
            layer->AddToSpace(space, root);
    }
}

void Tilemap::Update(float dt)
{
    for (auto& [tileClass, list] : layersByType)
    {
        for (const std::unique_ptr<BaseLayer>& layer : list)
            layer->Update(dt);
    }
}

const uint32_t* Tilemap::GetTile(int32_t layerIndex, glm::ivec2 cell) const
{
    if (layerIndex < 0 || static_cast<size_t>(layerIndex) >= layers.size())
        return nullptr;
    const auto& cells = layers[static_cast<size_t>(layerIndex)].cells;
    const auto column = cells.find(cell.x);
    if (column == cells.end())
        return nullptr;
    const auto row = column->second.find(cell.y);
    // Points into layers, so the result must not be kept across a Build.
    return row == column->second.end() ? nullptr : &row->second;
}

glm::ivec2 Tilemap::WorldToCell(glm::vec2 position)
{
    // Multiplying by 0.0625 divides by 16: x = 40 gives 2.5 and so column 2, while x = -8 gives
    // -0.5 and so column 0.
    return {TruncateToCell(position.x * 0.0625f), TruncateToCell((position.y - kGridOrigin.y) / kRowPitch)};
}
} // namespace Tiles
