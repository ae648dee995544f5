/*
 * Exercises the editor grid and the brush that paints on it, using real entities but no renderer.
 * Resize makes cells through the builder and keeps them when the grid shrinks, so the tests
 * compare the cells ever built with those currently visited. Highlight and ShowTile start
 * animations that move on only when Update is called, which lets the tests step time by hand.
 * BrushStroke sits on top: it turns world positions into cells and changes the level data and the
 * visible squares together.
 */
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/LevelEditor/BrushStroke.h"
#include "Game/LevelEditor/Grid.h"
#include "Game/LevelEditor/GridFill.h"
#include "Game/Levels/LevelData.h"
#include "Game/Levels/LevelRegistry.h"
#include "Game/Levels/LevelTestSupport.h"
#include "Game/Rendering/CRender.h"

#include <gtest/gtest.h>
#include <set>

using LevelEditor::Grid;

namespace
{
// Cells with a transform and a render flag but no sprite: what the grid
// animates and hides, without a renderer.
class GridTest : public testing::Test
{
  protected:
    GridTest()
    {
        // The builder must be set before the first Resize, which calls it for each new cell. It
        // captures this, and it runs only after the fixture's members have been constructed.
        grid.SetCellBuilder(
            [this](X::Space& s, Grid::Cell& cell, Grid::CellIndex index)
            {
                // Records every call in order, so tests can spot a cell that is built twice or out
                // of turn.
                built.push_back(index);
                for (X::Entity entity : {cell.outline, cell.tile})
                {
                    s.AddComponent<CTransform>(entity);
                    s.AddComponent<CRender>(entity);
                }
                // Squares start hidden, so a visible one proves that the grid showed it.
                s.GetComponent<CRender>(cell.tile).visible = false;
            });
    }

    bool OutlineShown(glm::ivec2 cell) { return space.GetComponent<CRender>(grid.At(cell).outline).visible; }
    bool TileShown(glm::ivec2 cell) { return space.GetComponent<CRender>(grid.At(cell).tile).visible; }
    float TileScale(glm::ivec2 cell) { return space.GetComponent<CTransform>(grid.At(cell).tile).GetScale().x; }

