/*
 * Moves entities between component sets by relocating their columns from one archetype's table to
 * another's. A transition appends a row here and relocates the shared components, then the caller
 * finishes the source row and swap-removes it, or calls MoveRowBack if building the new component
 * threw. Throughout, entityToRow must follow each row that moves.
 */
#include "Engine/Source/ECS/Archetype.h"

#include "Engine/Source/ECS/ComponentRegistry.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

namespace X::Internal
{
void ReportStructuralChangeDuringWalk(const char* what)
{
    std::fprintf(stderr, "X::Internal::Query::ForEach: structural change during a query walk (%s)\n", what);
    std::abort();
}

std::unique_ptr<Archetype> Archetype::Create()
{
    return std::make_unique<Archetype>(ComponentSignature(), std::vector<uint64_t>{ComponentId<Entity>});
}

Archetype::Archetype(ComponentSignature sig, std::vector<uint64_t> ids)
    : addEdges(kComponentTypeCount, nullptr), removeEdges(kComponentTypeCount, nullptr), table(std::move(ids)),
      entityToRow(1, 0), signature(std::move(sig))
{
}

void Archetype::GrowEntityRows(uint32_t index)
{
    // Index 5 grows the map to 8 entries and index 8 to 16. New entries are 0, which is also a
    // real row, so the map cannot tell whether an entity is present.
    entityToRow.resize(GrownTableLength(index), 0);
}

void Archetype::SwapRemove(uint64_t row)
{
    walks.CheckNoWalk();
    assert(row < table.count);
    if (row + 1 < table.count)
    {
        // Removing row 1 of 4 brings row 3 into its place, so that entity's map entry becomes 1.
        // Removing the last row moves nothing.
        const uint32_t moved = table.RemoveRow(row);
        entityToRow[moved] = row;
    }
    --table.count;
}

void Archetype::DestroyEntity(uint32_t index)
{
    walks.CheckNoWalk();
    const uint64_t row = GetEntityRow(index);
    table.DestroyRow(row);
    SwapRemove(row);
}

uint64_t Archetype::MoveRowFrom(Archetype& source, Entity entity)
{
    walks.CheckNoWalk();
    source.walks.CheckNoWalk();
    const uint64_t sourceRow = source.GetEntityRow(entity.index);
    const uint64_t row = table.AppendRow(entity);
    // Only the source's own columns can move: walking its short list beats
    // asking every registered type whether both sets hold it.
    const std::vector<ComponentTypeInfo>& types = GetComponentTypes();
    for (const uint64_t id : source.table.componentIds)
    {
        // A component this archetype lacks stays alive in the source row, and the caller must
        // destroy it before removing that row.
        if (id == ComponentId<Entity> || !table.HasColumn(id))
            continue;
        const ComponentTypeInfo& type = types[id];
        type.move(source.table.columns[id] + sourceRow * type.size, table.columns[id] + row * type.size);
    }
    SetEntityRow(entity.index, row);
    return row;
}

void Archetype::MoveRowBack(Archetype& source, Entity entity, uint64_t sourceRow, uint64_t row)
{
    const std::vector<ComponentTypeInfo>& types = GetComponentTypes();
    for (const uint64_t id : source.table.componentIds)
    {
        if (id == ComponentId<Entity> || !table.HasColumn(id))
            continue;
        const ComponentTypeInfo& type = types[id];
        type.move(table.columns[id] + row * type.size, source.table.columns[id] + sourceRow * type.size);
    }
    // Dropping the count discards the appended row, which works because it is the last one and its
    // components have just moved back.
    --table.count;
    source.SetEntityRow(entity.index, sourceRow);
}
} // namespace X::Internal
