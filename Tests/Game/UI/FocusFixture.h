#pragma once
// A menu built in a space of its own, with every callback writing a line to a
// log: "<name> selected", "<name> deselected", "<name> accepted",
// "<name> back", "<name> edge <direction>", "<context> activated",
// "<context> deactivated". Contexts nest through CHierarchy.

#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/UI/CUIContext.h"
#include "Game/UI/CUISelectable.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using Lines = std::vector<std::string>;

class FocusFixture : public testing::Test
{
  protected:
    X::Entity Context(const std::string& name, X::Entity parent = X::NullEntity)
    {
        X::Entity entity = space.CreateEntity();
        if (parent.IsNull())
            space.AddComponent<CHierarchy>(entity, space, entity);
        else
            space.AddComponent<CHierarchy>(entity, space, entity, parent);
        space.AddComponent<CName>(entity, name);
        CUIContext& context = space.AddComponent<CUIContext>(entity, space, entity);
        context.SetOnActivated(Logger(name + " activated"));
        context.SetOnDeactivated(Logger(name + " deactivated"));
        return entity;
    }

    // Logs select, deselect, accept, back and the down and right edges; Up and
    // Left have no edge callback.
    X::Entity Selectable(const std::string& name, X::Entity context, bool makeDefault = false)
    {
        X::Entity entity = space.CreateEntity();
        space.AddComponent<CName>(entity, name);
        space.AddComponent<CTransform>(entity);
        CUISelectable& selectable = space.AddComponent<CUISelectable>(entity, space, entity, context, makeDefault);
        selectable.SetOnSelect(Logger(name + " selected"));
        selectable.SetOnDeselect(Logger(name + " deselected"));
        selectable.SetOnAccept(Logger(name + " accepted"));
        selectable.SetOnBack(Logger(name + " back"));
        selectable.SetOnEdgeDown(Logger(name + " edge down"));
        selectable.SetOnEdgeRight(Logger(name + " edge right"));
        return entity;
    }

    UI::Callback Logger(std::string line)
    {
        return [this, line](X::Space&, X::Entity) { log.push_back(line); };
    }

    CUISelectable& Sel(X::Entity entity) { return space.GetComponent<CUISelectable>(entity); }
    CUIContext& Ctx(X::Entity entity) { return space.GetComponent<CUIContext>(entity); }

    // Links the entities top to bottom (down and up), without wrapping.
    void Chain(std::initializer_list<X::Entity> entities)
    {
        const X::Entity* previous = nullptr;
        for (const X::Entity& entity : entities)
        {
            if (previous)
            {
                Sel(*previous).SetDown(entity);
                Sel(entity).SetUp(*previous);
            }
            previous = &entity;
        }
    }

    std::vector<std::string> TakeLog() { return std::exchange(log, {}); }

    X::Space space;
    std::vector<std::string> log;
};
