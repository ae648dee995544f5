/*
 * Resolves the folder from environment variables alone, trying the data variable first and then
 * the home one, each through the same helper that accepts only absolute paths.
 */
#include "Engine/Source/Platform/UserDataFolder.h"

#include <cstdlib>

namespace Platform
{
namespace
{
std::optional<std::filesystem::path> AbsoluteFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    // An empty variable counts as unset.
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    std::filesystem::path path(value);
    if (!path.is_absolute())
        return std::nullopt;
    return path;
}
} // namespace

std::optional<std::filesystem::path> GetUserDataFolder()
{
    if (auto data = AbsoluteFromEnvironment("XDG_DATA_HOME"))
        return data;
    if (auto home = AbsoluteFromEnvironment("HOME"))
        return *home / ".local" / "share";
    return std::nullopt;
}
} // namespace Platform
