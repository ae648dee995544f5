// The post effects' values over frames: the screen-space camera transform,
// the aberration pulse, the shockwave slots and the pixel-explosion record.

#include "Game/Rendering/Lighting/BackdropDepthMap.h"
#include "Game/Rendering/PostFX/ChromaticAberration.h"
#include "Game/Rendering/PostFX/EffectRecords.h"
#include "Game/Rendering/PostFX/PixelExplosion.h"
#include "Game/Rendering/PostFX/ScreenSpaceCameraTransform.h"
#include "Game/Rendering/PostFX/Shockwave.h"

#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <vector>

namespace
{
using namespace PostFX;

// Steps the effects' values by hand, with no renderer: a test sets an effect's fields or spawns a
// wave, advances time by Update or a free function, and reads the fields or the uniform record.
// Effects start when their fields are written, and a paused one must keep its clock still. Byte
// offsets of the records are pinned as well, and the last test covers the backdrop depth map's
// fallback to index 0. This constant is one step at 60 frames per second.
constexpr float kFrame = 1.0f / 60.0f;

void ExpectNear(const glm::vec4& actual, const glm::vec4& expected, const char* what)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << what << " component " << i;
}

TEST(ScreenSpaceCameraTransform, IdentityGivesIdentity)
{
    const glm::mat4 m = ScreenSpaceCameraTransform(glm::mat4(1.0f));
    // glm indexes a matrix by column, so each pass compares one whole column.
    for (int c = 0; c < 4; ++c)
        ExpectNear(m[c], glm::mat4(1.0f)[c], "column");
}

TEST(ScreenSpaceCameraTransform, ScaleAboutTheWorldOriginScalesAboutTheBottomLeft)
{
    const glm::mat4 m = ScreenSpaceCameraTransform(glm::scale(glm::mat4(1.0f), glm::vec3(2.0f, 2.0f, 1.0f)));
    // The bottom-left corner (0, 1) stays; every other point doubles its distance from it.
    ExpectNear(m * glm::vec4(0.0f, 1.0f, 0.0f, 1.0f), {0.0f, 1.0f, 0.0f, 1.0f}, "bottom left");
    // The centre lies (0.5, -0.5) from the fixed corner (0, 1); doubled that is (1, -1), which
    // lands on (1, 0).
    ExpectNear(m * glm::vec4(0.5f, 0.5f, 0.0f, 1.0f), {1.0f, 0.0f, 0.0f, 1.0f}, "centre");
    ExpectNear(m * glm::vec4(0.25f, 0.75f, 0.0f, 1.0f), {0.5f, 0.5f, 0.0f, 1.0f}, "quarter");
}

// The values of a pulse started at frame 0, one Update per frame, paused
// during [pausedFrom, pausedTo).
std::vector<float> Pulse(float duration, float strength, int frames, int pausedFrom = -1, int pausedTo = -1)
{
    ChromaticAberration effect;
    effect.duration = duration;
    effect.strength = strength;
    // Time left is what makes the effect run; duration and strength alone start nothing.
    effect.remaining = duration;
    std::vector<float> values;
    for (int frame = 0; frame < frames; ++frame)
    {
        // With the defaults of -1 the second comparison fails for every frame, so the pulse is
        // never paused.
        effect.paused = frame >= pausedFrom && frame < pausedTo;
        effect.Update(kFrame);
        // Read after the step, yet the first value is the full strength: Update works out the
        // amount from the time left before it takes the step off.
        values.push_back(effect.UniformRecord().value);
        EXPECT_GE(effect.remaining, 0.0f);
    }
    return values;
}

