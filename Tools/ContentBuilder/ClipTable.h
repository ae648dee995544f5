#pragma once
// The robots' animation clips as a table the art and the code share: each
// row a clip's name, its first sheet cell, its frame count, each frame's
// duration in milliseconds (one value for all, or one per frame, comma
// separated), whether it loops, its priority and its sprite offset.
//
//   # clip         first frames durations  loop priority offset-x offset-y
//   Idle           0     16     35         yes  0        9.5      -7.0
//   ThrowShuriken  63    3      50,30,40   no   2        9.5      -7.0

#include <filesystem>
#include <string>
#include <vector>

namespace Content
{
struct ClipRow
{
    std::string name;
    int first = 0;
    int frames = 0;
    std::vector<int> durationsMs; // one per frame
    bool loop = false;
    int priority = 0;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
};

// Throws std::runtime_error "<file>:<line>: <what>".
std::vector<ClipRow> ReadClipTable(const std::filesystem::path& path);
} // namespace Content
