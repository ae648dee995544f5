#pragma once
// The tile-type registry: type ids to names, descriptions, editor colours and
// the layer factory of each tile class. Filled once at start-up, before the
// engine exists, and read for the rest of the run.
//
// A level file names its tiles by display name. A name that no registered type
// has is still entered in presetNames (so a load and a save keep it), with
// registeredIds false: the type is known but has no class, so it builds no
// tile object. The flag is a value of its own: marking by negating the id
// would confuse the ids 0 and 0x80000000, which are their own negation.

#include "Game/Levels/Layer.h"
#include "Game/Levels/Preset.h"

#include <cstdint>
#include <functional>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace Tiles
{
class Tilemap;

// Makes a layer of one tile class for level layer `layerIndex` of the map and
// builds it from the records.
using LayerFactory = std::function<void(std::unique_ptr<BaseLayer>& out, Tilemap& map, int32_t zDepth,
                                        int32_t layerIndex, const std::vector<Tile>& records)>;

struct PresetRegistry
{
    static inline std::unordered_map<uint32_t, std::string> presetNames;
    static inline std::unordered_map<uint32_t, std::string> presetDescriptions;
    static inline std::unordered_map<uint32_t, glm::vec3> presetColours;
    // True for a registered type; false for a name met only in a level file.
    static inline std::unordered_map<uint32_t, bool> registeredIds;
    static inline std::unordered_map<uint32_t, std::type_index> presetTypes;
    static inline std::unordered_map<std::type_index, LayerFactory> layerFactories;
    // The registered ids in registration order (the maps have none): the
    // editor lists its tile types in this order. A type registered twice
    // keeps its first place; names met only in a file are not listed.
    static inline std::vector<uint32_t> registrationOrder;
};

bool IsRegistered(uint32_t id);

// The id of a tile type name read from a level file; a name no type has is
// entered as known but unregistered.
uint32_t NoteTypeName(std::string_view name);

template <typename T> void RegisterTileType()
{
    const T sample{};
    const uint32_t id = sample.GetTypeId();
    const glm::vec4 colour = sample.GetEditorColour();
    if (!IsRegistered(id))
        PresetRegistry::registrationOrder.push_back(id);
    PresetRegistry::presetNames[id] = sample.GetDisplayName();
    PresetRegistry::presetColours[id] = glm::vec3(colour);
    PresetRegistry::registeredIds[id] = true;
    PresetRegistry::presetTypes.try_emplace(id, typeid(T));
    PresetRegistry::presetDescriptions[id] = sample.GetDescription();
    PresetRegistry::layerFactories.try_emplace(typeid(T),
                                               [](std::unique_ptr<BaseLayer>& out, Tilemap& map, int32_t zDepth,
                                                  int32_t layerIndex, const std::vector<Tile>& records)
                                               {
                                                   out = std::make_unique<Layer<T>>(map, zDepth, layerIndex);
                                                   out->Build(records);
                                               });
}
} // namespace Tiles
