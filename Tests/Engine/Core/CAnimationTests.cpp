/*
 * Steps CAnimation clips by hand and checks which frame they show, when they finish and how
 * AnimationLibrary hands them out. StepFrames compares the time gathered so far with the current
 * frame's duration before it adds the new step, and a frame change drops that step. currentFrame
 * counts from 0 within the clip, while shownFrame is shifted by startFrame and mirrored for
 * reversed clips. The library keeps clips by name and texture index, and LoadPreset copies one
 * into a component.
 */
#include "Engine/Source/Core/AnimationLibrary.h"
#include "Engine/Source/Core/CAnimation.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

namespace
{
// Builds a clip with one frame per listed duration. The list must not be longer than
// CAnimation::kMaxFrames. startFrame moves the shown frame only; currentFrame still begins at 0.
CAnimation MakeClip(std::initializer_list<int32_t> durationsMs, int32_t startFrame = 0, bool loop = true)
{
    CAnimation clip;
    clip.frameCount = static_cast<int32_t>(durationsMs.size());
    clip.startFrame = startFrame;
    clip.loop = loop;
    int32_t i = 0;
    for (int32_t duration : durationsMs)
        clip.frameDurationsMs[i++] = duration;
    return clip;
}

TEST(CAnimationTest, AFrameChangesOnlyOnceItsTruncatedElapsedTimeExceedsItsDuration)
{
    struct Case
    {
        float frameTimer;
        int32_t expectedFrame;
    };
    // A frame of 41 ms: 41.9 ms truncates to 41 and stays; 42 ms moves on.
    for (const Case& c : {Case{0.0f, 0}, Case{0.041f, 0}, Case{0.0419f, 0}, Case{0.042f, 1}, Case{0.5f, 1}})
    {
        // The timer is set by hand so that a single step decides. At 0.041 the step would reach 42
        // ms, but the comparison comes first and the frame stays. At 0.5 the clip still moves by
        // one frame, not several.
        CAnimation clip = MakeClip({41, 41});
        clip.frameTimer = c.frameTimer;
        clip.StepFrames(0.001f);
        EXPECT_EQ(clip.currentFrame, c.expectedFrame) << "timer " << c.frameTimer;
        if (c.expectedFrame == 1)
            EXPECT_EQ(clip.frameTimer, 0.0f) << "the overshoot and the step are dropped";
        else
            EXPECT_FLOAT_EQ(clip.frameTimer, c.frameTimer + 0.001f);
    }
}

TEST(CAnimationTest, StepsThroughAClipFrameByFrame)
{
    struct Case
    {
        const char* what;
        CAnimation clip;
        float dt;
        std::vector<int32_t> shownAfterEachStep;
    };
    CAnimation reversed = MakeClip({0, 0, 0}, 4);
    reversed.reversed = true;
    // In the first clip, frame 0 lasts 20 ms and steps are 15 ms: the first three steps find 0, 15
    // and 30 ms, so the third moves on and shows 3. The reversed clip has three frames from 4, so
    // it opens on 4 + 3 - 1 = 6 and counts down to 4 before it wraps.
    const Case cases[] = {
        {"looping, start 2", MakeClip({20, 0, 10}, 2), 0.015f, {2, 2, 3, 3, 4, 4, 2, 2}},
        {"reversed, start 4", reversed, 0.01f, {6, 5, 5, 4, 4, 6}},
        {"single frame", MakeClip({0}), 0.01f, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        CAnimation clip = c.clip;
        std::vector<int32_t> shown;
        for (size_t i = 0; i < c.shownAfterEachStep.size(); ++i)
        {
            clip.StepFrames(c.dt);
            shown.push_back(clip.shownFrame);
        }
        EXPECT_EQ(shown, c.shownAfterEachStep) << c.what;
    }
}

TEST(CAnimationTest, ANonLoopingClipFinishesOnce)
{
    CAnimation clip = MakeClip({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, false);
    int calls = 0;
    clip.onFinished = [&](CAnimation& finished)
    {
        ++calls;
        EXPECT_EQ(&finished, &clip);
    };
    // Two steps per frame of 0 ms: one that finds 0 elapsed, one that moves on.
    for (int i = 0; i < 23; ++i)
        clip.StepFrames(0.01f);
    // Twelve frames take 24 steps. After 23 the last frame is shown but has not run out, so the
    // clip is not finished yet.
    EXPECT_EQ(clip.currentFrame, 11);
    EXPECT_FALSE(clip.finished);
    EXPECT_EQ(calls, 0);

    clip.StepFrames(0.01f);
    EXPECT_TRUE(clip.finished);
    EXPECT_EQ(calls, 1);

    // A finished clip is frozen: further steps neither move the timer nor call onFinished again.
    const float timer = clip.frameTimer;
    for (int i = 0; i < 5; ++i)
        clip.StepFrames(0.01f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(clip.shownFrame, 11);
    EXPECT_EQ(clip.frameTimer, timer);
}

TEST(CAnimationTest, PausedClipsDoNotMove)
{
    CAnimation clip = MakeClip({0, 0});
    clip.paused = true;
    clip.StepFrames(1.0f);
    // The clip has never been stepped, so no frame has been chosen and shownFrame keeps its
    // initial -1.
    EXPECT_EQ(clip.shownFrame, -1);
    EXPECT_EQ(clip.frameTimer, 0.0f);

    clip.paused = false;
    clip.StepFrames(0.25f);
    clip.paused = true;
    clip.StepFrames(1.0f);
    EXPECT_EQ(clip.shownFrame, 0);
    EXPECT_EQ(clip.frameTimer, 0.25f);
}

TEST(CAnimationTest, ClipsOutsideTheirFrameTableAreNotStepped)
{
    struct Case
    {
        int32_t frameCount;
        int32_t currentFrame;
    };
    // The first three have an unusable frame count, the last two a current frame just outside a
    // table of three. The timer of 10 s would force a frame change if the guard let the step
    // through.
    for (const Case& c : {Case{0, 0}, Case{-1, 0}, Case{129, 0}, Case{3, 3}, Case{3, -1}})
    {
        CAnimation clip;
        clip.frameCount = c.frameCount;
        clip.currentFrame = c.currentFrame;
        clip.frameTimer = 10.0f;
        EXPECT_FALSE(clip.HasPlayableClip()) << c.frameCount << "/" << c.currentFrame;
        clip.StepFrames(0.1f);
        clip.UpdateShownFrame();
        EXPECT_EQ(clip.currentFrame, c.currentFrame);
        EXPECT_EQ(clip.shownFrame, -1);
        EXPECT_EQ(clip.frameTimer, 10.0f);
    }

    // The largest allowed clip still works, and its last frame wraps to 0. This relies on the
    // default clip looping and on a default duration below 1 s.
    CAnimation longest;
    longest.frameCount = CAnimation::kMaxFrames;
    longest.currentFrame = CAnimation::kMaxFrames - 1;
    longest.frameTimer = 1.0f;
    longest.StepFrames(0.1f);
    EXPECT_EQ(longest.currentFrame, 0);
}

TEST(CAnimationTest, CellCoordinatesNeedAGrid)
{
    CAnimation clip;
    clip.columns = 4;
    clip.rows = 2;
    clip.shownFrame = 5;
    clip.cellOffset = {0.5f, 0.0f};
    clip.frameScale = {1.0f, 0.5f};
    CAnimation::CellCoordinates cell{};
    // With 4 columns, frame 5 lies in column 1, row 1. The scale is 1 / 4 by 0.5 / 2, and the
    // offset is (1 + 0.5) / 4 by 1 / 2.
    ASSERT_TRUE(clip.GetCellCoordinates(cell));
    EXPECT_FLOAT_EQ(cell.scale.x, 0.25f);
    EXPECT_FLOAT_EQ(cell.scale.y, 0.25f);
    EXPECT_FLOAT_EQ(cell.offset.x, 1.5f * 0.25f);
    EXPECT_FLOAT_EQ(cell.offset.y, 0.5f);

    // Zero or negative grid sizes are refused before anything is written, so the caller's values
    // survive.
    for (auto [columns, rows] : {std::pair{0, 2}, std::pair{4, 0}, std::pair{-1, 1}})
    {
        clip.columns = columns;
        clip.rows = rows;
        CAnimation::CellCoordinates untouched{{9.0f, 9.0f}, {9.0f, 9.0f}};
        EXPECT_FALSE(clip.GetCellCoordinates(untouched));
        EXPECT_EQ(untouched.scale.x, 9.0f);
        EXPECT_FALSE(CAnimation::IsValidGrid(columns, rows));
    }
}

// The library is a single global instance; creating it anew for each test lets the size checks
// count from zero.
class AnimationLibraryTest : public testing::Test
{
  protected:
    void SetUp() override { AnimationLibrary::Create(); }
    void TearDown() override { AnimationLibrary::Destroy(); }
};

TEST_F(AnimationLibraryTest, ClipsAreKeptPerNameAndSheet)
{
    CAnimation run = MakeClip({10, 20});
    run.textureIndex = 3;
    // Add stores a copy under the name and the clip's own textureIndex, so later changes to run do
    // not reach the library.
    AnimationLibrary::Add("Run", run);
    run.frameDurationsMs[0] = 99;
    AnimationLibrary::Add("Run", run); // same key: replaced
    run.textureIndex = 4;
    run.frameDurationsMs[0] = 7;
    AnimationLibrary::Add("Run", run); // another sheet: a second clip
    EXPECT_EQ(AnimationLibrary::Instance().Size(), 2u);

    EXPECT_EQ(AnimationLibrary::Get({"Run", 3}).frameDurationsMs[0], 99);
    EXPECT_EQ(AnimationLibrary::Get({"Run", 4}).frameDurationsMs[0], 7);

    // A missing key yields, and stores, a default clip.
    const CAnimation missing = AnimationLibrary::Get({"Jump", 3});
    // The lookup asked for sheet 3, but the stored default clip keeps its own index of -1.
    EXPECT_EQ(missing.frameCount, 1);
    EXPECT_EQ(missing.textureIndex, -1);
    EXPECT_EQ(AnimationLibrary::Instance().Size(), 3u);
}

TEST_F(AnimationLibraryTest, LoadPresetLooksUpTheClipOfItsOwnSheet)
{
    CAnimation idle = MakeClip({50, 50, 50}, 8);
    idle.textureIndex = 2;
    idle.priority = 1;
    AnimationLibrary::Add("Idle", idle);

    CAnimation component = MakeClip({1}, 0, false);
    component.textureIndex = 2;
    component.finished = true;
    // The component's own textureIndex completes the key, so it must be set before the call.
    // Loading also clears finished, which lets the new clip run.
    component.LoadPreset("Idle");
    EXPECT_EQ(component.startFrame, 8);
    EXPECT_EQ(component.frameCount, 3);
    EXPECT_EQ(component.priority, 1);
    EXPECT_FALSE(component.finished);
    EXPECT_EQ(component.textureIndex, 2);
}

TEST_F(AnimationLibraryTest, AFinishCallbackMayLoadTheNextClipIntoItsOwnComponent)
{
    CAnimation idle = MakeClip({50, 50}, 6);
    idle.textureIndex = 1;
    AnimationLibrary::Add("Idle", idle);

    CAnimation attack = MakeClip({0}, 0, false);
    attack.textureIndex = 1;
    int calls = 0;
    attack.onFinished = [&calls](CAnimation& clip)
    {
        ++calls;
        // This replaces the clip, including the callback now running, while StepFrames is still at
        // work on it. Idle has no callback, so onFinished ends up empty, and the same step already
        // shows Idle's frame 6.
        clip.LoadPreset("Idle");
    };
    attack.StepFrames(0.01f);
    attack.StepFrames(0.01f);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(attack.loop);
    EXPECT_FALSE(attack.onFinished);
    EXPECT_EQ(attack.shownFrame, 6);
}

TEST(CAnimationTest, CopiesKeepTheCallbackAndMovesTakeIt)
{
    int calls = 0;
    CAnimation clip = MakeClip({0}, 0, false);
    clip.onFinished = [&calls](CAnimation&) { ++calls; };
    CAnimation copy;
    copy = clip;
    ASSERT_TRUE(copy.onFinished);
    ASSERT_TRUE(clip.onFinished);
    CAnimation moved(std::move(copy));
    EXPECT_TRUE(moved.onFinished);
    moved.onFinished(moved);
    EXPECT_EQ(calls, 1);
}
} // namespace
