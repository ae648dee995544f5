#pragma once
// The level editor's field of cells: an outline sprite per cell with a
// coloured square inside it for the cell's tile. The grid knows nothing of
// tile types or of the level; the scene says which cells to fill in which
// colour and asks which cell lies under a world position.
//
// Cells are made by Resize and never destroyed: shrinking hides them, growing
// again shows them. Each column keeps its own count of rows, so a column made
// while the grid was short is filled up on its own when the grid grows taller.
//
// The drawn state (outline colour, square scale and colour) is kept in the
// cell and written to the cell's components where it has them, so a grid of
// bare cells (no sprites) animates the same.

#include "Engine/Source/ECS/Entity.h"

#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <utility>
#include <vector>

namespace X
{
class Space;
}

namespace LevelEditor
{
class Grid
{
  public:
    static constexpr float kCellSize = 12.0f;
    static constexpr float kTileScale = 0.8f;
    static constexpr float kPopStartScale = 0.2f;
    static constexpr glm::vec4 kOutlineRest{0.2f, 0.2f, 0.2f, 1.0f};

    struct Cell
    {
        X::Entity outline;
        X::Entity tile;
        X::Space* space = nullptr;
        float flashTimer = 0.0f;
        float flashDuration = 0.2f;
        float popTimer = 0.0f;
        float popDuration = 0.2f;
        glm::vec4 outlineColour = kOutlineRest;
        glm::vec4 tileColour{1.0f};
        float tileScale = kTileScale;
        bool tileShown = false;

        void Update(float dt);
    };

    using CellIndex = std::pair<int32_t, int32_t>;
    using CellBuilder = std::function<void(X::Space&, Cell&, CellIndex)>;
    using CellVisitor = std::function<void(X::Space&, Cell&, CellIndex)>;

    explicit Grid(X::Space& space);

    void SetCellBuilder(CellBuilder builder) { cellBuilder = std::move(builder); }
    void Resize(int32_t columnCount, int32_t rowCount);
    // Every cell inside the size, column by column, rows ascending.
    void ForEach(const CellVisitor& visitor);

    float GetCellSize() const { return cellSize; }
    // In world units: (columns x cell size, rows x cell size).
    glm::vec2 GetSize() const;
    glm::ivec2 GetCellCount() const { return size; }
    // Truncates toward zero, so a point less than a cell left of or below
    // the grid names column or row 0.
    glm::ivec2 WorldToCell(glm::vec2 world) const;
    bool Contains(glm::ivec2 cell) const;

    // Flashes the outline of the cell under the position; nothing outside.
    void Highlight(glm::vec2 world);
    // The cell must be inside the grid (Contains).
    void ShowTile(glm::ivec2 cell, glm::vec3 colour, bool instant);
    void HideTile(glm::ivec2 cell);
    void HideAllTiles();
    void Update(float dt);

    // Every cell ever made, shown or not; for tests and the benchmark.
    size_t GetMadeCellCount() const;
    Cell& At(glm::ivec2 cell) { return columns[cell.x][cell.y]; }

  private:
    void MakeCell(std::vector<Cell>& column, int32_t columnIndex, int32_t rowIndex);

    X::Space* space;
    std::vector<std::vector<Cell>> columns;
    CellBuilder cellBuilder;
    float cellSize = kCellSize;
    glm::ivec2 size{0, 0};
};
} // namespace LevelEditor
