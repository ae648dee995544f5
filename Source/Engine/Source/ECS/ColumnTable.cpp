/*
 * Manages the raw memory behind an archetype's rows: one untyped array per component type plus an
 * array of change stamps, all sharing one count and capacity. Components are relocated and
 * destroyed through the hooks in the type registry. Removal is split into steps: the row's
 * components are destroyed or moved out first, RemoveRow then fills the hole, and the caller
 * lowers the count.
 */
#include "Engine/Source/ECS/ColumnTable.h"

#include "Engine/Source/ECS/ComponentRegistry.h"

#include <algorithm>
#include <cassert>
#include <new>

namespace X::Internal
{
namespace
{
std::byte* AllocateArray(uint64_t bytes)
{
    return static_cast<std::byte*>(::operator new(bytes));
}

void FreeArray(std::byte* array)
{
    ::operator delete(array);
}
} // namespace

ColumnTable::ColumnTable() : ColumnTable(std::vector<uint64_t>{ComponentId<Entity>}) {}

ColumnTable::ColumnTable(std::vector<uint64_t> ids) : componentIds(std::move(ids))
{
    const std::vector<ComponentTypeInfo>& types = GetComponentTypes();
    for (uint64_t id : componentIds)
        rowSize += types[id].size;
    AllocateColumns();
}

ColumnTable::~ColumnTable()
{
    DestroyColumns();
}

void ColumnTable::AllocateColumns()
{
    const std::vector<ComponentTypeInfo>& types = GetComponentTypes();
    columns.assign(kComponentTypeCount, nullptr);
    capacity = kInitialCapacity;
    for (uint64_t id : componentIds)
    {
        assert(types[id].size != 0 && "component type used before registration");
        columns[id] = AllocateArray(types[id].size * capacity);
    }
    rowStamps = static_cast<uint32_t*>(::operator new(sizeof(uint32_t) * capacity));
    // Values that readers took earlier are below the clock, so a new table counts as changed for
    // them.
    tableStamp = changeClock;
}

void ColumnTable::DestroyColumns()
{
    const std::vector<ComponentTypeInfo>& types = GetComponentTypes();
    for (uint64_t id : componentIds)
    {
        std::byte* column = columns[id];
        if (column == nullptr)
            continue;
        const ComponentTypeInfo& type = types[id];
        for (uint64_t row = 0; row < count; ++row)
            type.destroy(column + row * type.size);
        FreeArray(column);
        // The null slot makes a second call skip this column.
        columns[id] = nullptr;
    }
    ::operator delete(rowStamps);
    rowStamps = nullptr;
    count = 0;
}

void ColumnTable::Grow()
{
    const std::vector<ComponentTypeInfo>& types = GetComponentTypes();
    // Taken before any column moves: failing here leaves the table as it was.
    uint32_t* stamps = static_cast<uint32_t*>(::operator new(sizeof(uint32_t) * capacity * 2));
    for (uint64_t id : componentIds)
    {
        const ComponentTypeInfo& type = types[id];
        std::byte* grown = AllocateArray(type.size * capacity * 2);
        std::byte* old = columns[id];
        for (uint64_t row = 0; row < count; ++row)
            type.move(old + row * type.size, grown + row * type.size);
        FreeArray(old);
        columns[id] = grown;
    }
    // The old stamps are carried over, so growth alone does not report rows as changed.
    std::copy(rowStamps, rowStamps + count, stamps);
    ::operator delete(rowStamps);
    rowStamps = stamps;
    capacity *= 2;
}

uint32_t ColumnTable::RemoveRow(uint64_t row)
{
    // The last row needs no relocation, and moving it onto itself would construct over its own
    // live source. With count 5, removing row 1 moves row 4 there; slot 4 then holds no live
    // component, so count must drop to 4.
    assert(row + 1 < count);
    const std::vector<ComponentTypeInfo>& types = GetComponentTypes();
    const uint64_t last = count - 1;
    for (uint64_t id : componentIds)
    {
        const ComponentTypeInfo& type = types[id];
        type.move(columns[id] + last * type.size, columns[id] + row * type.size);
    }
    MarkRow(row);
    return Entities()[row].index;
}

// The slot still counts as a row afterwards, so it must be refilled or dropped from the count
// before DestroyColumns runs, which destroys every row below count.
void ColumnTable::DestroyRow(uint64_t row)
{
    const std::vector<ComponentTypeInfo>& types = GetComponentTypes();
    for (uint64_t id : componentIds)
    {
        const ComponentTypeInfo& type = types[id];
        type.destroy(columns[id] + row * type.size);
    }
}
} // namespace X::Internal
