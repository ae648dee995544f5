/*
 * Builds one entity per board cell under a grid entity, then turns mouse presses into changes of
 * the board and of those sprites. Update maps a press to a cell through the grid's world
 * transform, lays the mines if none are down yet, and then flags, opens or reveals. The board
 * holds the rules' state and each cell's entity handle, so a texture has to be set whenever a
 * state changes; nothing redraws the sprites from the board later.
 */
#include "Game/ExtraGames/MinesweeperGameScene.h"

#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Engine/Source/Renderer/SharedMeshes.h"
#include "Game/Rendering/CRender.h"
#include "Game/Rendering/CTextBox.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/Rendering/SetTextureFromAsset.h"
#include "Game/UI/MouseSource.h"
#include "Game/UI/UIFonts.h"
#include "Game/UI/UIHelpers.h"

#include <array>
#include <string>

namespace Minesweeper
{
namespace
{
constexpr const char* kCoveredTexture = "Minesweeper:Cell";
constexpr const char* kFlagTexture = "Minesweeper:CellFlag";
constexpr const char* kOpenTexture = "Minesweeper:CellOpen";
constexpr const char* kMineTexture = "Minesweeper:CellMine";
constexpr const char* kOpenMineTexture = "Minesweeper:CellOpenMine";
// In UI units the grid is centred in the 640 x 360 space and reaches 150 to each side, so it
// covers x 170 to 470 and y 30 to 330.
constexpr glm::vec2 kGridPosition{320.0f, 180.0f};
constexpr glm::vec2 kGridScale{150.0f, 150.0f};

// Text colours indexed by the number of neighbouring mines, 0 to 8, in 0..255 channels; OpenCell
// divides them by 255.
constexpr std::array<glm::vec4, 9> kCountColours = {
    glm::vec4(255, 255, 255, 255), glm::vec4(50, 43, 221, 255),  glm::vec4(0, 112, 37, 255),
    glm::vec4(198, 41, 29, 255),   glm::vec4(148, 56, 160, 255), glm::vec4(229, 96, 48, 255),
    glm::vec4(4, 121, 150, 255),   glm::vec4(45, 45, 45, 255),   glm::vec4(158, 190, 211, 255),
};
} // namespace

GameScene::GameScene() : board(std::make_unique<Board>())
{
    gridEntity = world.CreateEntity();
    world.AddComponent<CName>(gridEntity, "Grid");
    UI::AddNode(world, gridEntity, X::NullEntity);
    world.AddComponent<CTransform>(gridEntity, kGridPosition, kGridScale);

    const int width = board->width;
    const int height = board->height;
    // Half the drawn cell: 150 * 2 / 16 / 2.
    const float textSize = kGridScale.y * CellLocalScale(width, height).y / 2.0f;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const X::Entity cell = world.CreateEntity();
            world.AddComponent<CName>(cell, "Cell [" + std::to_string(x) + ", " + std::to_string(y) + "]");
            UI::AddNode(world, cell, gridEntity);
            world.AddComponent<CRender>(cell, SharedMeshes::Quad);
            world.AddComponent<CTextBox>(cell, FontOperationalAmplifier().GetAssetName(), "", 1).fontSize = textSize;
            world.AddComponent<CTransform>(cell, CellLocalPosition(x, y, width, height), CellLocalScale(width, height));
            SetTextureByName(world.AddComponent<CUniformsForward>(cell), kCoveredTexture);
            Cell& record = board->cells[static_cast<size_t>(board->Index(x, y))];
            // This link lets SetCellTexture and OpenCell get from a board cell to its sprite, so
            // it must be set before the first Update.
            record.entity = cell;
        }
}

void GameScene::SetCellTexture(const Cell& cell, const char* texture)
{
    SetTextureByName(world.GetComponent<CUniformsForward>(cell.entity), texture);
}

void GameScene::OpenCell(Cell& cell)
{
    // The callback runs once for each cell the flood opens, so one click can redraw many sprites.
    // The flood spreads only from cells with a count of 0, whose neighbours hold no mines, so it
    // reaches no mine as long as the starting cell has none.
    board->Open(board->Index(cell.column, cell.row),
                [this](int index)
                {
                    const Cell& opened = board->cells[static_cast<size_t>(index)];
                    SetCellTexture(opened, kOpenTexture);
                    // A cell with a count of 0 keeps its empty text.
                    if (opened.adjacentMines > 0)
                        world.GetComponent<CTextBox>(opened.entity)
                            .SetText(std::to_string(opened.adjacentMines),
                                     kCountColours[static_cast<size_t>(opened.adjacentMines)] / 255.0f);
                });
}

void GameScene::Update(float)
{
    MouseSource& mouse = DefaultMouseSource();
    int32_t x = 0;
    int32_t y = 0;
    const uint32_t buttons = mouse.State(x, y);
    const bool leftPress = (buttons & kLeftButton) && !(previousButtons & kLeftButton);
    const bool rightPress = (buttons & kRightButton) && !(previousButtons & kRightButton);
    // Stored before any early return, so a button held over several frames counts as one press,
    // even when it went down outside the grid.
    previousButtons = buttons;
    if (!leftPress && !rightPress)
        return;

    const TransformHandle grid = TransformHandle::Make(world, gridEntity);
    const std::optional<glm::ivec2> clicked =
        CellAt(x, y, mouse.WindowSize(), grid.GetWorldPosition(), grid.GetWorldScale(), board->width, board->height);
    if (!clicked)
        return;
    if (!minesPlaced)
    {
        // Waiting for the first press keeps mines off the pressed cell and its neighbours, so its
        // count is 0 and a left press opens a whole area. A right press lays them too, and
        // mineCount is read only here.
        board->LayMines(clicked->x, clicked->y, mineCount, Random());
        minesPlaced = true;
    }
    Cell& cell = board->cells[static_cast<size_t>(board->Index(clicked->x, clicked->y))];
    if (rightPress)
    {
        if (cell.state == kCovered)
        {
            cell.state = kFlagged;
            SetCellTexture(cell, kFlagTexture);
        }
        else if (cell.state == kFlagged)
        {
            cell.state = kCovered;
            SetCellTexture(cell, kCoveredTexture);
        }
        // When both buttons go down in the same frame, the right one wins and the left press is
        // dropped.
        return;
    }
    // A flag guards its cell against a direct left press, though the flood from another cell can
    // still open it.
    if (cell.state == kFlagged)
        return;
    if (!cell.hasMine)
    {
        OpenCell(cell);
        return;
    }
    for (const Cell& other : board->cells)
        if (other.hasMine)
            SetCellTexture(other, kMineTexture);
    // Set after the loop, which has just given this cell the plain mine texture as well; in the
    // other order the pressed mine would not stand out.
    SetCellTexture(cell, kOpenMineTexture);
}
} // namespace Minesweeper
