/*
 * Registers the three effect passes, rebinds their source images and decides per frame which of
 * them record. All of it goes through one static instance tied to a single context, so registering
 * another context replaces the controller. BindSourceImages looks the effects up in the context
 * each time instead of keeping pointers to them.
 */
#include "Game/Rendering/PostFX/PostFXController.h"

#include "Game/Rendering/GameRenderingContext.h"
#include "Game/Rendering/PostFX/ChromaticAberration.h"
#include "Game/Rendering/PostFX/PixelExplosion.h"
#include "Game/Rendering/PostFX/Shockwave.h"

PostFXController* PostFXController::instance = nullptr;

namespace
{
template <typename Effect> void BindSource(GameRenderingContext& context)
{
    // An effect the context doesn't hold is passed over.
    if (Effect* effect = context.GetPipeline<Effect>())
        PostFX::BindSourceImage(effect->uniformSet.FindBinding(0), context.GetTarget(Effect::kSource));
}
} // namespace

PostFXController::PostFXController(GameRenderingContext* context) : context(context) {}

void PostFXController::RegisterPasses(GameRenderingContext& context)
{
    // Registering the same context again keeps its controller and the skipIdleEffects setting.
    if (instance == nullptr || instance->context != &context)
    {
        delete instance;
        instance = new PostFXController(&context);
    }
    context.AddPass<PostFX::Shockwave>(PassSlot::Shockwave);
    context.AddPass<PostFX::ChromaticAberration>(PassSlot::ChromaticAberration);
    context.AddPass<PostFX::PixelExplosion>(PassSlot::PixelExplosion);
}

void PostFXController::Release(GameRenderingContext& context)
{
    // The context check keeps one context's teardown from deleting a controller that now serves
    // another.
    if (instance != nullptr && instance->context == &context)
    {
        delete instance;
        instance = nullptr;
    }
}

void PostFXController::BindSourceImages()
{
    BindSource<PostFX::Shockwave>(*context);
    BindSource<PostFX::ChromaticAberration>(*context);
    BindSource<PostFX::PixelExplosion>(*context);
}

bool PostFXController::SkipsPass(const GameRenderingContext& context, PassSlot slot)
{
    if (instance != nullptr && instance->context == &context && !instance->skipIdleEffects)
        return false;
    const PostFX::Shockwave* shockwave = context.GetPipeline<PostFX::Shockwave>();
    const PostFX::ChromaticAberration* aberration = context.GetPipeline<PostFX::ChromaticAberration>();
    const PostFX::PixelExplosion* explosion = context.GetPipeline<PostFX::PixelExplosion>();
    switch (slot)
    {
    case PassSlot::Shockwave:
    case PassSlot::ChromaticAberration:
        // Both slots give the same answer because the two passes form a round trip. The shockwave
        // alone would leave its picture in ColorSwap, and the aberration alone would sample a
        // ColorSwap nobody wrote this frame.
        return (shockwave == nullptr || shockwave->IsIdle()) && (aberration == nullptr || aberration->IsIdle());
    case PassSlot::PixelExplosion:
        return explosion == nullptr || explosion->IsIdle();
    default:
        return false;
    }
}
