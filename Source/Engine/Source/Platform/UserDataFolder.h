#pragma once
// Where per-user data lives on Linux: the XDG data folder.

#include <filesystem>
#include <optional>

namespace Platform
{
// $XDG_DATA_HOME when it is set to an absolute path, else $HOME/.local/share when
// HOME is an absolute path; nothing when neither is usable. Relative values are
// ignored, as the XDG base-directory rules ask. Nothing is created.
std::optional<std::filesystem::path> GetUserDataFolder();
} // namespace Platform
