/*
 * Looks up the game's rendering context through a pass's renderer and returns it by reference,
 * throwing a logic_error that names the pass when there is none, so callers need no null test.
 */
#include "Game/Rendering/GameContextOf.h"

#include "Engine/Source/Renderer/Descriptors.h"
#include "Engine/Source/Renderer/Renderer.h"
#include "Game/Rendering/GameRenderingContext.h"

#include <stdexcept>
#include <typeinfo>

GameRenderingContext& GameContextOf(const hv::IGraphicsPipeline& pass)
{
    GameRenderingContext* context = pass.GetRenderer()->GetRenderingContext<GameRenderingContext>();
    if (context == nullptr)
        throw std::logic_error(hv::PassName(typeid(pass)) +
                               ": the renderer has no GameRenderingContext holding the images it draws with");
    return *context;
}