TEST(ChromaticAberration, PulseFadesByATenthPerFrame)
{
    // One frame is (1/60) / 0.25 = 1/15 of the run, and 1/15 of the strength 1.5 is the 0.1 lost
    // per frame.
    const std::vector<float> values = Pulse(0.25f, 1.5f, 18);
    // 15 frames of 1/60 s take 0.25 s: 1.5, 1.4, ... 0.1, and 0 from the 16th on.
    for (int frame = 0; frame < 15; ++frame)
        EXPECT_NEAR(values[frame], 1.5f - 0.1f * frame, 1e-4f) << "frame " << frame;
    // Fifteen float subtractions of 1/60 may leave a tiny remainder here, hence the tolerance; the
    // next step clamps it, so the values after it are exactly zero.
    EXPECT_NEAR(values[15], 0.0f, 1e-4f);
    EXPECT_EQ(values[16], 0.0f);
    EXPECT_EQ(values[17], 0.0f);
}

TEST(ChromaticAberration, PauseFreezesTheValueAndRestartReplaces)
{
    const std::vector<float> values = Pulse(0.25f, 1.5f, 10, 3, 7);
    EXPECT_NEAR(values[2], 1.3f, 1e-4f);
    for (int frame = 3; frame < 7; ++frame)
        EXPECT_EQ(values[frame], values[2]) << "paused frame " << frame;
    // The four paused frames took no time off, so the pulse goes on from 1.3 to 1.2 as if frame 7
    // followed frame 2.
    EXPECT_NEAR(values[7], 1.2f, 1e-4f);

    // A second start mid-run replaces duration, strength and time left.
    ChromaticAberration effect;
    effect.duration = effect.remaining = 0.25f;
    effect.strength = 1.5f;
    effect.Update(kFrame);
    effect.Update(kFrame);
    effect.duration = effect.remaining = 0.5f;
    effect.strength = 1.0f;
    effect.Update(kFrame);
    // The full new strength shows that nothing of the first run's two steps carries over.
    EXPECT_FLOAT_EQ(effect.value, 1.0f);
}

TEST(ChromaticAberration, AStepLargerThanWhatRemainsEndsTheRun)
{
    // Plain subtraction would give -0.4; the countdown stops at zero instead.
    EXPECT_EQ(CountDown(0.1f, 0.5f), 0.0f);
    EXPECT_EQ(CountDown(0.0f, kFrame), 0.0f);
    EXPECT_EQ(AberrationAmount(0.0f, 0.25f, 1.5f), 0.0f);
}

TEST(ChromaticAberration, ANonPositiveDurationDoesNothing)
{
    // NaN is in the list because it compares false with everything: a guard written as duration <=
    // 0 would let it through.
    for (const float duration : {0.0f, -0.25f, std::numeric_limits<float>::quiet_NaN()})
    {
        ChromaticAberration effect;
        effect.duration = duration;
        effect.strength = 1.5f;
        // Time is left and the strength is not zero, so only the duration can bring the value to
        // 0. Dividing by a zero duration would give infinity here, and NaN in the call after the
        // loop where no time is left.
        effect.remaining = 0.25f;
        effect.Update(kFrame);
        EXPECT_EQ(effect.value, 0.0f) << "duration " << duration;
        EXPECT_TRUE(std::isfinite(effect.value));
    }
    EXPECT_EQ(AberrationAmount(0.0f, 0.0f, 1.5f), 0.0f);
}

TEST(ChromaticAberration, IdleIsZero)
{
    ChromaticAberration effect;
    for (int frame = 0; frame < 3; ++frame)
    {
        effect.Update(kFrame);
        EXPECT_EQ(effect.value, 0.0f);
    }
}

TEST(Shockwave, PositionMapping)
{
    // World positions on a 640 by 360 screen with y upwards become 0 to 1 with y downwards: x /
    // 640 and 1 - y / 360. So (0, 0), the bottom left, maps to (0, 1).
    ExpectNear(NormalisedScreenPosition({0, 0}), {0, 1, 0, 1}, "(0, 0)");
    ExpectNear(NormalisedScreenPosition({640, 360}), {1, 0, 0, 1}, "(640, 360)");
    ExpectNear(NormalisedScreenPosition({320, 180}), {0.5f, 0.5f, 0, 1}, "(320, 180)");
}

