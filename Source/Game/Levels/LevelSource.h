#pragma once
// The readable form the official levels are written in, turned into ".lvl"
// files by the LevelGenerator tool (target "OfficialLevels"):
//
//   ; comment lines start with ';'
//   name = Ascent
//   modes = Classic Neo Oddball      (any of the three, in any order)
//
//   then one line per row of the 40 by 23 grid, the top row first:
//   '#' Collider, '=' Platform, 'S' Spawn Point, 'O' Oddball Spawn, '.' empty.
//
// Every level has one layer at depth 0 and the category "Official".

#include "Game/Levels/LevelFile.h"

#include <string>
#include <string_view>

namespace LevelSource
{
inline constexpr int32_t kWidth = 40;
inline constexpr int32_t kHeight = 23;

// Throws std::runtime_error naming `origin` (a file name) and the line at fault.
LevelFile::Level Parse(std::string_view text, const std::string& origin);
} // namespace LevelSource
