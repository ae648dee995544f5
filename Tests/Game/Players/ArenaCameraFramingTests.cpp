/*
 * Checks the arena camera's geometry as plain arithmetic: first the bounds derived from a tile
 * map's size, then the view fitted around a box of players within given bounds. No camera or
 * player entity is needed.
 */
#include "Game/Levels/LevelTestSupport.h"
#include "Game/Levels/Tilemap.h"
#include "Game/Players/ArenaCameraFraming.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
Tiles::Tilemap& LevelOf(int columns, int rows)
{
    // The maps outlive the call because a reference is returned, and each has its own allocation
    // so that growing the vector does not move earlier ones.
    static std::vector<std::unique_ptr<Tiles::Tilemap>> maps;
    LevelFile::Level level = LevelTests::MakeLevel({});
    level.width = columns;
    level.height = rows;
    return *maps.emplace_back(std::make_unique<Tiles::Tilemap>(level));
}

TEST(ArenaCameraFraming, TheLevelBoundsStartHalfATileAboveTheOrigin)
{
    const ArenaBounds bounds = LevelBoundsOf(LevelOf(40, 23));
    EXPECT_EQ(bounds.min, glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(bounds.max, glm::vec2(640.0f, 360.0f));
}

TEST(ArenaCameraFraming, TheViewFitsThePlayersInsideTheLevel)
{
    const ArenaBounds big{{0.0f, 0.0f}, {960.0f, 632.0f}};
    const ArenaBounds narrow{{0.0f, 0.0f}, {480.0f, 360.0f}};
    struct Row
    {
        ArenaBounds players;
        ArenaBounds level;
        glm::vec2 lowerLeft;
        float width;
        const char* what;
    };
    // With the margin of 100, the first box grows to 300..600 by 200..400. That is under the
    // minimum width, so a 640 x 360 view is centred on (450, 300), giving (130, 120). In the tall
    // row the grown height is 600, so the width is 600 * 16 / 9.
    const Row rows[] = {
        {{{400.0f, 300.0f}, {500.0f, 300.0f}}, big, {130.0f, 120.0f}, 640.0f, "100 apart: the minimum, centred"},
        {{{50.0f, 300.0f}, {150.0f, 300.0f}}, big, {0.0f, 120.0f}, 640.0f, "near the left: slides to the edge"},
        {{{850.0f, 560.0f}, {900.0f, 600.0f}}, big, {320.0f, 272.0f}, 640.0f, "top right: slides down and left"},
        {{{200.0f, 150.0f}, {280.0f, 150.0f}},
         narrow,
         {-80.0f, 0.0f},
         640.0f,
         "narrow level: centred on the cut box, beyond both sides"},
        {{{480.0f, 100.0f}, {480.0f, 500.0f}},
         big,
         {480.0f - 1600.0f / 3.0f, 0.0f},
         3200.0f / 3.0f,
         "tall spread: the width follows the height"},
        {{{100.0f, 100.0f}, {900.0f, 100.0f}}, big, {0.0f, 0.0f}, 960.0f, "wide spread: the whole level's width"},
    };
    for (const Row& row : rows)
    {
        const ArenaView view = FitArenaView(row.players, 100.0f, row.level);
        EXPECT_NEAR(view.lowerLeft.x, row.lowerLeft.x, 1e-3f) << row.what;
        EXPECT_NEAR(view.lowerLeft.y, row.lowerLeft.y, 1e-3f) << row.what;
        EXPECT_NEAR(view.width, row.width, 1e-3f) << row.what;
    }
}

} // namespace
