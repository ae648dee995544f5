#include "Support/TestSupport.h"

#include <cstdlib>
#include <random>
#include <stdexcept>

namespace TestSupport
{
std::filesystem::path SourceDir()
{
    const char* dir = std::getenv("KORVANE_SOURCE_DIR");
    if (dir == nullptr || *dir == '\0')
        throw std::runtime_error("KORVANE_SOURCE_DIR is not set; run the tests through ctest");
    return dir;
}

TempDir::TempDir(const std::string& prefix)
{
    std::random_device device;
    std::mt19937_64 random(device());
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        auto candidate = std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(random()));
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
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

ScopedEnv::ScopedEnv(std::string name, const char* value) : m_name(std::move(name))
{
    if (const char* old = std::getenv(m_name.c_str()))
    {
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
    if (m_hadOld)
        setenv(m_name.c_str(), m_old.c_str(), 1);
    else
        unsetenv(m_name.c_str());
}
} // namespace TestSupport
