/*
 * Locates the source tree, reads and writes whole files, and makes scratch folders, awkward paths
 * and environment settings for tests. TempDir and ScopedEnv do their work in the constructor and
 * undo it in the destructor, so the change lasts as long as the object. Setup that fails throws,
 * while ReadText gives an empty string instead.
 */
#include "Support/TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

namespace TestSupport
{
std::filesystem::path SourceDir()
{
    // CTest sets the variable; run by hand, a test still knows the tree it was
    // configured from.
    const char* dir = std::getenv("KORVANE_SOURCE_DIR");
    // A variable that is set but empty counts as unset.
    if (dir == nullptr || *dir == '\0')
        return KORVANE_CONFIGURED_SOURCE_DIR;
    return dir;
}

void WriteText(const std::filesystem::path& path, std::string_view text)
{
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!file)
        throw std::runtime_error("could not write " + path.string());
}

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TempDir::TempDir(const std::string& prefix)
{
    std::random_device device;
    std::mt19937_64 random(device());
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        auto candidate = std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(random()));
        // False means the name already exists, so a folder from another run is never adopted and
        // another name is tried. Other errors throw at once.
        if (std::filesystem::create_directory(candidate))
        {
            m_path = candidate;
            return;
        }
    }
    throw std::runtime_error("could not create a temporary folder for " + prefix);
}

TempDir::~TempDir()
{
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::vector<NotAFile> MakeNotAFiles(const std::filesystem::path& folder, const std::string& name)
{
    std::filesystem::create_directories(folder);
    const std::filesystem::path fifo = folder / (name + "-fifo");
    // mkfifo fails on an existing path, so a second call with the same folder and name throws.
    if (::mkfifo(fifo.c_str(), 0600) != 0)
        throw std::runtime_error("could not make the FIFO " + fifo.string());
    const std::filesystem::path directory = folder / (name + "-folder");
    std::filesystem::create_directory(directory);
    return {{"FIFO", fifo, "not a regular file"},
            {"folder", directory, "folder"},
            {"/dev/zero", "/dev/zero", "not a regular file"}};
}

ScopedEnv::ScopedEnv(std::string name, const char* value) : m_name(std::move(name))
{
    if (const char* old = std::getenv(m_name.c_str()))
    {
        // Copied because the text getenv points to may not survive the setenv below.
        m_old = old;
        m_hadOld = true;
    }
    if (value)
        setenv(m_name.c_str(), value, 1);
    else
        unsetenv(m_name.c_str());
}

ScopedEnv::~ScopedEnv()
{
    // The flag tells a variable that was empty from one that was absent; m_old is empty in both
    // cases.
    if (m_hadOld)
        setenv(m_name.c_str(), m_old.c_str(), 1);
    else
        unsetenv(m_name.c_str());
}
} // namespace TestSupport
