#pragma once
// A 2-D light: an entity with a CTransform and a CLight. Every frame the light
// pass hands each light one slot of the light atlas (Lighting/LightAtlas.h)
// and writes it into atlasIndex; the shadow and compositing passes of the same
// frame read it back.
//
// The radius never exceeds kMaxRadius, whichever way it is set: a light's
// square of 2 x radius texels must stay inside its 256-texel atlas tile, or
// its scissor would reach into the neighbouring lights' tiles.
//
// Moved as plain bytes, no destroy hook: it must stay trivially copyable.

#include <cstdint>
#include <glm/vec4.hpp>
#include <type_traits>

struct CLight
{
    static constexpr float kMaxRadius = 128.0f;

    CLight() = default;
    // castsShadows only when flag is exactly 1; the game adds most lights with 0.
    CLight(glm::vec4 colour, float radius, int flag = 0);

    void SetRadius(float r);
    // r within 0 to kMaxRadius; not a number gives 0.
    static float ClampRadius(float r);
    float GetRadius() const { return radius; }

    glm::vec4 colour{1.0f};
    float radius = 0.0f;
    int32_t atlasIndex = 0;
    bool castsShadows = false;
};

static_assert(std::is_trivially_copyable_v<CLight>);
