// Camera matrices and the screen shake.
#include "Game/Rendering/CCamera.h"

#include <cmath>
#include <cstdlib>
#include <glm/glm.hpp>
#include <gtest/gtest.h>
#include <limits>

namespace
{
// Checks a camera's cached view-projection matrix, its zoom and its shake by reading the public
// fields after each call. The matrix is rebuilt only while dirty is set, and reading it clears the
// flag, so a test that writes a field directly must set dirty itself to see the change. The shake
// draws from std::rand, the process-wide generator, so tests reseed it to predict or count the
// draws. The last test steps shakes through the rendering context, across cameras in two spaces.
TEST(CCameraTests, ZoomScalesScreenSpaceAroundTheEye)
{
    struct Case
    {
        float zoom;
        float scale;
    };
    // The scale is 640 / zoom: a zoom of 320 gives 2, so x = 100 lands at 200, and 1280 gives 0.5,
    // so it lands at 50.
    for (const Case c : {Case{640.0f, 1.0f}, Case{320.0f, 2.0f}, Case{1280.0f, 0.5f}})
    {
        CCamera camera;
        ASSERT_TRUE(camera.SetZoom(c.zoom));
        const glm::vec4 moved = camera.GetViewProjection() * glm::vec4(100.0f, -50.0f, 0.0f, 1.0f);
        EXPECT_FLOAT_EQ(camera.viewScale, c.scale);
        EXPECT_FLOAT_EQ(moved.x, 100.0f * c.scale);
        EXPECT_FLOAT_EQ(moved.y, -50.0f * c.scale);
        EXPECT_FLOAT_EQ(moved.z, -1.0f) << "the default eye sits one unit in front of the scene";
        EXPECT_FALSE(camera.dirty);
    }
}

TEST(CCameraTests, TheMatrixFollowsThePositionOnlyWhenMarkedDirty)
{
    CCamera camera;
    const glm::mat4 first = camera.GetViewProjection();
    // A direct write to position does not set dirty, so the next read still returns the old
    // matrix.
    camera.position = {40.0f, 10.0f, 1.0f};
    EXPECT_EQ(camera.GetViewProjection(), first) << "a clean cache is returned as it is";
    camera.dirty = true;
    const glm::vec4 origin = camera.GetViewProjection() * glm::vec4(40.0f, 10.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(origin.x, 0.0f);
    EXPECT_FLOAT_EQ(origin.y, 0.0f);
}

TEST(CCameraTests, AZoomOfZeroOrLessIsRefusedAndTheMatrixStaysFinite)
{
    // NaN and infinity need refusing on their own account: NaN makes a plain "zoom <= 0" test
    // false, and infinity is greater than zero.
    for (float zoom : {0.0f, -320.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        CCamera camera;
        EXPECT_FALSE(camera.SetZoom(zoom)) << zoom;
        EXPECT_EQ(camera.zoom, 640.0f);
        camera.zoom = zoom; // written directly, past the setter
        camera.dirty = true;
        const glm::mat4 matrix = camera.GetViewProjection();
        // A bad zoom already in the field makes the rebuild fall back to scale 1; 640 / 0 would
        // put infinity into the matrix.
        EXPECT_FLOAT_EQ(camera.viewScale, 1.0f);
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                EXPECT_TRUE(std::isfinite(matrix[c][r]));
    }
}

TEST(CCameraTests, AShakeDrawsFourNumbersPerStepAndCalmsDownOverItsDuration)
{
    constexpr unsigned kSeed = 4100;
    constexpr float kDt = 1.0f / 60.0f;
    CCamera camera;
    camera.StartShake(5.0f, 0.5f);

    float remaining = camera.shakeRemaining;
    int steps = 0;
    while (camera.shakeRemaining > 0.0f)
    {
        // Each step is seeded; the same four draws, taken here first, give
        // the offset the step must produce.
        std::srand(kSeed + steps);
        // Separate declarators run left to right, which fixes the draw order. Calling std::rand
        // four times inside the ShakeAngle argument list would leave that order unspecified.
        const int r0 = std::rand(), r1 = std::rand(), r2 = std::rand(), r3 = std::rand();
        const float angle = CCamera::ShakeAngle(r0, r1, r2, r3);
        // Seeding again rewinds the generator, so StepShake receives the same four numbers.
        std::srand(kSeed + steps);
        camera.StepShake(kDt);
        // The length uses the time left before this step and half the strength of 5. The first
        // step gives 2.5 * 0.5 / 0.5 = 2.5, the thirtieth about 2.5 / 30 = 0.083.
        const float length = 2.5f * remaining / 0.5f;
        EXPECT_NEAR(camera.shakeOffset.x, std::cos(angle) * length, 1e-5f);
        EXPECT_NEAR(camera.shakeOffset.y, std::sin(angle) * length, 1e-5f);
        EXPECT_LE(glm::length(camera.shakeOffset), 2.5f + 1e-5f);
        // The matrix read below clears the flag again, so each pass proves that its own step set
        // it.
        EXPECT_TRUE(camera.dirty);
        (void)camera.GetViewProjection();
        remaining = camera.shakeRemaining;
        ++steps;
        // Ends the loop if the remaining time ever stops reaching zero.
        ASSERT_LT(steps, 100);
    }
    EXPECT_EQ(steps, 30) << "0.5 s of 1/60 s steps";

    // Idle: a step draws nothing and changes nothing.
    const glm::vec2 last = camera.shakeOffset;
    EXPECT_GT(glm::length(last), 0.0f) << "the last step's small offset stays";
    std::srand(kSeed);
    const int next = std::rand();
    std::srand(kSeed);
    camera.StepShake(kDt);
    // Getting the first number of the seed shows that the idle step took none.
    EXPECT_EQ(std::rand(), next);
    EXPECT_EQ(camera.shakeOffset, last);
    EXPECT_FALSE(camera.dirty);
}

TEST(CCameraTests, AStepUsesExactlyFourDrawsOfTheSharedGenerator)
{
    std::srand(77);
    for (int i = 0; i < 4; ++i)
        (void)std::rand();
    // This is the fifth number of seed 77, the one that must come next after a step of four draws.
    const int afterFour = std::rand();

    CCamera camera;
    camera.StartShake(10.0f, 0.25f);
    std::srand(77);
    camera.StepShake(0.01f);
    EXPECT_EQ(std::rand(), afterFour);
}

TEST(CCameraTests, AStepWithNoTimeKeepsADirtyFlagSetEarlierInTheFrame)
{
    CCamera camera;
    camera.StartShake(5.0f, 0.5f);
    (void)camera.GetViewProjection();
    camera.dirty = true; // something moved the camera this frame
    // A step of zero seconds must not clear a flag it did not set, or the camera's move would miss
    // this frame's matrix.
    camera.StepShake(0.0f);
    EXPECT_TRUE(camera.dirty);
    EXPECT_FLOAT_EQ(camera.shakeRemaining, 0.5f);

    (void)camera.GetViewProjection();
    camera.StepShake(0.0f);
    EXPECT_FALSE(camera.dirty) << "nothing else asked for it";
}

TEST(CCameraTests, PausedOrZeroLengthShakesDoNotRun)
{
    CCamera paused;
    paused.paused = true;
    paused.StartShake(5.0f, 0.5f);
    paused.StepShake(0.1f);
    EXPECT_FLOAT_EQ(paused.shakeRemaining, 0.5f);
    EXPECT_EQ(paused.shakeOffset, glm::vec2(0.0f));
    paused.paused = false;
    // The time stepped while paused was not counted, so 0.5 - 0.1 leaves 0.4 and not 0.3.
    paused.StepShake(0.1f);
    EXPECT_FLOAT_EQ(paused.shakeRemaining, 0.4f);

    for (float duration : {0.0f, -1.0f})
    {
        CCamera idle;
        // StartShake stores the strength and duration even when the duration is zero or negative;
        // it is the step that then leaves the offset at zero.
        idle.StartShake(7.0f, duration);
        EXPECT_FLOAT_EQ(idle.shakeStrength, 7.0f);
        EXPECT_FLOAT_EQ(idle.shakeDuration, duration);
        idle.StepShake(0.1f);
        EXPECT_EQ(idle.shakeOffset, glm::vec2(0.0f));
    }
}
} // namespace

#include "Engine/Source/ECS/Space.h"
#include "Game/Rendering/GameRenderingContext.h"

namespace
{
TEST(CCameraTests, TheContextStepsEveryCameraOfEverySpaceByItsOwnState)
{
    X::Space first;
    X::Space second;
    const X::Entity a = first.CreateEntity();
    const X::Entity b = first.CreateEntity();
    const X::Entity c = second.CreateEntity();
    first.AddComponent<CCamera>(a).StartShake(5.0f, 0.5f);
    first.AddComponent<CCamera>(b).StartShake(10.0f, 0.25f);
    CCamera& paused = second.AddComponent<CCamera>(c);
    paused.StartShake(5.0f, 1.0f);
    paused.paused = true;

    // The call takes only the time, so it finds the cameras of both spaces itself. The 0.1 s comes
    // off each running shake: 0.5 becomes 0.4 and 0.25 becomes 0.15.
    GameRenderingContext::UpdateCameraShakes(0.1f);
    EXPECT_FLOAT_EQ(first.GetComponent<CCamera>(a).shakeRemaining, 0.4f);
    EXPECT_FLOAT_EQ(first.GetComponent<CCamera>(b).shakeRemaining, 0.15f);
    EXPECT_GT(glm::length(first.GetComponent<CCamera>(b).shakeOffset), 0.0f);
    EXPECT_FLOAT_EQ(second.GetComponent<CCamera>(c).shakeRemaining, 1.0f) << "paused";
}
} // namespace
