/*
 * Stores the cells as columns of rows and drives two short animations on them, an outline flash
 * and a tile pop. Resize makes the cells and sets the size that bounds the other loops. Highlight
 * and ShowTile write a starting state and load a timer, which Update then runs down, writing the
 * new colour or scale to the components on each step. At, ShowTile and HideTile do no bounds
 * check, so callers ask Contains first.
 */
#include "Game/LevelEditor/Grid.h"

#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/Rendering/CRender.h"
#include "Game/Rendering/CUniformsForward.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace LevelEditor
{
namespace
{
void SetShown(X::Space& space, X::Entity entity, bool shown)
{
    if (space.HasComponent<CRender>(entity))
        space.GetComponent<CRender>(entity).visible = shown;
}

void SetColour(X::Space& space, X::Entity entity, glm::vec4 colour)
{
    if (space.HasComponent<CUniformsForward>(entity))
        space.GetComponent<CUniformsForward>(entity).colour = colour;
}

void SetScale(X::Space& space, X::Entity entity, float scale)
{
    if (space.HasComponent<CTransform>(entity))
        space.GetComponent<CTransform>(entity).SetScale({scale, scale});
}

// 1 - remaining / duration in [0, 1]; 0 for a zero duration.
float Progress(float remaining, float duration)
{
    if (duration == 0.0f)
        return 0.0f;
    // The clamp matters on an animation's last step, when the timer has dropped below zero: -0.01
    // left of 0.2 would give 1.05 and is held at 1.
    return std::clamp(1.0f - remaining / duration, 0.0f, 1.0f);
}
} // namespace

void Grid::Cell::Update(float dt)
{
    if (flashTimer > 0.0f)
    {
        flashTimer -= dt;
        // Falls from white to 0.2, the grey of kOutlineRest. With 0.1 of 0.2 seconds left the
        // shade is 1 - 0.8 * 0.5 = 0.6.
        const float shade = 1.0f - 0.8f * Progress(flashTimer, flashDuration);
        outlineColour = {shade, shade, shade, outlineColour.a};
        SetColour(*space, outline, outlineColour);
    }
    if (popTimer > 0.0f)
    {
        popTimer -= dt;
        // Runs from 1 down to 0, so the last step gives (1 - 0) * 0.6 + 0.2 = 0.8, exactly
        // kTileScale.
        const float f = 1.0f - Progress(popTimer, popDuration);
        // Back ease-out: from 0.2 past 0.8 (about 1.03 half-way) and back.
        tileScale = (1.0f - (f * f * f - f * std::sin(std::numbers::pi_v<float> * f))) * 0.6f + 0.2f;
        SetScale(*space, tile, tileScale);
    }
}

Grid::Grid(X::Space& worldSpace) : space(&worldSpace) {}

// The builder runs once per cell, when the cell is made, so it has to be set before the Resize
// that makes the cells. The Cell reference it gets points into the column's vector and may dangle
// once that column grows, so a builder must not keep it.
void Grid::MakeCell(std::vector<Cell>& column, int32_t columnIndex, int32_t rowIndex)
{
    Cell& cell = column.emplace_back();
    cell.outline = space->CreateEntity();
    cell.tile = space->CreateEntity();
    cell.space = space;
    if (cellBuilder)
        cellBuilder(*space, cell, {columnIndex, rowIndex});
}

void Grid::Resize(int32_t columnCount, int32_t rowCount)
{
    // Negative counts become 0 here; the casts to size_t below would otherwise turn them into huge
    // numbers.
    columnCount = std::max(columnCount, 0);
    rowCount = std::max(rowCount, 0);
    if (columns.size() < static_cast<size_t>(columnCount))
        columns.reserve(columnCount);
    for (int32_t c = 0; c < columnCount; ++c)
    {
        if (static_cast<size_t>(c) == columns.size())
            columns.emplace_back();
        // Each column's own count: one made while the grid was shorter has
        // fewer rows than the first column.
        std::vector<Cell>& column = columns[c];
        column.reserve(std::max<size_t>(column.size(), rowCount));
        for (int32_t r = static_cast<int32_t>(column.size()); r < rowCount; ++r)
            MakeCell(column, c, r);
    }
    // Visits the cells made earlier too, so those cut off by shrinking get hidden. Their tileShown
    // is cleared as well, which means that growing the grid again brings back the outline but not
    // the old tile.
    for (size_t c = 0; c < columns.size(); ++c)
    {
        for (size_t r = 0; r < columns[c].size(); ++r)
        {
            Cell& cell = columns[c][r];
            const bool inside = c < static_cast<size_t>(columnCount) && r < static_cast<size_t>(rowCount);
            if (!inside)
            {
                SetShown(*space, cell.tile, false);
                cell.tileShown = false;
            }
            SetShown(*space, cell.outline, inside);
        }
    }
    size = {columnCount, rowCount};
}

void Grid::ForEach(const CellVisitor& visitor)
{
    for (int32_t c = 0; c < size.x; ++c)
        for (int32_t r = 0; r < size.y; ++r)
            visitor(*space, columns[c][r], {c, r});
}

glm::vec2 Grid::GetSize() const
{
    return {static_cast<float>(size.x) * cellSize, static_cast<float>(size.y) * cellSize};
}

// With 12-unit cells, (30, 13) gives 2.5 and 1.08, so column 2, row 1.
glm::ivec2 Grid::WorldToCell(glm::vec2 world) const
{
    return {static_cast<int32_t>(world.x / cellSize), static_cast<int32_t>(world.y / cellSize)};
}

bool Grid::Contains(glm::ivec2 cell) const
{
    return cell.x >= 0 && cell.x < size.x && cell.y >= 0 && cell.y < size.y;
}

void Grid::Highlight(glm::vec2 world)
{
    const glm::ivec2 index = WorldToCell(world);
    if (!Contains(index))
        return;
    Cell& cell = At(index);
    // Highlighting a cell that is still flashing starts its flash over from white.
    cell.flashTimer = cell.flashDuration;
    cell.outlineColour = {1.0f, 1.0f, 1.0f, 1.0f};
    SetColour(*space, cell.outline, cell.outlineColour);
}

void Grid::ShowTile(glm::ivec2 index, glm::vec3 colour, bool instant)
{
    Cell& cell = At(index);
    if (instant)
    {
        // Stops a pop that may be under way; Update would otherwise overwrite the full scale on
        // its next step.
        cell.popTimer = 0.0f;
        cell.tileScale = kTileScale;
    }
    else
    {
        cell.popTimer = cell.popDuration;
        cell.tileScale = kPopStartScale;
    }
    SetScale(*space, cell.tile, cell.tileScale);
    cell.tileColour = {colour, 1.0f};
    SetColour(*space, cell.tile, cell.tileColour);
    cell.tileShown = true;
    SetShown(*space, cell.tile, true);
}

// Leaves the timer, scale and colour alone, since ShowTile sets them afresh.
void Grid::HideTile(glm::ivec2 index)
{
    Cell& cell = At(index);
    cell.tileShown = false;
    SetShown(*space, cell.tile, false);
}

void Grid::HideAllTiles()
{
    for (int32_t c = 0; c < size.x; ++c)
        for (int32_t r = 0; r < size.y; ++r)
            HideTile({c, r});
}

// Steps only cells inside the size. The timers of cells cut off by shrinking stand still until the
// grid covers them again.
void Grid::Update(float dt)
{
    for (int32_t c = 0; c < size.x; ++c)
    {
        Cell* column = columns[c].data();
        for (int32_t r = 0; r < size.y; ++r)
            column[r].Update(dt);
    }
}

size_t Grid::GetMadeCellCount() const
{
    size_t count = 0;
    for (const std::vector<Cell>& column : columns)
        count += column.size();
    return count;
}
} // namespace LevelEditor
