#pragma once
// A stored level and its file: an NBT document with the extension ".lvl".
//
//   (root) / "level" / "name", "category"        strings
//                    / "scale" / "x", "y"         ints: columns and rows
//                    / "gamemodes"                string: the game-mode text
//                    / "layers"                   list of compounds, in order
//   layer  / "z_depth"                            int
//          / "tiles"                              list of compounds; absent when empty
//   tile   / "x", "y"                             ints: column and row
//          / "type"                               string: the tile type's display name
//
// Level files are outside input (players hand each other levels), so the
// import checks everything before it hands anything out: a missing or
// wrong-typed entry, a game-mode text that is not binary, or a grid size
// outside kMinSize to kMaxSize cells fails the whole import, and the record
// passed in is only replaced once the file has been read in full. A document
// without a "level" compound imports as an empty record (size 0 by 0); the
// caller decides what that means. Cells outside the grid are kept as stored.
//
// Game-mode text: a 16-bit set as 16 characters '0' or '1', most significant
// bit first, so the last character is bit 0 (Classic Deathmatch), then bit 1
// (Neo Deathmatch) and bit 2 (Oddball).

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace AssetRegistry
{
class Asset;
}

namespace LevelFile
{
// The grid sizes a file may declare, on either axis. The editor builds
// entities per cell, so a crafted size must not reach it.
inline constexpr int32_t kMinSize = 1;
inline constexpr int32_t kMaxSize = 256;

struct Layer
{
    int32_t zDepth = 0;
    // Column, then row, to tile type id; at most one tile per cell.
    std::unordered_map<int32_t, std::unordered_map<int32_t, uint32_t>> cells;

    friend bool operator==(const Layer&, const Layer&) = default;
};

struct Level
{
    int32_t width = 0;
    int32_t height = 0;
    std::string category;
    std::string name;
    std::vector<Layer> layers;
    std::string gameModes;

    friend bool operator==(const Level&, const Level&) = default;
};

// Reads the file into `level`. Throws std::runtime_error: "Failed to import
// the level file.\nThe file may have been deleted." when there is no file,
// else a one-line message naming the file and what is wrong (not NBT, the
// entry at fault); the record is unchanged then.
void Import(const std::string& path, Level& level);
// Writes the record, replacing the file atomically. Throws std::runtime_error
// when a tile's type has no name (nothing is written) or the file cannot be
// written (the old file stays).
void Export(const std::string& path, const Level& level);

void ImportAsset(const AssetRegistry::Asset& asset, Level& level);
void ExportAsset(const AssetRegistry::Asset& asset, const Level& level);

// The set of a game-mode text, from its first 16 characters; throws
// std::invalid_argument ("invalid bitset char") for any character other than
// '0' and '1', wherever it stands.
uint32_t ParseGameModes(std::string_view text);
// 16 characters, most significant bit first.
std::string FormatGameModes(uint32_t gameModes);
} // namespace LevelFile
