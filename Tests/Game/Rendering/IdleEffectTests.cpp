// When a post effect counts as idle, and so records nothing: exactly when its
// shader would copy the picture unchanged.
#include "Game/Rendering/PostFX/ChromaticAberration.h"
#include "Game/Rendering/PostFX/PixelExplosion.h"
#include "Game/Rendering/PostFX/Shockwave.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(IdleEffects, TheAberrationIsIdleWhileItsShiftRoundsToNoTexel)
{
    struct Case
    {
        float value;
        bool idle;
    };
    for (const Case c : {Case{0.0f, true}, Case{-0.0f, true}, Case{0.124f, true}, Case{-0.124f, true},
                         Case{0.125f, false}, Case{-0.2f, false}, Case{0.5f, false}, Case{kNaN, false}})
    {
        SCOPED_TRACE("value " + std::to_string(c.value));
        PostFX::ChromaticAberration aberration;
        aberration.value = c.value;
        EXPECT_EQ(aberration.IsIdle(), c.idle);
    }
}

TEST(IdleEffects, TheShockwaveIsIdleWhileNoSlotHasALifetime)
{
    PostFX::Shockwave shockwave;
    EXPECT_TRUE(shockwave.IsIdle());
    ASSERT_TRUE(shockwave.SpawnAt(2, 0.5f, {100.0f, 100.0f}));
    EXPECT_FALSE(shockwave.IsIdle());
    shockwave.Update(0.6f); // the ring has passed its lifetime and frees its slot
    EXPECT_TRUE(shockwave.IsIdle());
    shockwave.record.durations[3] = kNaN; // the shader would not skip the slot
    EXPECT_FALSE(shockwave.IsIdle());
}

TEST(IdleEffects, ThePixelExplosionIsIdleWithoutARunAndWithItsReservedValuesZero)
{
    PostFX::PixelExplosion explosion;
    explosion.Update(0.25f);
    EXPECT_TRUE(explosion.IsIdle()) << "its clock runs while idle";
    explosion.remaining = 1.0f;
    EXPECT_FALSE(explosion.IsIdle());
    explosion.remaining = 0.0f;
    explosion.record.reserved1[1] = 1.0f;
    EXPECT_FALSE(explosion.IsIdle());
}
} // namespace
