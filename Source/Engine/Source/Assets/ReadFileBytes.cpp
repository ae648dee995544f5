#include "Engine/Source/Assets/ReadFileBytes.h"

#include "Engine/Source/Serialization/FileIO.h"

#include <limits>
#include <stdexcept>

std::vector<std::uint8_t> ReadFileBytes(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    if (!Serialization::ReadWholeFile(path, std::numeric_limits<std::size_t>::max(), bytes))
        throw std::runtime_error("ReadFileBytes: cannot read \"" + path +
                                 "\" (missing, not a regular file, or cut short)");
    return bytes;
}
