#include "Engine/Source/Assets/ReadFileBytes.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

std::vector<std::uint8_t> ReadFileBytes(const std::string& path)
{
    // A folder opens as a stream on Linux and reports a nonsense size, so it is
    // refused up front rather than turned into a huge zero-filled buffer.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        throw std::runtime_error("ReadFileBytes: \"" + path + "\" is a folder, not a file");

    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        throw std::runtime_error("ReadFileBytes: cannot open \"" + path + "\"");
    const std::streamoff size = file.tellg();
    if (size < 0)
        throw std::runtime_error("ReadFileBytes: cannot take the size of \"" + path + "\"");

    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size), 0);
    file.seekg(0, std::ios::beg);
    if (size > 0 && !file.read(reinterpret_cast<char*>(bytes.data()), size))
        throw std::runtime_error("ReadFileBytes: read fewer than " + std::to_string(size) + " bytes of \"" + path +
                                 "\"");
    return bytes;
}
