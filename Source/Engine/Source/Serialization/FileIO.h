#pragma once
// Whole-file reading with a size cap, and atomic replacement of a file.
//
// Every file that comes from outside is opened through OpenRegularFile: the
// open never blocks (a FIFO in a file's place would otherwise wait for a writer
// for ever) and anything but a regular file is refused before a byte is read, so
// /dev/zero cannot grow a buffer without bound and a folder is never taken for
// an empty file.
//
// Saved files are replaced, never rewritten in place: the new bytes go to a
// temporary file beside the target ("<target>.tmp-<pid>-<n>", the target's
// name cut short when the whole would pass the 255-byte limit), which is then
// renamed over it, and the folder is flushed so that the new name survives a
// power cut. A failure at any step leaves the old file as it was and removes the
// temporary file. A writer killed between writing and renaming cannot remove
// its own, so each save first sweeps the target's temporary files whose writing
// process is gone.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace Serialization
{
// A descriptor open for reading the regular file at `path` (links followed), or
// -1 with the reason in `why` ("it is a folder, not a file", the system's error
// text, ...). The caller closes it.
int OpenRegularFile(const std::string& path, std::string& why);
// The same as a binary stdio stream, or null with the reason. The caller closes it.
std::FILE* OpenRegularFileStream(const std::string& path, std::string& why);
// Whether `path` names a regular file, looked at without opening it; for
// libraries that insist on opening the file themselves. False with the reason.
bool IsRegularFile(const std::string& path, std::string& why);

// Reads the file at `path` whole into `bytes` (replacing its content). False,
// with the reason in `why`, when the file cannot be opened or read, is not a
// regular file, or is larger than `maxBytes`.
bool ReadWholeFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes, std::string& why);
// As above, for callers that only need to know whether it worked.
bool ReadWholeFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes);

// Replaces the file at `path` with `bytes`. An existing file keeps its
// permission bits. False when anything fails, with the system's reason in
// `why` ("Read-only file system", "No space left on device"); the old file is
// then untouched. The folder must exist.
bool WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, std::string& why);
bool WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);
} // namespace Serialization
