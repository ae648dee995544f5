/*
 * Assembles the shared pieces of a screen: the two Build helpers fill an entity the caller has
 * made, and MakeCursor returns a cursor that the caller must keep and update.
 */
#include "Game/Scenes/MenuParts.h"

#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/UI/CUIContext.h"
#include "Game/UI/UIHelpers.h"
#include "Game/UI/UIVirtualCursor.h"

namespace FrontEnd
{
void BuildContextRoot(X::Space& space, X::Entity entity)
{
    // The node has no parent, so no context lies above this one and a focus chain can start here.
    UI::AddNode(space, entity, X::NullEntity);
    space.AddComponent<CUIContext>(entity, space, entity);
    space.AddComponent<CName>(entity, "Context Root");
}

void BuildBackground(X::Space& space, X::Entity entity, std::string_view package)
{
    UI::CreateSprite(space, entity, "Background", UI::GetPackage(package), "Background", {1.0f, 1.0f},
                     {0.0f, 0.0f}, true);
    space.GetComponent<CTransform>(entity).SetLayer(kBackgroundLayer);
}

std::shared_ptr<UIVirtualCursor> MakeCursor(X::Space& space, float depth)
{
    std::shared_ptr<UIVirtualCursor> cursor = UIVirtualCursor::Create(space, {100.0f, 100.0f});
    cursor->SetDepth(depth);
    cursor->SetMouseEnabled(true);
    cursor->SetStickEnabled(true);
    return cursor;
}
} // namespace FrontEnd
