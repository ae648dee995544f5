// The fixed step: which calls run a step for a sequence of time steps, what
// alpha becomes, how far bodies move between steps, and what a scene push and
// a change of space do to the bodies and the tracked pairs.

#include "Engine/Physics/PhysicsFixture.h"
#include "Engine/Source/Core/Countdown.h"
#include "Engine/Source/Core/Scene.h"
#include "Engine/Source/Core/SceneManager.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

using namespace PhysicsTest;

namespace
{
constexpr float kFall = kStep * 981.00006f;

// A fast tracking body whose swept box crosses a thin wall in one step without
// touching it at either end: after two calls at 30 frames per second the pair
// is tracked and the body stands past the wall. Entity 0 is the body, 1 the wall.
struct PastAThinWall
{
    X::Entity mover;
    X::Entity wall;
};

PastAThinWall MakeFastBodyPastAThinWall(PhysicsWorld& world, X::Space& space)
{
    const X::Entity mover = MakeBox(space, {0.0f, 0.0f}, {2.0f, 2.0f}, 4, 6);
    space.GetComponent<AABBCollider>(mover).SetTrackContacts(true);
    space.AddComponent<CPhysics>(mover, glm::vec2(300.0f, 0.0f));
    const X::Entity wall = MakeBox(space, {5.0f, 0.0f}, {0.5f, 2.0f}, 2, 2);
    world.Step(space, kStep);
    world.Step(space, kStep);
    return {mover, wall};
}

// A falling body counts the steps: each one takes kFall off its velocity.
struct Counter
{
    explicit Counter(X::Space& space) : space(space), entity(MakeEntity(space, {0.0f, 0.0f}))
    {
        space.AddComponent<CPhysics>(entity);
        space.AddComponent<CGravity>(entity);
    }
    int Steps() const
    {
        return static_cast<int>(std::lround(-space.GetComponent<CPhysics>(entity).velocity.y / kFall));
    }

