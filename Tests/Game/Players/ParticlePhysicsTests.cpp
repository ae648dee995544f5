/*
 * Checks how particle bodies age, fade, move and collide against a small hand-made tile level.
 * Point and box queries are tested first, because the contact tests rest on what they report as
 * solid. The fixture's Step then runs one body through StepParticle with the map and a uniform
 * block that all bodies of a test share. Expected positions follow from the tile grid: cells are
 * 16 wide, about 15.65 high, and the bottom row starts at -8.
 */
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/Levels/LevelTestSupport.h"
#include "Game/Levels/Tilemap.h"
#include "Game/Players/CParticlePhysics.h"
#include "Game/Players/ParticlePhysicsSystem.h"
#include "Game/Rendering/CUniformsForward.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace LevelTests;

namespace
{
// A floor along row 2 (y 23.3 to 39.0), a collider block at cell (5, 5)
// (x 80 to 96, y 70.3 to 85.9), a platform at (10, 5), a spawn point at
// (12, 5) and a tile of a type no class has at (14, 5).
constexpr uint32_t kUnknownType = 0x12345u;

LevelFile::Level SmallLevel()
{
    // Cell (39, 22) is the last one of the 40 by 23 grid. It spans x 624 to 640 and y from about
    // 336.3 to 352, and gives the edge tests a solid tile right at the border.
    LevelFile::Level level = MakeLevel({{5, 5, ColliderId()},
                                        {10, 5, PlatformId()},
                                        {12, 5, SpawnId()},
                                        {14, 5, kUnknownType},
                                        {39, 22, ColliderId()}});
    // Fills row 2 across all 40 columns, so points just left or right of the level are next to
    // solid floor and a wrong column would be noticed.
    for (int x = 0; x < 40; ++x)
        level.layers[0].cells[x][2] = ColliderId();
    return level;
}

class ParticlePhysics : public ::testing::Test
{
  protected:
    void SetUp() override { Tiles::RegisterTileTypes(); }

    X::Entity MakeBody(glm::vec2 position, const CParticlePhysics& values, glm::vec2 scale = {1.0f, 1.0f})
    {
        const X::Entity entity = space.CreateEntity();
        space.AddComponent<CTransform>(entity, position, scale);
        space.AddComponent<CParticlePhysics>(entity) = values;
        return entity;
    }
    CParticlePhysics& Body(X::Entity entity) { return space.GetComponent<CParticlePhysics>(entity); }
    glm::vec2 Position(X::Entity entity) { return space.GetComponent<CTransform>(entity).GetPosition(); }
    // Passes the component references afresh on each call. The uniforms belong to the fixture, so
    // a colour written for one body is still there when the next one is stepped.
    void Step(X::Entity entity, float dt = 1.0f / 60.0f)
    {
        ParticlePhysicsSystem::StepParticle(space, entity, Body(entity), uniforms,
                                            space.GetComponent<CTransform>(entity), dt, map);
    }

