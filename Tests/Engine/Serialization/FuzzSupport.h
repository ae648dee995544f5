#pragma once
// Helpers of the serialisation fuzz targets.
//
// ScratchPath: a scratch file for code under test that reads from a path. It
// lives in memory-backed /dev/shm when there is one, so the saves' flushes cost
// nothing, is named after the process so parallel jobs do not collide, and is
// removed when the fuzzer exits. One per target process.

#include "Engine/Source/Serialization/NBTBinary.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace FuzzSupport
{
inline std::string ScratchPath(const char* suffix)
{
    static std::string path;
    std::string folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    path = folder + "/korvane-fuzz-" + std::to_string(getpid()) + suffix;
    std::atexit([] { std::remove(path.c_str()); });
    return path;
}

inline bool WriteScratch(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}
// A parsed document must serialise to bytes that parse back and serialise to
// the same bytes again; traps otherwise.
inline void CheckBinaryRoundTrip(const ImNBT::Document& document)
{
    std::vector<std::uint8_t> first, second;
    ImNBT::Internal::SerializeBinary(document, first);
    ImNBT::Document again;
    if (!ImNBT::Internal::ParseBinary(again, first))
        __builtin_trap();
    ImNBT::Internal::SerializeBinary(again, second);
    if (first != second)
        __builtin_trap();
}
} // namespace FuzzSupport
