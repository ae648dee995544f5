/*
 * Creates and retires entity slots and strips components, keeping the index-addressed tables in
 * step with the archetypes' rows. The stack of freed indices links creation to destruction, and a
 * slot's generation counter separates its successive occupants.
 */
#include "Engine/Source/ECS/EntityStore.h"

namespace X::Internal
{
Entity EntityStore::CreateEntity()
{
    uint32_t index;
    if (!freeIndices.empty())
    {
        index = freeIndices.back();
        freeIndices.pop_back();
    }
    else
    {
        index = nextIndex++;
    }
    if (index >= generations.size())
        generations.resize(GrownTableLength(index), 0);
    const Entity entity{index, generations[index]};

    Archetype* root = graph->GetRoot();
    root->walks.CheckNoWalk("an entity was created while the root archetype is walked");
    root->SetEntityRow(index, root->table.AppendRow(entity));

    if (index >= archetypes.size())
        archetypes.resize(GrownTableLength(index), nullptr);
    archetypes[index] = root;
    return entity;
}

void EntityStore::DestroyNow(uint32_t index)
{
    // The index joins the free stack last, so an entity created while the components are being
    // destroyed cannot take this slot. If index 5 held generation 2, its next handle is {5, 3}.
    archetypes[index]->DestroyEntity(index);
    ++generations[index];
    freeIndices.push_back(index);
}

void EntityStore::RemoveComponent(Entity entity, uint64_t id)
{
    Archetype* source = archetypes[entity.index];
    if (!source->signature.Has(id))
        return;
    Archetype* destination = graph->WithoutComponent(source, id);
    archetypes[entity.index] = destination;
    const uint64_t sourceRow = source->GetEntityRow(entity.index);
    destination->MoveRowFrom(*source, entity);
    const ComponentTypeInfo& type = GetComponentTypes()[id];
    // The destination has no column for this type, so the component left behind is destroyed here,
    // before its row is given up.
    type.destroy(source->table.ComponentAt(id, sourceRow));
    source->SwapRemove(sourceRow);
}
} // namespace X::Internal
