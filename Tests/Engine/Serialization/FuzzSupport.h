#pragma once
// A scratch file for fuzz targets whose code under test reads from a path. It
// lives in memory-backed /dev/shm when there is one, so the saves' flushes cost
// nothing, and is named after the process so parallel jobs do not collide.

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace FuzzSupport
{
inline std::string ScratchPath(const char* suffix)
{
    std::string folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return folder + "/korvane-fuzz-" + std::to_string(getpid()) + suffix;
}

inline bool WriteScratch(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}
} // namespace FuzzSupport
