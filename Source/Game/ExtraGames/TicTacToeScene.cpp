/*
 * Connects the board rules to focusable cells and mark sprites. HandleInput sends an action to the
 * UI context, which calls back into the cells: selecting moves the outline, accepting runs
 * OnCellAccepted. That asks board.Accept what happened and shows or hides sprites to match. The
 * eighteen marks are created up front, so play changes only their visibility; cells, xMarks and
 * oMarks share the index 0 to 8, which is also the board's.
 */
#include "Game/ExtraGames/TicTacToeScene.h"

#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/ExtraGames/ExtraGamesContent.h"
#include "Game/ExtraGames/SceneByName.h"
#include "Game/UI/CUICollider.h"
#include "Game/UI/CUIContext.h"
#include "Game/UI/CUISelectable.h"
#include "Game/UI/UIHelpers.h"
#include "Game/UI/UIVirtualCursor.h"

#include <string>

namespace
{
// Loops over the cells stop before this slot, so the outline gets no callbacks and is not matched
// against an accepted entity.
constexpr int kOutline = 9;
constexpr glm::vec2 kMarkSize{72.0f, 72.0f};
} // namespace

glm::vec2 TicTacToeScene::CellPosition(int cell)
{
    // Cell 0 is (215, 285), cell 4 the centre (320, 180) and cell 8 (425, 75); y falls as the row
    // grows.
    return {215.0f + 105.0f * static_cast<float>(cell % 3), 285.0f - 105.0f * static_cast<float>(cell / 3)};
}

TicTacToeScene::TicTacToeScene() : inputListener(this, "UIContext")
{
    const std::weak_ptr<AssetRegistry::Package> textures = UI::GetPackage(ExtraGamesContent::kTicTacToePackage);
    contextRoot = world.CreateEntity();
    UI::AddNode(world, contextRoot, X::NullEntity);
    world.AddComponent<CUIContext>(contextRoot, world, contextRoot);
    world.AddComponent<CName>(contextRoot, "Context Root");

    const X::Entity background = world.CreateEntity();
    UI::CreateSprite(world, background, "Background", textures, "Background", {1.0f, 1.0f}, {0.0f, 0.0f}, true);
    world.GetComponent<CTransform>(background).SetLayer(-0.1f);
    const X::Entity grid = world.CreateEntity();
    UI::CreateSprite(world, grid, "Grid", textures, "Grid", {288.0f, 288.0f}, {320.0f, 180.0f}, false);

    for (int k = 0; k < 9; ++k)
    {
        // Row, then column: k = 5 gives "12".
        const std::string place = std::to_string(k / 3) + std::to_string(k % 3);
        cells[static_cast<size_t>(k)] = world.CreateEntity();
        const X::Entity cell = cells[static_cast<size_t>(k)];
        UI::AddNode(world, cell, X::NullEntity);
        world.AddComponent<CTransform>(cell, CellPosition(k), glm::vec2(1.0f, 1.0f));
        world.AddComponent<CName>(cell, "Cell" + place);
        world.AddComponent<CUICollider>(cell, world, cell, glm::vec2(25.0f, 25.0f));
        world.AddComponent<CUISelectable>(cell, world, cell, contextRoot, k == 0);
        xMarks[static_cast<size_t>(k)] = world.CreateEntity();
        UI::CreateSprite(world, xMarks[static_cast<size_t>(k)], "X" + place, textures, "X", kMarkSize, CellPosition(k),
                         false);
        oMarks[static_cast<size_t>(k)] = world.CreateEntity();
        UI::CreateSprite(world, oMarks[static_cast<size_t>(k)], "O" + place, textures, "O", kMarkSize, CellPosition(k),
                         false);
    }
    cells[kOutline] = world.CreateEntity();
    UI::AddNode(world, cells[kOutline], X::NullEntity);
    UI::CreateSprite(world, cells[kOutline], "Outline", textures, "Outline", kMarkSize, {320.0f, 180.0f}, false);

    // A second pass, because links need their neighbours to exist: cell 0 names cell 3 as its
    // Down. At the border no link is set.
    for (int k = 0; k < 9; ++k)
    {
        CUISelectable& selectable = world.GetComponent<CUISelectable>(cells[static_cast<size_t>(k)]);
        const int row = k / 3;
        const int column = k % 3;
        if (row > 0)
            selectable.SetUp(cells[static_cast<size_t>(k - 3)]);
        if (row < 2)
            selectable.SetDown(cells[static_cast<size_t>(k + 3)]);
        if (column > 0)
            selectable.SetLeft(cells[static_cast<size_t>(k - 1)]);
        if (column < 2)
            selectable.SetRight(cells[static_cast<size_t>(k + 1)]);
        selectable.SetOnSelect(
            [this](X::Space& space, X::Entity entity)
            {
                UI::PlaySound(UI::kSoundFocusMoved);
                UI::PlaceRelativeTo(space, cells[kOutline], entity, {0.0f, 0.0f});
            });
        selectable.SetOnAccept([this](X::Space&, X::Entity entity) { OnCellAccepted(entity); });
    }

    cursor = UIVirtualCursor::Create(world, {100.0f, 100.0f});
    world.GetComponent<CUIContext>(contextRoot).Activate();
    // Hides the eighteen marks made above and starts with X to move.
    Reset();
}

