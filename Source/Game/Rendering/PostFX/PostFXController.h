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

class GameRenderingContext;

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

    GameRenderingContext* context = nullptr;
    static PostFXController* instance;
};