    Tiles::Tilemap map{SmallLevel()};
    X::Space space;
    ForwardUniformValues uniforms;
};

TEST_F(ParticlePhysics, OnlyPlatformsAndCollidersOfTheLevelAreSolid)
{
    struct Row
    {
        glm::vec2 point;
        bool solid;
        const char* what;
    };
    // The point at x -4 guards the rounding: -4 / 16 is -0.25, which a plain cast to int turns
    // into column 0, where the floor is solid. It has to come out as column -1. The NaN row
    // likewise needs an answer that does not depend on converting NaN to an index.
    const Row rows[] = {
        {{88.0f, 78.0f}, true, "collider"},          {{168.0f, 78.0f}, true, "platform"},
        {{200.0f, 78.0f}, false, "spawn point"},     {{232.0f, 78.0f}, false, "a type without a class"},
        {{120.0f, 78.0f}, false, "empty cell"},      {{-4.0f, 30.0f}, false, "left of the floor's first column"},
        {{-20.0f, 30.0f}, false, "far left"},        {{641.0f, 30.0f}, false, "right of the floor's last column"},
        {{636.0f, -9.0f}, false, "below the grid"},  {{636.0f, 345.0f}, true, "the last cell"},
        {{636.0f, 356.0f}, false, "above the grid"}, {{std::nanf(""), 30.0f}, false, "not a number"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ParticlePhysicsSystem::IsSolidAt(map, row.point), row.solid) << row.what;
}

TEST_F(ParticlePhysics, TheBoxTestFindsCornersAndGridLinesAndNeverReachesOutOfTheLevel)
{
    struct Row
    {
        glm::vec2 centre;
        glm::vec2 size;
        bool solid;
        const char* what;
    };
    // In the tall row the box runs from y 48 to 108 and the block from 70.3 to 85.9, so no corner
    // touches it and points between the corners must be tested. The wide row does the same in x,
    // 58 to 118 around 80 to 96. A box that leaves the level counts as free even where it overlaps
    // a solid tile: 350 plus 18 is 368, above the top at 352.
    const Row rows[] = {
        {{79.0f, 70.0f}, {4.0f, 4.0f}, true, "a corner in the block"},
        {{120.0f, 120.0f}, {10.0f, 10.0f}, false, "in the open"},
        {{88.0f, 78.0f}, {4.0f, 60.0f}, true, "tall: the block lies between its corners"},
        {{88.0f, 78.0f}, {4.0f, 15.0f}, true, "short box within the block"},
        {{88.0f, 78.0f}, {60.0f, 4.0f}, true, "wide: the block lies between its corners"},
        {{88.0f, 110.0f}, {4.0f, 15.0f}, false, "above the block"},
        {{630.0f, 350.0f}, {10.0f, 36.0f}, false, "juts out over the top, across the last cell"},
        {{632.0f, 345.0f}, {10.0f, 8.0f}, true, "inside, across the last cell"},
        {{100.0f, 26.0f}, {10.0f, 70.0f}, false, "juts out below, across the floor"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ParticlePhysicsSystem::BoxHitsSolid(map, row.centre, row.size), row.solid) << row.what;
}

TEST_F(ParticlePhysics, APausedBodyKeepsEverything)
{
    CParticlePhysics values;
    values.paused = true;
    values.velocity = {50.0f, 10.0f};
    values.acceleration = {0.0f, -981.0f};
    values.age = 0.25f;
    values.lifetime = 1.0f;
    values.fade = 1.0f;
    const X::Entity body = MakeBody({200.0f, 200.0f}, values);
    // A colour that no fade would produce from these values, so any write to it while paused is
    // caught.
    uniforms.colour = {0.2f, 0.3f, 0.4f, 0.5f};
    Step(body);
    EXPECT_EQ(Body(body).age, 0.25f);
    EXPECT_EQ(Body(body).velocity, glm::vec2(50.0f, 10.0f));
    EXPECT_EQ(Position(body), glm::vec2(200.0f, 200.0f));
    EXPECT_EQ(uniforms.colour, glm::vec4(0.2f, 0.3f, 0.4f, 0.5f));
}

TEST_F(ParticlePhysics, OpacityFadesWithAgeByTheFadeShare)
{
    struct Row
    {
        float lifetime;
        float fade;
        float steps;
        float opacity;
    };
    // The values fit 1 - fade * age / lifetime. In the first row 30 steps are 0.5 s, a quarter of
    // 2 s, which leaves 0.75. In the second 60 steps are 1 s, half of the lifetime, and half of
    // that again for the fade. The last row must not let a division by zero reach the opacity,
    // since NaN fails the comparison.
    const Row rows[] = {
        {2.0f, 1.0f, 30.0f, 0.75f}, // half a second of two
        {2.0f, 0.5f, 60.0f, 0.75f}, // half faded at the end of its life
        {0.5f, 0.0f, 90.0f, 1.0f},  // long past its lifetime
        {0.0f, 0.0f, 3.0f, 1.0f},   // no lifetime given
    };
    for (const Row& row : rows)
    {
        CParticlePhysics values;
        values.lifetime = row.lifetime;
        values.fade = row.fade;
        const X::Entity body = MakeBody({200.0f, 200.0f}, values);
        for (int i = 0; i < static_cast<int>(row.steps); ++i)
            Step(body);
        EXPECT_NEAR(uniforms.colour.a, row.opacity, 1e-4f) << row.lifetime << " " << row.fade;
        EXPECT_EQ(glm::vec3(uniforms.colour), glm::vec3(1.0f));
    }
}

TEST_F(ParticlePhysics, AFreeBodyMovesByItsNewVelocity)
{
    CParticlePhysics values;
    values.velocity = {60.0f, 30.0f};
    values.acceleration = {0.0f, -180.0f};
    values.spin = true;
    const X::Entity body = MakeBody({200.0f, 200.0f}, values);
    Step(body, 0.1f);
    // Velocity is updated before position: 30 - 180 * 0.1 = 12, so y gains 1.2. Moving by the old
    // velocity would give 203 instead of 201.2. The 6 units moved to the right come with a turn of
    // -0.06.
    EXPECT_EQ(Body(body).velocity, glm::vec2(60.0f, 12.0f));
    EXPECT_NEAR(Position(body).x, 206.0f, 1e-4f);
    EXPECT_NEAR(Position(body).y, 201.2f, 1e-4f);
    EXPECT_NEAR(space.GetComponent<CTransform>(body).GetRotation(), -0.06f, 1e-6f);
    EXPECT_NEAR(Body(body).age, 0.1f, 1e-7f);
}

TEST_F(ParticlePhysics, ABodyAtRestInASolidCellStaysWhereItIs)
{
    const X::Entity body = MakeBody({88.0f, 78.0f}, CParticlePhysics{});
    Step(body);
    EXPECT_EQ(Position(body), glm::vec2(88.0f, 78.0f));
    EXPECT_EQ(Body(body).velocity, glm::vec2(0.0f));
    // Called directly too: there is no direction to walk in.
    ParticlePhysicsSystem::ResolveContact(space, body, 0.5f, 0.5f, 1.0f / 60.0f, map);
    EXPECT_EQ(Position(body), glm::vec2(88.0f, 78.0f));
    EXPECT_FALSE(std::isnan(Body(body).velocity.x));
}

TEST_F(ParticlePhysics, AFloorReflectsByTheBounceAndDampsTheHorizontalSpeedByTheFriction)
{
    struct Row
    {
        float vx;
        float expectedVx;
    };
    // Moving right turns back, moving left keeps its direction, slow stops.
    const Row rows[] = {{100.0f, -50.0f}, {-100.0f, -50.0f}, {0.3f, 0.0f}, {-0.3f, 0.0f}, {0.0f, 0.0f}};
    for (const Row& row : rows)
    {
        CParticlePhysics values;
        values.velocity = {row.vx, -300.0f};
        values.bounce = 0.1f;
        values.friction = 0.5f;
        // One step falls 300 / 60 = 5 units, from 41 to 36, and the floor's top is near 39, so the
        // contact is found within this single step.
        const X::Entity body = MakeBody({200.0f, 41.0f}, values);
        Step(body);
        EXPECT_NEAR(Body(body).velocity.x, row.expectedVx, 1e-4f) << row.vx;
        EXPECT_NEAR(Body(body).velocity.y, 30.0f, 1e-4f) << row.vx;
        // Walked down to where the floor is two units ahead, never into it.
        EXPECT_FALSE(ParticlePhysicsSystem::IsSolidAt(map, Position(body))) << row.vx;
        EXPECT_LT(Position(body).y, 41.0f) << row.vx;
    }
}

TEST_F(ParticlePhysics, AWallReversesTheHorizontalSpeedByTheBounce)
{
    CParticlePhysics values;
    values.velocity = {600.0f, 0.0f};
    values.bounce = 0.5f;
    // 600 / 60 is 10 units, which puts the target at x 80, exactly the block's left edge. The walk
    // ends at 78, where the point two units ahead is the first solid one.
    const X::Entity body = MakeBody({70.0f, 78.0f}, values);
    Step(body);
    EXPECT_EQ(Body(body).velocity, glm::vec2(-300.0f, 0.0f));
    // Ten one-unit steps were allowed; the walk stopped two short of the block.
    EXPECT_FLOAT_EQ(Position(body).x, 78.0f);
    EXPECT_FLOAT_EQ(Position(body).y, 78.0f);
}

TEST_F(ParticlePhysics, ABoxBodyJuttingOverTheTopPassesTheTopTiles)
{
    CParticlePhysics values;
    values.velocity = {0.0f, -60.0f};
    values.boxCollision = true;
    // The scale serves as the box size, so this one reaches from 334 to 370, past the top at 352.
    // Its centre moves to 351, inside the last solid cell, so a point test would have stopped it.
    const X::Entity body = MakeBody({636.0f, 352.0f}, values, {8.0f, 36.0f});
    Step(body);
    EXPECT_FLOAT_EQ(Position(body).y, 351.0f);
    EXPECT_EQ(Body(body).velocity, glm::vec2(0.0f, -60.0f));
    // Wholly inside, the same box stops on the last cell.
    Body(body).velocity = {0.0f, -60.0f};
    space.GetComponent<CTransform>(body).SetPosition({636.0f, 345.0f});
    // Now the box spans 341 to 349 and lies within the level, so the same tile counts. The default
    // bounce leaves no upward speed.
    space.GetComponent<CTransform>(body).SetScale({8.0f, 8.0f});
    Step(body);
    EXPECT_FLOAT_EQ(Position(body).y, 345.0f);
    EXPECT_EQ(Body(body).velocity.y, 0.0f);
}
} // namespace
