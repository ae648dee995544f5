/*
 * Makes the robot figure from a group root and one sprite child, whose CAnimation selects the
 * sheet, the cells and the timing. Later calls change that child alone, while the root gives the
 * figure its place and scale. The destructor hands both entities back to the space, so the space
 * must outlive this object; copying is deleted because two copies would destroy the same pair.
 */
#include "Game/UI/UIRonin.h"

#include "Engine/Source/Assets/TextureWrapper.h"
#include "Engine/Source/Core/CAnimation.h"
#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/UI/UIHelpers.h"

std::shared_ptr<UIRonin> UIRonin::Create(X::Space& space, X::Entity parent, glm::vec2 scale, glm::vec2 position,
                                         const std::string& prefix, int textureIndex)
{
    return std::make_shared<UIRonin>(space, parent, scale, position, prefix, textureIndex);
}

UIRonin::UIRonin(X::Space& roninSpace, X::Entity parent, glm::vec2 scale, glm::vec2 position, const std::string& prefix,
                 int textureIndex)
    : space(&roninSpace)
{
    X::Space& s = *space;
    root = UI::CreateGroup(s, parent, prefix + "RoninRoot", position, scale);

    figure = s.CreateEntity();
    s.AddComponent<CHierarchy>(figure, s, figure, root);
    // This size has to match kFigureSize, by which the sprite offset below is divided; changing
    // one without the other would shift the figure in its cell.
    UI::CreateSprite(s, figure, prefix + "Ronin", UI::GetPackage(kPackage), "Ronin", {90.46154f, 56.0f}, {4.0f, 1.0f},
                     false);
    CAnimation& animation = s.AddComponent<CAnimation>(figure);
    animation.textureIndex = textureIndex;
    animation.columns = 20;
    animation.rows = 4;
    animation.frameCount = 5;
    animation.startFrame = 29;
    // The loop fills as many durations as frameCount names, so a longer clip needs both numbers
    // raised. Five frames of 42 ms make a cycle of 210 ms.
    for (int frame = 0; frame < 5; ++frame)
        animation.frameDurationsMs[frame] = 42;
    // The figure sits 9.5 units right of and 7 below its cell's centre. The
    // object pass offsets the quad in its own units, so the offset is given
    // as a fraction of the figure's size.
    animation.spriteOffset = kFigureOffset / kFigureSize;
}

UIRonin::~UIRonin()
{
    space->DestroyEntity(figure);
    space->DestroyEntity(root);
}

void UIRonin::SetTexture(const TextureWrapper& texture)
{
    // The slot number is stored, not the wrapper, so the texture must keep its slot while the
    // figure shows it.
    space->GetComponent<CAnimation>(figure).textureIndex = texture.GetSlot();
}

void UIRonin::SetVisible(bool visible)
{
    UI::SetVisible(*space, figure, visible);
}