    X::Space space;
    // Built from space, so it has to be declared after it.
    Grid grid{space};
    std::vector<Grid::CellIndex> built;
};

// Dividing by 12 and cutting off the fraction rounds towards zero: -5 / 12 = -0.42 becomes column
// 0, while -13 / 12 = -1.08 becomes -1. Column 0 and row 0 therefore reach almost a whole cell
// beyond the grid's edge. On the far side the edge itself is outside, since 480 / 12 = 40.
TEST_F(GridTest, WorldPositionsNameCellsByTruncation)
{
    grid.Resize(40, 23);
    struct Case
    {
        glm::vec2 world;
        glm::ivec2 cell;
        bool inside;
    };
    const Case cases[] = {
        {{-5.0f, 30.0f}, {0, 2}, true}, // less than a cell left of the grid paints column 0
        {{-13.0f, 30.0f}, {-1, 2}, false}, {{0.0f, 0.0f}, {0, 0}, true},      {{479.9f, 275.9f}, {39, 22}, true},
        {{480.0f, 10.0f}, {40, 0}, false}, {{10.0f, 276.0f}, {0, 23}, false}, {{30.0f, -11.0f}, {2, 0}, true},
        {{30.0f, -12.0f}, {2, -1}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "(" << c.world.x << ", " << c.world.y << ")");
        EXPECT_EQ(grid.WorldToCell(c.world), c.cell);
        EXPECT_EQ(grid.Contains(c.cell), c.inside);
    }
    EXPECT_EQ(grid.GetSize(), glm::vec2(480.0f, 276.0f));
}

TEST_F(GridTest, ResizeRoundTripsMakeNoCellsAndShowOutlinesAgain)
{
    grid.Resize(40, 23);
    EXPECT_EQ(built.size(), 40u * 23u);
    EXPECT_EQ(built.front(), Grid::CellIndex(0, 0));
    EXPECT_EQ(built[1], Grid::CellIndex(0, 1)); // rows ascend within a column
    grid.ShowTile({35, 20}, {1, 0, 0}, true);

    // Shrinking hides both entities of the cells left outside but keeps them for later, while
    // ForEach visits only the 30 * 10 = 300 cells inside.
    grid.Resize(30, 10);
    EXPECT_FALSE(OutlineShown({35, 20}));
    EXPECT_FALSE(TileShown({35, 20}));
    EXPECT_TRUE(OutlineShown({29, 9}));
    size_t visited = 0;
    grid.ForEach(
        [&](X::Space&, Grid::Cell&, Grid::CellIndex index)
        {
            EXPECT_LT(index.first, 30);
            EXPECT_LT(index.second, 10);
            ++visited;
        });
    EXPECT_EQ(visited, 300u);

    // Growing back reuses the hidden cells, so the builder is not called again. The outlines
    // return, but the square shown earlier stays hidden until it is painted anew.
    grid.Resize(40, 23);
    EXPECT_EQ(built.size(), 40u * 23u);
    EXPECT_EQ(grid.GetMadeCellCount(), 40u * 23u);
    EXPECT_TRUE(OutlineShown({35, 20}));
    EXPECT_FALSE(TileShown({35, 20}));
}

// Columns added while the grid was short must grow on their own: reading the
// first column's count would leave columns 40..49 at ten rows.
TEST_F(GridTest, ColumnsAddedWhileShortGrowWhenTheGridGrowsTaller)
{
    grid.Resize(40, 23);
    // Adds ten columns of ten rows, 100 cells on top of the first 920.
    grid.Resize(50, 10);
    // The new columns each lack 13 rows, which adds 130 cells and brings the total to 50 * 23 =
    // 1150.
    grid.Resize(50, 23);
    EXPECT_EQ(grid.GetMadeCellCount(), 50u * 23u);
    // A set drops duplicates, so equal sizes mean that no cell was built twice.
    const std::set<Grid::CellIndex> unique(built.begin(), built.end());
    EXPECT_EQ(unique.size(), built.size());
    size_t visited = 0;
    grid.ForEach(
        [&](X::Space& s, Grid::Cell& cell, Grid::CellIndex)
        {
            EXPECT_TRUE(s.GetComponent<CRender>(cell.outline).visible);
            ++visited;
        });
    EXPECT_EQ(visited, 50u * 23u);
    grid.ShowTile({49, 22}, {0, 1, 0}, true);
    EXPECT_TRUE(TileShown({49, 22}));
}

TEST_F(GridTest, OutlinesFlashAndSquaresPopOverTwoTenthsOfASecond)
{
    grid.Resize(40, 23);
    const glm::ivec2 cell{3, 2};
    // The point falls in the cell under test: 40 / 12 = 3.33 gives column 3 and 30 / 12 = 2.5
    // gives row 2.
    grid.Highlight({40.0f, 30.0f});
    grid.ShowTile(cell, {0.5f, 0.25f, 1.0f}, false);
    struct Step
    {
        float dt;
        float shade;
        float scale;
    };
    // At 0.1 s the square overshoots to about 1.03 of its size.
    const Step steps[] = {{0.0f, 1.0f, 0.2f}, {0.1f, 0.6f, 1.025f}, {0.1f, 0.2f, 0.8f}, {0.1f, 0.2f, 0.8f}};
    // Each dt is added to the last, so the rows are taken at 0, 0.1, 0.2 and 0.3 s. The outline
    // fades evenly from 1 to 0.2, passing 0.6 half-way. The square starts at 0.2, swings past its
    // resting 0.8 and settles there, and the last row shows that both then stay put.
    float time = 0.0f;
    for (const Step& step : steps)
    {
        time += step.dt;
        SCOPED_TRACE(testing::Message() << time << " s");
        grid.Update(step.dt);
        EXPECT_NEAR(grid.At(cell).outlineColour.r, step.shade, 1e-4f);
        EXPECT_NEAR(grid.At(cell).outlineColour.b, step.shade, 1e-4f);
        EXPECT_EQ(grid.At(cell).outlineColour.a, 1.0f);
        EXPECT_NEAR(TileScale(cell), step.scale, 1e-4f);
    }
    EXPECT_EQ(grid.At(cell).tileColour, glm::vec4(0.5f, 0.25f, 1.0f, 1.0f));
    EXPECT_TRUE(TileShown(cell));
}

TEST_F(GridTest, HighlightOutsideChangesNothingAndAgainRestartsAtWhite)
{
    grid.Resize(40, 23);
    // The points fall in columns -1 and 41, one on each side of the grid.
    grid.Highlight({-13.0f, 30.0f});
    grid.Highlight({500.0f, 30.0f});
    grid.ForEach([](X::Space&, Grid::Cell& cell, Grid::CellIndex) { EXPECT_EQ(cell.flashTimer, 0.0f); });

    grid.Highlight({1.0f, 1.0f});
    // After three quarters of the flash the shade is 1 - 0.8 * 0.75 = 0.4.
    grid.Update(0.15f);
    EXPECT_LT(grid.At({0, 0}).outlineColour.r, 0.5f);
    // Highlighting again sets white and the full 0.2 s at once, without waiting for an Update.
    grid.Highlight({1.0f, 1.0f});
    EXPECT_EQ(grid.At({0, 0}).outlineColour, glm::vec4(1.0f));
    EXPECT_FLOAT_EQ(grid.At({0, 0}).flashTimer, 0.2f);
}

TEST_F(GridTest, InstantTilesShowAtFullSizeAndHideAgain)
{
    grid.Resize(40, 23);
    grid.ShowTile({1, 1}, {1, 1, 1}, true);
    EXPECT_FLOAT_EQ(TileScale({1, 1}), 0.8f);
    // An instant square has no pop to play, so passing time must not change its scale.
    grid.Update(0.05f);
    EXPECT_FLOAT_EQ(TileScale({1, 1}), 0.8f);
    grid.HideAllTiles();
    EXPECT_FALSE(TileShown({1, 1}));
}

TEST_F(GridTest, RefillShowsTheFirstLayerAndSkipsCellsOutsideTheGrid)
{
    LevelRegistry registry;
    LevelEditor::Data data{registry};
    data.brush = LevelTests::ColliderId();
    for (glm::ivec2 cell : {glm::ivec2{0, 0}, {39, 22}, {40, 3}, {-1, 3}, {5, 23}, {5, -1}})
        data.PlaceTile(cell);
    grid.Resize(40, 23);
    // This square is not in the level data, so the refill has to hide it.
    grid.ShowTile({7, 7}, {1, 1, 1}, true); // from an earlier level

    LevelEditor::RefillGrid(grid, data);
    EXPECT_EQ(grid.GetMadeCellCount(), 40u * 23u);
    size_t shown = 0;
    grid.ForEach([&](X::Space& s, Grid::Cell& cell, Grid::CellIndex)
                 { shown += s.GetComponent<CRender>(cell.tile).visible; });
    // Of the six placed cells only (0, 0) and (39, 22) lie inside 40 by 23. A count of two also
    // proves that the square left at (7, 7) is gone.
    EXPECT_EQ(shown, 2u);
    EXPECT_TRUE(TileShown({39, 22}));
    EXPECT_EQ(grid.At({0, 0}).tileColour,
              glm::vec4(LevelEditor::PlacedTile{{0, 0}, LevelTests::ColliderId()}.GetEditorColor(), 1.0f));
    EXPECT_FLOAT_EQ(TileScale({0, 0}), 0.8f);
}
class BrushTest : public GridTest
{
  protected:
    BrushTest()
    {
        // The base constructor has already set the cell builder, so the grid can make its cells
        // here.
        grid.Resize(40, 23);
        data.Reset(true);
        data.brush = LevelTests::PlatformId();
    }