    X::Space& space;
    X::Entity entity;
};

struct DtCase
{
    const char* name;
    float dt;
    std::vector<int> stepsAfterEachCall;
};

class FixedStepTest : public testing::TestWithParam<DtCase>
{
};

TEST_P(FixedStepTest, AtMostOneStepPerCallOnceTheAccumulatorExceedsAStep)
{
    const DtCase& c = GetParam();
    X::Space space;
    PhysicsWorld world(kStep, kCap);
    Counter counter(space);
    std::vector<int> steps;
    for (size_t i = 0; i < c.stepsAfterEachCall.size(); ++i)
    {
        world.Step(space, c.dt);
        steps.push_back(counter.Steps());
        EXPECT_LE(world.accumulator, kCap - kStep + 1e-6f);
        EXPECT_FLOAT_EQ(world.alpha, world.accumulator / kStep);
    }
    EXPECT_EQ(steps, c.stepsAfterEachCall);
}

INSTANTIATE_TEST_SUITE_P(Cases, FixedStepTest,
                         testing::Values(DtCase{"thirty", kStep, {0, 1, 2, 3, 4}}, DtCase{"zero", 0.0f, {0, 0, 0}},
                                         // The cap keeps a long frame from running more than one step.
                                         DtCase{"long", 0.25f, {1, 2, 3}}),
                         [](const testing::TestParamInfo<DtCase>& info) { return std::string(info.param.name); });

TEST(FixedStep, AtThirtyFramesAlphaStaysAtOne)
{
    X::Space space;
    PhysicsWorld world(kStep, kCap);
    world.Step(space, kStep);
    EXPECT_FLOAT_EQ(world.alpha, 1.0f);
    for (int i = 0; i < 3; ++i)
    {
        world.Step(space, kStep);
        EXPECT_FLOAT_EQ(world.accumulator, kStep);
        EXPECT_FLOAT_EQ(world.alpha, 1.0f);
    }
}

TEST(FixedStep, AtSixtyFramesEverySecondCallStepsAndEachMovesHalfAStep)
{
    X::Space space;
    PhysicsWorld world(kStep, kCap);
    const X::Entity body = MakeEntity(space, {0.0f, 0.0f});
    space.AddComponent<CPhysics>(body, glm::vec2(30.0f, 0.0f));
    // Let the accumulator settle, then watch a few calls.
    for (int i = 0; i < 6; ++i)
        world.Step(space, kStep * 0.5f);
    int stepped = 0;
    for (int i = 0; i < 8; ++i)
    {
        const float before = PositionOf(space, body).x;
        const float accumulatorBefore = world.accumulator;
        world.Step(space, kStep * 0.5f);
        if (world.accumulator < accumulatorBefore)
            ++stepped;
        EXPECT_NEAR(PositionOf(space, body).x - before, 0.5f, 1e-3f) << "call " << i;
    }
    EXPECT_EQ(stepped, 4);
}

// The game moves one side of a tracked pair between calls; the re-test of a
// call with no time must see both where they are now, the wall without a
// body as much as the body.
struct RetestMove
{
    const char* name;
    bool movesWall;
    float x;
};

class RetestMoveTest : public testing::TestWithParam<RetestMove>
{
};

TEST_P(RetestMoveTest, ACallWithZeroTimeMovesNothingButStillRetestsTrackedPairs)
{
    X::Space space;
    PhysicsWorld world(kStep, kCap);
    const PastAThinWall scene = MakeFastBodyPastAThinWall(world, space);
    const X::Entity mover = scene.mover;
    ASSERT_EQ(world.GetTrackedPairs().size(), 1u);
    EXPECT_TRUE(Near(PositionOf(space, mover), {10.0f, 0.0f}));
    world.Step(space, 0.0f);
    EXPECT_TRUE(Near(PositionOf(space, mover), {10.0f, 0.0f}));
    ASSERT_EQ(world.GetTrackedPairs().size(), 1u);

    space.GetComponent<CTransform>(GetParam().movesWall ? scene.wall : mover).SetX(GetParam().x);
    const glm::vec2 before = PositionOf(space, mover);
    world.Step(space, 0.0f);
    EXPECT_TRUE(world.GetTrackedPairs().empty()) << "the re-test found the contact";
    EXPECT_NE(PositionOf(space, mover), before);
}

INSTANTIATE_TEST_SUITE_P(FixedStep, RetestMoveTest,
                         testing::Values(RetestMove{"TheBodyIntoTheWall", false, 5.5f},
                                         RetestMove{"TheWallOntoTheBody", true, 10.0f}),
                         [](const testing::TestParamInfo<RetestMove>& info) { return std::string(info.param.name); });

// A frame time that is not a finite, non-negative number stands for no time
// passing: one such call must not leave the accumulator poisoned, nor move or
// stop any body, and the frames after it step as before.
struct BadFrameTime
{
    const char* name;
    float dt;
};

class BadFrameTimeTest : public testing::TestWithParam<BadFrameTime>
{
};

TEST_P(BadFrameTimeTest, IsTreatedAsNoTimePassing)
{
    X::Space space;
    PhysicsWorld world(kStep, kCap);
    const X::Entity resting = MakeBox(space, {0.0f, 0.0f}, {2.0f, 2.0f}, 4, 6);
    space.AddComponent<CPhysics>(resting, glm::vec2(30.0f, 0.0f));
    PhysicsWorld reference(kStep, kCap);
    X::Space referenceSpace;
    const X::Entity twin = MakeBox(referenceSpace, {0.0f, 0.0f}, {2.0f, 2.0f}, 4, 6);
    referenceSpace.AddComponent<CPhysics>(twin, glm::vec2(30.0f, 0.0f));
    for (int i = 0; i < 3; ++i)
    {
        world.Step(space, kStep * 0.5f);
        reference.Step(referenceSpace, kStep * 0.5f);
    }

    const glm::vec2 before = PositionOf(space, resting);
    const float accumulatorBefore = world.accumulator;
    const float alphaBefore = world.alpha;
    world.Step(space, GetParam().dt);
    EXPECT_EQ(PositionOf(space, resting), before);
    EXPECT_EQ(world.accumulator, accumulatorBefore);
    EXPECT_EQ(world.alpha, alphaBefore);

    for (int i = 0; i < 100; ++i)
    {
        world.Step(space, kStep * 0.5f);
        reference.Step(referenceSpace, kStep * 0.5f);
    }
    EXPECT_EQ(PositionOf(space, resting), PositionOf(referenceSpace, twin));
    EXPECT_EQ(space.GetComponent<CPhysics>(resting).velocity, referenceSpace.GetComponent<CPhysics>(twin).velocity);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadFrameTimeTest,
                         testing::Values(BadFrameTime{"nan", std::numeric_limits<float>::quiet_NaN()},
                                         BadFrameTime{"infinite", std::numeric_limits<float>::infinity()},
                                         BadFrameTime{"minusInfinite", -std::numeric_limits<float>::infinity()},
                                         BadFrameTime{"negativeStep", -kStep}),
                         [](const testing::TestParamInfo<BadFrameTime>& info) { return std::string(info.param.name); });

TEST(FixedStep, AnEmptySpaceRunsEveryPass)
{
    X::Space space;
    PhysicsWorld world(kStep, kCap);
    for (int i = 0; i < 3; ++i)
        world.Step(space, kStep);
    EXPECT_FLOAT_EQ(world.alpha, 1.0f);
}

class PushedScene : public Scene<PushedScene>
{
};

TEST(SceneChanges, APushedScenesBodiesMoveAtTheirVelocityUntilTheNextStep)
{
    SceneManager manager;
    PhysicsWorld world(kStep, kCap);
    world.SubscribeToSceneChanges(manager);
    manager.RegisterScene(SceneId::Of<PushedScene>(), SceneInfo{"Pushed", &PushedScene::Create});

    // A tracked pair from the scene below, to be dropped by the push.
    MakeFastBodyPastAThinWall(world, manager.GetTopScene()->world);
    ASSERT_FALSE(world.GetTrackedPairs().empty());

    // The scene is built when the push runs; its body is added by a listener
    // that runs before the world's (priority -1).
    X::Entity body;
    const Delegate::EventHandle handle = manager.onScenePushed.Subscribe(
        [&](void*, IScene* scene)
        {
            body = MakeEntity(scene->world, {0.0f, 0.0f});
            scene->world.AddComponent<CPhysics>(body, glm::vec2(90.0f, -30.0f), 45.0f);
        },
        -1);
    SceneManager::PushScene(&manager, SceneId::Of<PushedScene>());
    Delegate::UpdateCountdownGroup(SceneManager::kActionQueue);
    manager.onScenePushed.Unsubscribe(handle);

    X::Space& top = manager.GetTopScene()->world;
    const CPhysics& pushed = top.GetComponent<CPhysics>(body);
    EXPECT_TRUE(Near(pushed.stepDisplacement, glm::vec2(90.0f, -30.0f) * kStep));
    EXPECT_NEAR(pushed.stepRotation, 45.0f * 0.017453292f * kStep, 1e-7f);
    EXPECT_TRUE(world.GetTrackedPairs().empty());
}

TEST(SceneChanges, PairsOfAnotherSpaceAreDroppedBeforeTheyAreRetested)
{
    PhysicsWorld world(kStep, kCap);
    X::Space popped;
    const X::Entity a = MakeFastBodyPastAThinWall(world, popped).mover;
    const X::Entity wall{1, 0};
    ASSERT_EQ(world.GetTrackedPairs().size(), 1u);

    // The same indices in the space below hold overlapping boxes that would
    // collide if the stale pair were re-tested here.
    X::Space below;
    const X::Entity c = MakeBox(below, {0.0f, 0.0f}, {2.0f, 2.0f}, 4, 6);
    below.AddComponent<CPhysics>(c);
    const X::Entity d = MakeBox(below, {1.0f, 0.0f}, {2.0f, 2.0f}, 2, 2);
    ASSERT_EQ(c, a);
    ASSERT_EQ(d, wall);
    int heard = 0;
    below.GetComponent<AABBCollider>(c).GetHitEvent().Subscribe<int>(&heard, [](int* n, const Physics::CollisionInfo&)
                                                                     { ++*n; });
    world.Step(below, 0.0f);
    EXPECT_TRUE(world.GetTrackedPairs().empty());
    EXPECT_EQ(heard, 0);
    EXPECT_TRUE(Near(PositionOf(below, c), {0.0f, 0.0f}));
}
} // namespace
