/*
 * Reads a whole file with no size limit and turns the reader's failure text into an exception that
 * also names the path.
 */
#include "Engine/Source/Assets/ReadFileBytes.h"

#include "Engine/Source/Serialization/FileIO.h"

#include <limits>
#include <stdexcept>

std::vector<std::uint8_t> ReadFileBytes(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!Serialization::ReadWholeFile(path, std::numeric_limits<std::size_t>::max(), bytes, why))
        throw std::runtime_error("ReadFileBytes: cannot read \"" + path + "\": " + why);
    return bytes;
}