TicTacToeScene::~TicTacToeScene() = default;

// The board and the sprites are reset together, so the picture does not keep marks that the board
// has dropped.
void TicTacToeScene::Reset()
{
    board.Reset();
    for (int k = 0; k < 9; ++k)
    {
        UI::SetVisible(world, xMarks[static_cast<size_t>(k)], false);
        UI::SetVisible(world, oMarks[static_cast<size_t>(k)], false);
    }
}

void TicTacToeScene::OnCellAccepted(X::Entity entity)
{
    // The loop turns the entity back into its index; an entity that is no cell would count as cell
    // 0.
    int cell = 0;
    for (int k = 0; k < 9; ++k)
        if (cells[static_cast<size_t>(k)] == entity)
            cell = k;
    // Read before Accept, which flips currentPlayer when it places; afterwards it would name the
    // opponent and show the wrong mark.
    const int player = board.currentPlayer;
    switch (board.Accept(cell))
    {
    case TicTacToe::AcceptResult::Cleared:
        // Accept has already emptied the board; this call is needed to hide the sprites.
        Reset();
        break;
    case TicTacToe::AcceptResult::Placed:
        UI::SetVisible(world, (player == TicTacToe::kX ? xMarks : oMarks)[static_cast<size_t>(cell)], true);
        UI::PlaySound(UI::kSoundAccepted);
        break;
    case TicTacToe::AcceptResult::Ignored:
        break;
    }
}

void TicTacToeScene::HandleInput(const Input::MappedInput& input)
{
    // Static, so the names are built on the first call only.
    static const Input::MappedName kDown("ACTION_Down"), kUp("ACTION_Up"), kRight("ACTION_Right"), kLeft("ACTION_Left"),
        kAccept("ACTION_Accept"), kBack("ACTION_BACK");
    CUIContext& context = world.GetComponent<CUIContext>(contextRoot);
    // One event yields at most one action, the first match in this order.
    if (input.HasAction(kDown))
        context.NavigateDown();
    else if (input.HasAction(kUp))
        context.NavigateUp();
    else if (input.HasAction(kRight))
        context.NavigateRight();
    else if (input.HasAction(kLeft))
        context.NavigateLeft();
    else if (input.HasAction(kAccept))
        context.Accept();
    else if (input.HasAction(kBack))
        ExtraGames::ReplaceScenesByName(Engine::Get()->sceneManager, ExtraGames::kMainMenuSceneName);
}

void TicTacToeScene::Update(float dt)
{
    cursor->Update(dt);
}
