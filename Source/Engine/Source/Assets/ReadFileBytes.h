#pragma once
// Whole-file reading for loaders that want a file's bytes in one piece (shader
// modules, shader reflection).

#include <cstdint>
#include <string>
#include <vector>

// The whole file, read in binary mode. Throws std::runtime_error naming the file
// when it cannot be opened, is not a regular file or cannot be read to its end;
// an empty file gives an empty vector.
std::vector<std::uint8_t> ReadFileBytes(const std::string& path);
