#pragma once
// A robot's animation as text: one row per sheet cell, each row the parts
// of the figure in drawing order (back to front), each part placed at a
// point of the cell, turned and optionally mirrored. Every rendering of a
// robot (its index picture, its fixed colours, their damaged forms, the
// held-sword overlay) runs the same table, so the pictures line up pixel
// for pixel and the sword overlay follows the hand that holds it.
//
//   cells 105 65 20             cell width, height, columns of the sheet
//   0  Torso 44 30 0 | Head 45 20 -3 | Sword 60 38 80 mirror
//
// A placement is "<part> <x> <y> <degrees> [mirror]"; degrees turn clockwise
// on the picture (y grows downwards); "mirror" flips the part left to right
// about its own origin before turning it.

#include <filesystem>
#include <string>
#include <vector>

namespace Content
{
struct PartPlacement
{
    std::string part;
    float x = 0.0f;
    float y = 0.0f;
    float degrees = 0.0f;
    bool mirror = false;
};

struct PoseRow
{
    int cell = 0;
    std::vector<PartPlacement> placements;
};

struct PoseTable
{
    int cellWidth = 0;
    int cellHeight = 0;
    int columns = 0;
    std::vector<PoseRow> rows; // in file order; no cell twice
};

// Throws std::runtime_error "<file>:<line>: <what>".
PoseTable ReadPoseTable(const std::filesystem::path& path);
} // namespace Content
