#pragma once
// Writing generated files. Two build folders may build the same asset at once
// (both write into the shared Assets folder), so every file is written beside
// its target under a name of its own and renamed over it: a reader sees the
// old file or the new one, never half of one.

#include "Canvas.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace Content
{
// Throws std::runtime_error naming the path when the file cannot be written.
void WriteFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

std::vector<uint8_t> EncodePng(const Canvas& canvas);

// A make-style dependency file: `target` depends on every input.
void WriteDepfile(const std::filesystem::path& depfile, const std::filesystem::path& target,
                  const std::vector<std::filesystem::path>& inputs);
} // namespace Content