TEST(Shockwave, SlotEndsOnTheUpdateAfterItsLifetime)
{
    ShockwaveRecord record;
    ASSERT_TRUE(SpawnShockwave(record, 2, 0.5f, {320, 180}));
    // Quarters and halves are exact in binary floats, which is why the sums below can be compared
    // without a tolerance.
    AdvanceShockwaves(record, 0.25f);
    AdvanceShockwaves(record, 0.25f);
    // Elapsed equals the lifetime: still running.
    EXPECT_EQ(record.elapsed[2], 0.5f);
    EXPECT_EQ(record.durations[2], 0.5f);
    // Two steps bring the slot to exactly 0.5, which does not end it. The third would pass the
    // lifetime, so elapsed and duration both go back to 0.
    AdvanceShockwaves(record, 0.25f);
    EXPECT_EQ(record.elapsed[2], 0.0f);
    EXPECT_EQ(record.durations[2], 0.0f);
    // The centre stays where it was; the other slots never moved.
    ExpectNear(record.positions[2], {0.5f, 0.5f, 0, 1}, "ended slot");
    for (const int slot : {0, 1, 3})
        EXPECT_EQ(record.elapsed[slot], 0.0f) << "slot " << slot;
}

TEST(Shockwave, RespawnRestartsTheSlot)
{
    ShockwaveRecord record;
    SpawnShockwave(record, 0, 2.5f, {0, 0});
    AdvanceShockwaves(record, 1.0f);
    SpawnShockwave(record, 0, 5.0f, {640, 360});
    EXPECT_EQ(record.elapsed[0], 0.0f);
    EXPECT_EQ(record.durations[0], 5.0f);
    ExpectNear(record.positions[0], {1, 0, 0, 1}, "restarted");
}

TEST(Shockwave, EffectFollowsItsCameraAndPauses)
{
    Shockwave effect;
    EXPECT_EQ(effect.UniformRecord().transform, glm::mat4(0.0f)) << "before the first update";
    // Update writes the transform even when no wave is running; a camera that was never set counts
    // as the identity.
    effect.Update(kFrame);
    EXPECT_EQ(effect.UniformRecord().transform, glm::mat4(1.0f));

    ASSERT_TRUE(effect.SpawnAt(1, 2.5f, {320, 180}));
    EXPECT_EQ(effect.remaining, 2.5f);
    effect.paused = true;
    effect.SetCameraMatrix(glm::scale(glm::mat4(1.0f), glm::vec3(2.0f, 2.0f, 1.0f)));
    effect.Update(1.0f);
    EXPECT_EQ(effect.record.elapsed[1], 0.0f) << "paused: slots stand still";
    EXPECT_EQ(effect.remaining, 2.5f);
    EXPECT_NE(effect.record.transform, glm::mat4(1.0f)) << "paused: the transform still follows the camera";
    effect.paused = false;
    effect.Update(1.0f);
    EXPECT_EQ(effect.record.elapsed[1], 1.0f);
    EXPECT_EQ(effect.remaining, 1.5f);

    // Players on devices 4 and 5: no slot, nothing changes.
    const ShockwaveRecord before = effect.record;
    EXPECT_FALSE(effect.SpawnAt(4, 5.0f, {0, 0}));
    EXPECT_FALSE(effect.SpawnAt(5, 5.0f, {0, 0}));
    // Comparing the bytes covers the transform and all slots at once, so a refused spawn may not
    // touch any part of the record.
    EXPECT_EQ(std::memcmp(&before, &effect.record, sizeof(before)), 0);
    EXPECT_EQ(effect.remaining, 1.5f);
}

