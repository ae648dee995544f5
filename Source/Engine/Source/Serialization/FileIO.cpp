#include "Engine/Source/Serialization/FileIO.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace Serialization
{
namespace
{
struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

bool WriteAll(int fd, std::span<const std::uint8_t> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size())
    {
        ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// Creates a fresh temporary file in the target's folder; -1 when none can be.
int CreateTemporaryBeside(const std::string& path, std::string& temporary)
{
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        temporary = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}
} // namespace

bool ReadWholeFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    if (path.empty())
        return false;
    std::FILE* raw = std::fopen(path.c_str(), "rb");
    if (raw == nullptr)
        return false;
    std::unique_ptr<std::FILE, FileCloser> file(raw);
    // A folder opens as a stream on Linux and reports a nonsense size.
    struct stat status;
    if (::fstat(::fileno(raw), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    if (std::fseek(raw, 0, SEEK_END) != 0)
        return false;
    long size = std::ftell(raw);
    if (size < 0 || static_cast<unsigned long>(size) > maxBytes || std::fseek(raw, 0, SEEK_SET) != 0)
        return false;
    bytes.resize(static_cast<std::size_t>(size));
    if (size > 0 && std::fread(bytes.data(), 1, bytes.size(), raw) != bytes.size())
    {
        bytes.clear();
        return false;
    }
    return true;
}

bool WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes)
{
    if (path.empty())
        return false;
    std::string temporary;
    int fd = CreateTemporaryBeside(path, temporary);
    if (fd < 0)
        return false;

    struct stat old;
    bool ok = true;
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    ok = ok && WriteAll(fd, bytes);
    // Without the flush a crash soon after the rename could leave an empty file
    // where the old one stood.
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}
} // namespace Serialization
