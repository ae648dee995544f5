// The editor's grid as a player sees it: the dimmed background under the
// camera, the default frame and a few painted tiles in their editor colours,
// one cell highlighted under the cursor and one square popping in.

#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/LevelEditor/CameraController.h"
#include "Game/LevelEditor/EditorGridCells.h"
#include "Game/LevelEditor/Grid.h"
#include "Game/LevelEditor/GridFill.h"
#include "Game/LevelEditor/LevelEditorContent.h"
#include "Game/Levels/LevelData.h"
#include "Game/Levels/LevelRegistry.h"
#include "Game/Levels/LevelTestSupport.h"
#include "Game/Levels/TileTypes.h"
#include "Game/Rendering/CCamera.h"
#include "Game/Rendering/CRender.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/Rendering/Support/SceneCapture.h"
#include "Game/UI/UIHelpers.h"

#include <gtest/gtest.h>

namespace
{
using namespace LevelTests;

class EditorGridTest : public SceneCapture::SceneTest
{
  protected:
    // Runs once before the first test of the suite, so the tile types are registered before a test
    // asks for their ids or colours.
    static void SetUpTestSuite() { Tiles::RegisterTileTypes(); }
};

TEST_F(EditorGridTest, CellsAreNamedOutlinesWithHiddenSquares)
{
    X::Space space;
    LevelEditor::Grid grid{space};
    const X::Entity root = LevelEditor::BuildEditorGrid(space, grid, 40, 23);
    EXPECT_EQ(space.GetComponent<CName>(root).name, "GridRoot");
    // Each cell owns two entities, an outline and a square, and both exist as soon as the grid is
    // built.
    const LevelEditor::Grid::Cell& cell = grid.At({3, 2});
    EXPECT_EQ(space.GetComponent<CName>(cell.outline).name, "Cell[3,2]");
    // Cells are 12 units wide and placed by their centres: 3 * 12 + 6 = 42 and 2 * 12 + 6 = 30.
    EXPECT_EQ(space.GetComponent<CTransform>(cell.outline).GetPosition(), glm::vec2(42.0f, 30.0f));
    EXPECT_EQ(space.GetComponent<CTransform>(cell.outline).GetScale(), glm::vec2(12.0f, 12.0f));
    // This dark grey is also the shade an outline returns to when a highlight has faded.
    EXPECT_EQ(space.GetComponent<CUniformsForward>(cell.outline).colour, glm::vec4(0.2f, 0.2f, 0.2f, 1.0f));
    EXPECT_EQ(space.GetComponent<CName>(cell.tile).name, "Tile");
    EXPECT_FALSE(space.GetComponent<CRender>(cell.tile).visible);
}

TEST_F(EditorGridTest, APaintedLevelOnTheGrid)
{
    X::Space space;
    const X::Entity camera = UI::CreateGroup(space, X::NullEntity, "Camera", {0.0f, 0.0f});
    space.AddComponent<CCamera>(camera);
    const X::Entity background = space.CreateEntity();
    // Attached under the camera, the background follows it when the controller moves the view.
    UI::AddNode(space, background, camera);
    UI::CreateSprite(space, background, "Background", UI::GetPackage(LevelEditorContent::kEditorPackage), "Background",
                     {1.0f, 1.0f}, {0.0f, 0.0f}, true);
    space.GetComponent<CTransform>(background).SetLayer(-1.0f);
    space.GetComponent<CUniformsForward>(background).colour = {0.5f, 0.5f, 0.5f, 1.0f};

    LevelRegistry registry;
    LevelEditor::Data data{registry};
    data.ResetToDefault();
    const std::pair<glm::ivec2, uint32_t> painted[] = {
        {{6, 6}, PlatformId()},   {{7, 6}, PlatformId()},   {{8, 6}, PlatformId()},   {{31, 6}, PlatformId()},
        {{32, 6}, PlatformId()},  {{33, 6}, PlatformId()},  {{16, 11}, PlatformId()}, {{17, 11}, PlatformId()},
        {{18, 11}, PlatformId()}, {{19, 11}, PlatformId()}, {{20, 11}, PlatformId()}, {{21, 11}, PlatformId()},
        {{22, 11}, PlatformId()}, {{23, 11}, PlatformId()}, {{4, 2}, SpawnId()},      {{35, 2}, SpawnId()},
        {{7, 7}, SpawnId()},      {{32, 7}, SpawnId()},     {{19, 12}, OddballId()},  {{12, 15}, ColliderId()},
        {{13, 15}, ColliderId()}, {{26, 15}, ColliderId()}, {{27, 15}, ColliderId()},
    };
    // PlaceTile takes its type from the brush, so the brush has to be set before each call.
    for (const auto& [cell, type] : painted)
    {
        data.brush = type;
        data.PlaceTile(cell);
    }
    // The brush keeps this type afterwards, and the square that pops in below takes its colour
    // from it.
    data.brush = ColliderId();
    data.PlaceTile({45, 4}); // outside the grid: skipped

    LevelEditor::Grid grid{space};
    // The order matters: the cells must exist before RefillGrid can show tiles on them, and the
    // camera is fitted to the size of the finished grid.
    LevelEditor::BuildEditorGrid(space, grid, data.width, data.height);
    LevelEditor::RefillGrid(grid, data);
    LevelEditor::CameraController controller{space, camera, background};
    controller.FitToGrid(grid.GetSize());
    controller.SetPosition({-80.0f, -10.0f});

    // The cursor's cell flashes and a new square pops in: caught mid-way.
    grid.Highlight({20.0f * 12.0f + 6.0f, 4.0f * 12.0f + 6.0f});
    // The highlighted point (246, 54) is the centre of cell (20, 4), so this square appears
    // directly to its right. Passing false starts the pop instead of showing the square at full
    // size.
    grid.ShowTile({21, 4}, data.GetBrushColor(), false);
    // A fixed step of 0.05 s is a quarter of the 0.2 s that both animations last, which catches
    // them at the same moment on every run.
    grid.Update(0.05f);

    const Golden::Pixels frame = Capture(2);
    // The frame is compared with a stored picture, so an intended change to the grid's colours or
    // layout needs a new one.
    EXPECT_TRUE(Golden::MatchesGolden(frame, "LevelEditorGrid"));
}
} // namespace
