/*
 * Looks up and records type ids in the shared registry maps.
 */
#include "Game/Levels/PresetRegistry.h"

namespace Tiles
{
bool IsRegistered(uint32_t id)
{
    const auto found = PresetRegistry::registeredIds.find(id);
    return found != PresetRegistry::registeredIds.end() && found->second;
}

uint32_t NoteTypeName(std::string_view name)
{
    const uint32_t id = TypeIdOf(name);
    // Only a new id gets false, so a type already registered keeps its true.
    if (PresetRegistry::presetNames.try_emplace(id, name).second)
        PresetRegistry::registeredIds[id] = false;
    return id;
}
} // namespace Tiles