    // Looks the cell up with find instead of indexing, so asking about a missing column never adds
    // an empty one to the level.
    bool Holds(glm::ivec2 cell) const
    {
        const auto column = data.layers[0].cells.find(cell.x);
        return column != data.layers[0].cells.end() && column->second.contains(cell.y);
    }

    // The centre of a cell, the reverse of WorldToCell: cell (2, 5) gives (30, 66).
    static glm::vec2 At(glm::ivec2 cell) { return {cell.x * 12.0f + 6.0f, cell.y * 12.0f + 6.0f}; }

    LevelRegistry registry;
    LevelEditor::Data data{registry};
    LevelEditor::BrushStroke stroke;
};

TEST_F(BrushTest, AHeldPressPaintsEveryCrossedCellUntilReleased)
{
    stroke.Press(grid, data, At({2, 5}), true, true, false);
    EXPECT_TRUE(stroke.IsPainting());
    for (int x = 3; x <= 6; ++x)
        stroke.Hold(grid, data, At({x, 5}), true, true);
    // Release ends the stroke, so the Hold that follows must leave column 7 unpainted.
    stroke.Release();
    stroke.Hold(grid, data, At({7, 5}), true, true);
    for (int x = 2; x <= 6; ++x)
    {
        EXPECT_TRUE(Holds({x, 5})) << x;
        EXPECT_TRUE(TileShown({x, 5})) << x;
    }
    EXPECT_FALSE(Holds({7, 5}));
    // No Update has run, so the square is still at the start of its pop.
    EXPECT_FLOAT_EQ(TileScale({2, 5}), 0.2f); // painted squares pop in
}

TEST_F(BrushTest, TheRightButtonRemovesUntilTheLeftIsPressed)
{
    for (int x = 0; x < 3; ++x)
        stroke.Press(grid, data, At({x, 1}), true, true, false);
    stroke.Release();
    // The last argument marks the right button. It switches the tool to removal, and Release ends
    // the stroke but leaves the tool as it is.
    stroke.Press(grid, data, At({0, 1}), true, true, true);
    stroke.Release();
    EXPECT_EQ(data.tool, LevelEditor::kRemoveMode);
    stroke.Accept(grid, data, At({1, 1}), true, true); // Accept keeps the mode
    EXPECT_FALSE(Holds({0, 1}));
    EXPECT_FALSE(Holds({1, 1}));
    EXPECT_FALSE(TileShown({1, 1}));
    // A left press switches back to placing and paints in the same call, so the cell that was just
    // removed returns.
    stroke.Press(grid, data, At({1, 1}), true, true, false);
    EXPECT_EQ(data.tool, LevelEditor::kPlaceMode);
    EXPECT_TRUE(Holds({1, 1}));
    EXPECT_TRUE(Holds({2, 1}));
}

TEST_F(BrushTest, PressesOutsideTheGridIdleOrUnfocusedPaintNothing)
{
    struct Case
    {
        const char* what;
        glm::vec2 world;
        bool active;
        bool focused;
        bool paints;
        // Read only when the row paints, so the other rows leave it empty.
        glm::ivec2 cell;
    };
    const Case cases[] = {
        {"less than a cell left of the grid", {-5.0f, 30.0f}, true, true, true, {0, 2}},
        {"less than a cell below the grid", {30.0f, -5.0f}, true, true, true, {2, 0}},
        {"a cell left of the grid", {-13.0f, 30.0f}, true, true, false, {}},
        {"right of the grid", {481.0f, 30.0f}, true, true, false, {}},
        {"an idle cursor", {30.0f, 30.0f}, false, true, false, {}},
        {"a panel has the focus", {30.0f, 30.0f}, true, false, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The level is emptied for every row, so a tile from an earlier row cannot pass for a new
        // one.
        data.Reset(true);
        data.brush = LevelTests::PlatformId();
        LevelEditor::BrushStroke fresh;
        fresh.Press(grid, data, c.world, c.active, c.focused, false);
        // A refused press must not start a stroke either, or a later Hold would begin to paint.
        EXPECT_EQ(fresh.IsPainting(), c.paints);
        EXPECT_EQ(data.layers[0].cells.empty(), !c.paints);
        if (c.paints)
        {
            EXPECT_TRUE(Holds(c.cell));
        }
    }
}
} // namespace
