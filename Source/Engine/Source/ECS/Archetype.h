#pragma once
// One component set and the rows of every entity that has exactly that set.
// Archetypes are linked by edges (this set plus or minus one type) that are
// filled in the first time a transition is taken, so later transitions cost
// one table read. An archetype lives as long as its space, even when empty:
// queries keep pointers to it.

#include "Engine/Source/ECS/ColumnTable.h"
#include "Engine/Source/ECS/ComponentRegistry.h"
#include "Engine/Source/ECS/ComponentSignature.h"
#include "Engine/Source/ECS/Entity.h"
#include "Engine/Source/ECS/WalkCheck.h"

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace X::Internal
{
// Length a table indexed by entity index grows to so that `index` fits: the
// smallest power of two strictly greater than it.
inline uint64_t GrownTableLength(uint64_t index)
{
    return index == 0 ? 1 : uint64_t{1} << (64 - __builtin_clzll(index));
}

class Archetype
{
  public:
    // The archetype with no components (the entity column alone).
    static std::unique_ptr<Archetype> Create();
    // An archetype of `signature` whose columns are `ids` (the entity first).
    Archetype(ComponentSignature signature, std::vector<uint64_t> ids);
    Archetype(const Archetype&) = delete;
    Archetype& operator=(const Archetype&) = delete;

    void SetEntityRow(uint32_t index, uint64_t row)
    {
        if (index >= entityToRow.size())
            GrowEntityRows(index);
        entityToRow[index] = row;
    }
    uint64_t GetEntityRow(uint32_t index) const { return entityToRow[index]; }

    // Destroys every component of the entity's row and swap-removes the row.
    void DestroyEntity(uint32_t index);

    // Appends a row for `entity` and relocates into it every component of the
    // entity's row in `source` that this archetype also holds; returns the new
    // row. The source row is left for the caller to finish and swap-remove.
    uint64_t MoveRowFrom(Archetype& source, Entity entity);
    // Takes `row` out: the last row moves into it (its entity's map entry is
    // updated) and the count drops. The row's components must be gone already.
    void SwapRemove(uint64_t row);

    // The add transition into this archetype: the entity's components move in
    // from `source`, T is built in place from the arguments, the source row is
    // removed. When this is the source itself (the entity already has a T),
    // the old T is destroyed and the new one built in its slot; the arguments
    // must not refer to the T being replaced.
    template <typename T, typename... Args> T& MoveInAndEmplace(Archetype& source, Entity entity, Args&&... args);
    // Undoes MoveRowFrom while `row` is this archetype's last row.
    void MoveRowBack(Archetype& source, Entity entity, uint64_t sourceRow, uint64_t row);

    // The raw array: it marks nothing (ChangeStamps.h), so a caller that
    // hands its rows out for writing marks the table itself.
    template <typename T> T* Column() const { return reinterpret_cast<T*>(table.columns[ComponentId<T>]); }

    std::vector<Archetype*> addEdges;
    std::vector<Archetype*> removeEdges;
    ColumnTable table;
    std::vector<uint64_t> entityToRow;
    ComponentSignature signature;
    WalkCounter walks; // debug builds: query walks now covering this archetype

  private:
    void GrowEntityRows(uint32_t index);
};

template <typename T, typename... Args> T& Archetype::MoveInAndEmplace(Archetype& source, Entity entity, Args&&... args)
{
    if (&source == this)
    {
        walks.CheckNoWalk();
        const uint64_t row = GetEntityRow(entity.index);
        table.MarkRow(row);
        T* slot = Column<T>() + row;
        GetComponentTypes()[ComponentId<T>].destroy(slot);
        return *::new (slot) T(std::forward<Args>(args)...);
    }
    const uint64_t sourceRow = source.GetEntityRow(entity.index);
    const uint64_t row = MoveRowFrom(source, entity);
    T* component = nullptr;
    try
    {
        component = ::new (Column<T>() + row) T(std::forward<Args>(args)...);
    }
    catch (...)
    {
        // A constructor that throws (a pool with no room left) leaves the
        // entity where it was: its other components go back to their row.
        MoveRowBack(source, entity, sourceRow, row);
        throw;
    }
    source.SwapRemove(sourceRow);
    return *component;
}
} // namespace X::Internal
