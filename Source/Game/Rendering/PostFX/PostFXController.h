#pragma once
// The one post-effects controller: it puts the three effect passes into the
// context's pass list (shockwave, chromatic aberration, pixel explosion, in
// their slots between the translucent and text passes) and, first thing in
// every recorded frame, points each effect's source binding at the image it
// samples, so that a resize that re-made the images needs no further step.
// Game code reaches the context, and through it the effects, by `instance`.
//
// The controller belongs to the context that registered it: made by
// RegisterPasses, deleted by Release with that context's teardown.
//
// Idle effects are skipped. An idle effect's pass copies its source unchanged,
// so a frame in which neither the shockwave nor the aberration runs leaves the
// picture where the passes before them put it, the scene colour, and records
// neither pass; both run as soon as either does, since the aberration reads
// what the shockwave wrote. The pixel explosion writes the ColorSwap buffer,
// which no later pass of the frame reads, and records nothing while idle.
// Either way both images end the frame in the layouts the chain expects.

#include <cstdint>

class GameRenderingContext;
enum class PassSlot : uint8_t;

class PostFXController
{
  public:
    explicit PostFXController(GameRenderingContext* context);

    // Makes the controller of this context when there is none, then appends the three effects.
    static void RegisterPasses(GameRenderingContext& context);
    // Deletes the controller when it serves this context.
    static void Release(GameRenderingContext& context);

    // Throws std::bad_variant_access when an effect's binding 0 is not an image binding.
    void BindSourceImages();

    // True when the effect pass in `slot` of the context records nothing this
    // frame (see the top of the file); always false with skipIdleEffects off.
    static bool SkipsPass(const GameRenderingContext& context, PassSlot slot);

    // Off: every effect records its full pass every frame (for comparing pictures).
    bool skipIdleEffects = true;

    GameRenderingContext* context = nullptr;
    static PostFXController* instance;
};
