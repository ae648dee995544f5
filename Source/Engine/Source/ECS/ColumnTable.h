#pragma once
// The rows of one archetype, stored column by column: for every listed type an
// array of `capacity` components, so the components of one type lie side by
// side and a system walks them as a plain array. Rows 0 to count - 1 are live,
// without holes.
//
// Rows move: growth relocates every row into new arrays, and removing a row
// moves the last row into the hole. Both relocate through the type's move hook,
// which ends the source's life, so a relocated slot is never destroyed again.
// Component addresses are valid only until the next structural change.
//
// Beside the columns, every row has a change stamp and the table has one of
// its own (ChangeStamps.h): appending a row and moving a row into a hole mark
// it, and the store marks the rows and tables it hands out for writing.

#include "Engine/Source/ECS/ChangeStamps.h"
#include "Engine/Source/ECS/ComponentRegistry.h"
#include "Engine/Source/ECS/ComponentTypes.h"
#include "Engine/Source/ECS/Entity.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace X::Internal
{
class ColumnTable
{
  public:
    static constexpr uint64_t kInitialCapacity = 8;

    // A table with the entity column alone, its arrays allocated.
    ColumnTable();
    // A table with these columns (the entity column first), arrays allocated.
    explicit ColumnTable(std::vector<uint64_t> ids);
    ~ColumnTable();
    ColumnTable(const ColumnTable&) = delete;
    ColumnTable& operator=(const ColumnTable&) = delete;

    // Appends a row holding only the handle (the caller fills the components);
    // returns its index.
    uint64_t AppendRow(Entity entity)
    {
        if (count == capacity)
            Grow();
        Entities()[count] = entity;
        rowStamps[count] = changeClock;
        return count++;
    }
    // Relocates the last row into `row`, whose components must already be
    // destroyed or moved out; returns the index of the entity now in `row`.
    // The count is left to the caller.
    uint32_t RemoveRow(uint64_t row);

    void* ComponentAt(uint64_t id, uint64_t row) const { return columns[id] + row * GetComponentTypes()[id].size; }
    // Runs the destroy hook of every column on `row`.
    void DestroyRow(uint64_t row);

    void AllocateColumns();
    void DestroyColumns();

    Entity* Entities() const { return reinterpret_cast<Entity*>(columns[0]); }
    // The row may be written from now on.
    void MarkRow(uint64_t row) { rowStamps[row] = changeClock; }
    // Every row may be written from now on.
    void MarkAllRows() { tableStamp = changeClock; }
    bool HasColumn(uint64_t id) const { return columns[id] != nullptr; }

    std::vector<uint64_t> componentIds;
    uint64_t rowSize = 0; // sum of the listed sizes; informative only
    uint64_t count = 0;
    uint64_t capacity = kInitialCapacity;
    std::vector<std::byte*> columns; // kComponentTypeCount slots, null for absent types
    uint32_t* rowStamps = nullptr;   // `capacity` stamps, one per row
    uint32_t tableStamp = changeClock;

  private:
    // Doubles the capacity, relocating every row.
    void Grow();
};
} // namespace X::Internal
