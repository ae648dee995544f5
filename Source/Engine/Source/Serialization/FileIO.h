#pragma once
// Whole-file reading with a size cap, and atomic replacement of a file.
//
// Saved files are replaced, never rewritten in place: the new bytes go to a
// temporary file beside the target, which is then renamed over it. A failure
// at any step leaves the old file as it was and removes the temporary file.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Serialization
{
// Reads the file at `path` whole into `bytes` (replacing its content). False
// when the file cannot be opened or read, is not a regular file, or is larger
// than `maxBytes`.
bool ReadWholeFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes);

// Replaces the file at `path` with `bytes`. An existing file keeps its
// permission bits. False when anything fails; the old file is then untouched.
bool WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);
} // namespace Serialization
