#pragma once
// The serialisation record of a component type: how serialised entity data
// (CSerializedData) finds a component's readers. In an entity's file the type's
// data sits in a root compound named `name`, holding the Int "version" and the
// compound "data"; `readers[version]` interprets that compound for the entity.
// A version without a reader reads nothing.
//
// A component type offers its record as `static const ComponentInfo&
// GetComponentInfo()`, built once on first request.

#include "Engine/Source/ECS/Entity.h"

#include <functional>
#include <string>
#include <vector>

namespace X
{
class Space;
}
namespace ImNBT
{
class Reader;
class Writer;
} // namespace ImNBT

struct ComponentInfo
{
    using WriteFunction = std::function<void(X::Space& space, X::Entity entity, ImNBT::Writer& writer)>;
    using ReadFunction = std::function<void(X::Space& space, X::Entity entity, ImNBT::Reader& reader)>;

    std::string name;
    WriteFunction writer;
    std::vector<ReadFunction> readers; // indexed by the stored format version
};
