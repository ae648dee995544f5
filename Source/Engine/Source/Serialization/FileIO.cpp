#include "Engine/Source/Serialization/FileIO.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Serialization
{
namespace
{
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

// Why a file of this kind is refused; empty for a regular file.
std::string KindProblem(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return "it is a folder, not a file";
    return "it is not a regular file (a FIFO, device or socket)";
}

std::string SystemError(int error)
{
    return std::strerror(error);
}
} // namespace

int OpenRegularFile(const std::string& path, std::string& why)
{
    if (path.empty())
    {
        why = "no path given";
        return -1;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
    {
        why = SystemError(errno);
        return -1;
    }
    struct stat status;
    if (::fstat(fd, &status) != 0)
        why = SystemError(errno);
    else
        why = KindProblem(status.st_mode);
    // Only a regular file is kept, and for one the flag changes nothing; it is
    // cleared so that nobody downstream meets a descriptor that claims otherwise.
    if (why.empty() && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        why = SystemError(errno);
    if (!why.empty())
    {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::FILE* OpenRegularFileStream(const std::string& path, std::string& why)
{
    int fd = OpenRegularFile(path, why);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr)
    {
        why = SystemError(errno);
        ::close(fd);
    }
    return file;
}

bool IsRegularFile(const std::string& path, std::string& why)
{
    struct stat status;
    if (path.empty())
        why = "no path given";
    else if (::stat(path.c_str(), &status) != 0)
        why = SystemError(errno);
    else
        why = KindProblem(status.st_mode);
    return why.empty();
}

bool ReadWholeFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes, std::string& why)
{
    bytes.clear();
    int fd = OpenRegularFile(path, why);
    if (fd < 0)
        return false;
    struct stat status;
    bool ok = ::fstat(fd, &status) == 0;
    if (!ok)
        why = SystemError(errno);
    else if (static_cast<std::uintmax_t>(status.st_size) > maxBytes)
    {
        why = "it is larger than " + std::to_string(maxBytes) + " bytes";
        ok = false;
    }
    if (ok)
        bytes.resize(static_cast<std::size_t>(status.st_size));
    // A file that shrinks while it is read is cut short, and one that grows
    // keeps only what it held when it was measured.
    std::size_t done = 0;
    while (ok && done < bytes.size())
    {
        ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
        {
            why = got < 0 ? SystemError(errno) : "it was cut short while it was read";
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    if (!ok)
        bytes.clear();
    return ok;
}

bool ReadWholeFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes)
{
    std::string why;
    return ReadWholeFile(path, maxBytes, bytes, why);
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
