#pragma once
// Small helpers shared by the test executables: where the source tree is, and
// scratch folders that clean up after themselves.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace TestSupport
{
// The repository root: KORVANE_SOURCE_DIR when set (CTest sets it), else the
// source folder the build was configured from.
std::filesystem::path SourceDir();

// Writes `text` to `path` as it stands (binary), creating the parent folders.
void WriteText(const std::filesystem::path& path, std::string_view text);

// The whole file as text; empty when it cannot be read.
std::string ReadText(const std::filesystem::path& path);

// A fresh, empty folder under the system temporary folder, removed with
// everything in it when the object goes away.
class TempDir
{
  public:
    explicit TempDir(const std::string& prefix = "korvane-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& child) const { return m_path / child; }

  private:
    std::filesystem::path m_path;
};

// Things an outside file can be instead of a file, for the loaders that must
// refuse them without blocking: a FIFO with no writer (opening it for reading
// would wait for ever), a folder and /dev/zero (endless bytes). `reason` is a
// piece of the text the readers give for it.
struct NotAFile
{
    std::string kind;
    std::filesystem::path path;
    std::string reason;
};
// The FIFO and the folder are made as `folder`/`name`-fifo and `name`-folder.
std::vector<NotAFile> MakeNotAFiles(const std::filesystem::path& folder, const std::string& name = "entry");

// Sets an environment variable for the lifetime of the object and restores the
// previous value (or its absence) afterwards.
class ScopedEnv
{
  public:
    ScopedEnv(std::string name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string m_name;
    std::string m_old;
    bool m_hadOld = false;
};
} // namespace TestSupport