TEST(Shockwave, SlotsOutsideZeroToThreeWriteNothing)
{
    ShockwaveRecord record;
    // Each slot gets its own lifetime and centre, 1 to 4 seconds at x 0 to 30, so that a write to
    // a wrong slot would show.
    for (int slot = 0; slot < kShockwaveSlots; ++slot)
        SpawnShockwave(record, slot, 1.0f + slot, {10.0f * slot, 0});
    ShockwaveRecord before = record;
    // Slot 4 is the first one past the end. Unchecked, positions[4] would fall on slotFactors (64
    // + 4 * 16 = 128) and elapsed[4] on durations (144 + 4 * 4 = 160).
    for (const int slot : {4, 5, -1, std::numeric_limits<int32_t>::max()})
        EXPECT_FALSE(SpawnShockwave(record, slot, 9.0f, {1, 2})) << "slot " << slot;
    EXPECT_EQ(std::memcmp(&before, &record, sizeof(record)), 0);
    EXPECT_EQ(record.slotFactors, glm::vec4(1.0f));
}

TEST(Shockwave, RecordLayout)
{
    // The 4x4 float matrix fills bytes 0 to 63 and the four centres of 16 bytes each run up to
    // 128. Reordering or resizing a field moves the offsets after it.
    EXPECT_EQ(offsetof(ShockwaveRecord, positions), 64u);
    EXPECT_EQ(offsetof(ShockwaveRecord, slotFactors), 128u);
    EXPECT_EQ(offsetof(ShockwaveRecord, elapsed), 144u);
    EXPECT_EQ(offsetof(ShockwaveRecord, durations), 160u);
    // Before the first update the transform is all zero.
    EXPECT_EQ(ShockwaveRecord{}.transform, glm::mat4(0.0f));
}

TEST(PixelExplosion, RecordLayoutAndReservedZeros)
{
    EXPECT_EQ(offsetof(PixelExplosionRecord, reserved0), 64u);
    EXPECT_EQ(offsetof(PixelExplosionRecord, elapsed), 80u);
    // The 4-byte clock ends at 84; this gap of 12 bytes brings the next field to 96, a multiple of
    // 16.
    EXPECT_EQ(offsetof(PixelExplosionRecord, reserved1), 84u);
    EXPECT_EQ(offsetof(PixelExplosionRecord, reserved2), 96u);
    const PixelExplosionRecord record;
    EXPECT_EQ(record.reserved0, glm::vec4(0.0f));
    EXPECT_EQ(record.reserved2, 0u);
}

TEST(PixelExplosion, ClockRunsExceptWhilePaused)
{
    PixelExplosion effect;
    effect.Update(0.5f);
    effect.paused = true;
    effect.Update(0.5f);
    effect.paused = false;
    effect.Update(0.25f);
    // Only the unpaused steps count: 0.5 + 0.25 = 0.75.
    EXPECT_FLOAT_EQ(effect.UniformRecord().elapsed, 0.75f);
    EXPECT_EQ(effect.UniformRecord().transform, glm::mat4(1.0f));
    EXPECT_EQ(effect.remaining, 0.0f);
}

TEST(BackdropDepthMap, ZeroUntilABackdropAndForAMissingDepthMap)
{
    Lighting::BackdropDepthMap depthMap;
    EXPECT_EQ(depthMap.GetIndex(), 0);

    std::ostringstream captured;
    // From here std::cout writes into the local stream. The old buffer has to go back before that
    // stream is destroyed, so the results are stored first and checked afterwards.
    std::streambuf* old = std::cout.rdbuf(captured.rdbuf());
    depthMap.Select("Arena:Backdrops:CityDepth", 7);
    const int32_t found = depthMap.GetIndex();
    depthMap.Select("Arena:Backdrops:Nowhere", std::nullopt);
    const int32_t missing = depthMap.GetIndex();
    // The same missing map a second time: it must stay at index 0 and add nothing to the output.
    depthMap.Select("Arena:Backdrops:Nowhere", std::nullopt);
    std::cout.rdbuf(old);

    EXPECT_EQ(found, 7);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(depthMap.GetIndex(), 0);
    const std::string text = captured.str();
    EXPECT_NE(text.find("\"Arena:Backdrops:Nowhere\""), std::string::npos) << text;
    // First and last occurrence agree only if the name appears once. They would also agree if it
    // were absent, which the check above rules out.
    EXPECT_EQ(text.find("Nowhere"), text.rfind("Nowhere")) << "reported more than once: " << text;
}
} // namespace
