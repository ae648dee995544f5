#pragma once
// Two-player noughts and crosses on one shared focus. The rules are
// TicTacToe::Board; this scene shows its marks and moves the focus outline.
// Input comes through the scene's "UIContext" listener; Back returns to the
// main menu by its registered name. No winner is named: a finished board is
// cleared by the next accept.

#include "Engine/Source/Core/Scene.h"
#include "Engine/Source/Input/SceneInputListener.h"
#include "Game/ExtraGames/TicTacToeRules.h"

#include <array>
#include <glm/vec2.hpp>
#include <memory>

class UIVirtualCursor;

class TicTacToeScene : public Scene<TicTacToeScene>
{
  public:
    TicTacToeScene();
    ~TicTacToeScene() override;

    void Update(float dt) override;
    void HandleInput(const Input::MappedInput& input);
    void Reset();

    // Cell k is row k / 3 from the top, column k % 3.
    static glm::vec2 CellPosition(int cell);

    SceneInputListener<TicTacToeScene> inputListener;
    X::Entity contextRoot;
    std::array<X::Entity, 10> cells; // the nine cells, then the outline
    std::array<X::Entity, 9> xMarks;
    std::array<X::Entity, 9> oMarks;
    TicTacToe::Board board;
    std::shared_ptr<UIVirtualCursor> cursor;

  private:
    void OnCellAccepted(X::Entity cell);
};
