#include "Engine/Source/Serialization/FileIO.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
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

constexpr std::string_view kTemporaryMark = ".tmp-";
// The longest file name the file systems we save to take (NAME_MAX), and the
// room a temporary name needs past its stem: the mark, a process id and a
// counter of up to ten digits each, and the dash between them.
constexpr std::size_t kNameLimit = 255;
constexpr std::size_t kTemporarySuffixRoom = kTemporaryMark.size() + 10 + 1 + 10;

// The part of the target's file name that starts its temporary files' names:
// the whole name when it leaves room for the suffix, else the name cut short
// (never inside a UTF-8 character). Two long targets that share the cut stem
// sweep each other's stale temporary files, which are garbage either way.
std::string_view TemporaryStem(std::string_view target)
{
    constexpr std::size_t room = kNameLimit - kTemporarySuffixRoom;
    if (target.size() <= room)
        return target;
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(target[cut]) & 0xC0) == 0x80)
        --cut;
    return target.substr(0, cut);
}

std::pair<std::string, std::string> SplitFolder(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// The writer of a temporary file of `target`, from its name, or 0 when the name
// is not one of that target's temporary files.
pid_t WriterOf(std::string_view name, std::string_view fullTarget)
{
    const std::string_view target = TemporaryStem(fullTarget);
    if (name.size() <= target.size() + kTemporaryMark.size() || name.substr(0, target.size()) != target ||
        name.substr(target.size(), kTemporaryMark.size()) != kTemporaryMark)
        return 0;
    std::string_view rest = name.substr(target.size() + kTemporaryMark.size());
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size())
        return 0;
    long long pid = 0;
    for (std::size_t i = 0; i < rest.size(); ++i)
    {
        if (i == dash)
            continue;
        if (rest[i] < '0' || rest[i] > '9')
            return 0;
        if (i < dash && (pid = pid * 10 + (rest[i] - '0')) > 0x7FFFFFFF)
            return 0;
    }
    return static_cast<pid_t>(pid);
}

// Removes the temporary files of `path` left by processes that no longer run.
// This process's own are never touched: another thread may be writing one.
void SweepStaleTemporaries(const std::string& path)
{
    const auto [folder, target] = SplitFolder(path);
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr)
        return;
    while (const dirent* entry = ::readdir(listing))
    {
        const pid_t writer = WriterOf(entry->d_name, target);
        if (writer <= 0 || writer == ::getpid())
            continue;
        if (::kill(writer, 0) != 0 && errno == ESRCH)
            ::unlinkat(::dirfd(listing), entry->d_name, 0);
    }
    ::closedir(listing);
}

// Makes the rename durable. A folder that cannot be flushed (some file systems
// refuse) still holds the new file, so this cannot fail the save.
void FlushFolderOf(const std::string& path)
{
    int fd = ::open(SplitFolder(path).first.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)::fsync(fd);
    ::close(fd);
}

// Creates a fresh temporary file in the target's folder; -1 when none can be,
// with errno saying why.
int CreateTemporaryBeside(const std::string& path, std::string& temporary)
{
    static std::atomic<unsigned> counter{0};
    const auto [folder, target] = SplitFolder(path);
    const std::string start = (folder == "/" ? "/" : folder + "/") + std::string(TemporaryStem(target));
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        temporary = start + std::string(kTemporaryMark) + std::to_string(::getpid()) + "-" + std::to_string(counter++);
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

bool WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, std::string& why)
{
    why.clear();
    if (path.empty())
    {
        why = "no path given";
        return false;
    }
    SweepStaleTemporaries(path);
    std::string temporary;
    int fd = CreateTemporaryBeside(path, temporary);
    if (fd < 0)
    {
        why = SystemError(errno);
        return false;
    }

    // The first failure's reason is kept: later steps only clean up.
    auto failed = [&why](bool ok)
    {
        if (!ok && why.empty())
            why = SystemError(errno);
        return !ok;
    };
    struct stat old;
    bool ok = true;
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ok = !failed(::fchmod(fd, old.st_mode & 07777) == 0);
    ok = ok && !failed(WriteAll(fd, bytes));
    // Without the flush a crash soon after the rename could leave an empty file
    // where the old one stood.
    ok = ok && !failed(::fsync(fd) == 0);
    ok = !failed(::close(fd) == 0) && ok;
    ok = ok && !failed(std::rename(temporary.c_str(), path.c_str()) == 0);
    if (!ok)
        ::unlink(temporary.c_str());
    else
        FlushFolderOf(path);
    return ok;
}

bool WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes)
{
    std::string why;
    return WriteFileAtomically(path, bytes, why);
}
} // namespace Serialization
