#pragma once
// Widgets on the real device: the game's rendering context is up (sprites
// take their slots of the object pass's set 3 and textures theirs of the
// global array), and `space` is the UI space the widgets build in. The space
// goes before the renderer does. UIWidgetTest draws on the program's shared
// stack; the helpers also serve a fixture with a stack of its own
// (UIWidgetScene<SceneCapture::SceneCaptureTest>, made with its window size).

#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/Rendering/Support/SceneCapture.h"
#include "Game/UI/CUIContext.h"

#include <memory>
#include <string>
#include <type_traits>

template <typename Fixture> class UIWidgetScene : public Fixture
{
  protected:
    using Fixture::Fixture;

    void SetUp() override
    {
        Fixture::SetUp();
        if constexpr (std::is_base_of_v<SceneCapture::SceneCaptureTest, Fixture>)
            this->StartContext();
        space = std::make_unique<X::Space>();
    }

    void TearDown() override
    {
        space.reset();
        Fixture::TearDown();
    }

    // A root entity with a transform: a parent frame for widgets.
    X::Entity Root(glm::vec2 position = {0.0f, 0.0f}, glm::vec2 scale = {1.0f, 1.0f})
    {
        const X::Entity entity = space->CreateEntity();
        space->AddComponent<CHierarchy>(entity, *space, entity);
        space->AddComponent<CTransform>(entity, position, scale);
        return entity;
    }

    // A root focus context, as a scene has.
    X::Entity SceneContext()
    {
        const X::Entity entity = space->CreateEntity();
        space->AddComponent<CHierarchy>(entity, *space, entity);
        space->AddComponent<CName>(entity, "Context Root");
        space->AddComponent<CUIContext>(entity, *space, entity);
        return entity;
    }

    // The child of `parent` with that name, or the null entity.
    X::Entity Child(X::Entity parent, const std::string& name)
    {
        return space->GetComponent<CHierarchy>(parent).FindChildByName(name);
    }

    template <typename T> T& Get(X::Entity entity) { return space->GetComponent<T>(entity); }

    std::unique_ptr<X::Space> space;
};

using UIWidgetTest = UIWidgetScene<SceneCapture::SceneTest>;
