#include "safewrite.h"

#include "usbstick.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vyx {

namespace {

// Sets `cause` to the step, the path and the reason in errno; false.
bool failed(std::string &cause, const char *step, const std::string &path, int error)
{
    cause = std::string(step) + " " + path + ": " + std::strerror(error);
    return false;
}

std::string folderOf(const std::string &path)
{
    const std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes `folder` and its missing parents; each new one is flushed into its
// parent, so that a power cut cannot take the folder back from under a file
// written into it.
bool makeFolders(const std::string &folder, std::string &cause)
{
    struct stat existing;
    if (::stat(folder.c_str(), &existing) == 0)
        return S_ISDIR(existing.st_mode) || failed(cause, "make folder", folder, ENOTDIR);
    const std::string parent = folderOf(folder);
    if (parent != folder && !makeFolders(parent, cause))
        return false;
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
        return failed(cause, "make folder", folder, errno);
    return flushToMedium(parent) || failed(cause, "flush folder", parent, errno);
}

// Creates a new temporary file beside `path`: its descriptor, or -1 with
// `temporary` naming what could not be created.
int createTemporary(const std::string &path, mode_t mode, std::string &temporary)
{
    static std::atomic<unsigned> counter{0};
    const std::string::size_type slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A name left by a crash of an earlier run with the same pid is skipped.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder + "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(counter++);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Writes all of `data` to `fd`, going on after short writes.
bool writeAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// Fills the new temporary file `fd` with `data` and flushes it: nullptr, or
// the step that failed with its reason in errno. `existing` is the file it
// replaces, whose permission bits it takes.
const char *fillTemporary(int fd, std::string_view data, const struct stat *existing)
{
    if (existing && ::fchmod(fd, existing->st_mode & 07777) != 0)
        return "set the mode of";
    if (!writeAll(fd, data))
        return "write";
    // A delayed allocation that finds the medium full fails only here.
    if (::fsync(fd) != 0)
        return "flush";
    struct stat written;
    if (::fstat(fd, &written) != 0)
        return "check";
    if (written.st_size != static_cast<off_t>(data.size())) {
        errno = EIO;
        return "check the size of";
    }
    return nullptr;
}

// Renames `temporary` over `path` and flushes the folder; a failed rename
// removes `temporary`.
bool renameInPlace(const std::string &temporary, const std::string &path, std::string &cause)
{
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        failed(cause, "rename over", path, errno);
        ::unlink(temporary.c_str());
        return false;
    }
    const std::string folder = folderOf(path);
    return flushToMedium(folder) || failed(cause, "flush folder", folder, errno);
}

} // namespace

bool writeFileSafely(const std::string &path, std::string_view data, std::string &cause, mode_t newFileMode)
{
    if (!makeFolders(folderOf(path), cause))
        return false;
    struct stat existing;
    const bool replacing = ::stat(path.c_str(), &existing) == 0;
    std::string temporary;
    const int fd = createTemporary(path, newFileMode, temporary);
    if (fd < 0)
        return failed(cause, "create", temporary, errno);

    const char *step = fillTemporary(fd, data, replacing ? &existing : nullptr);
    int error = errno;
    if (::close(fd) != 0 && !step) {
        step = "close";
        error = errno;
    }
    if (step) {
        failed(cause, step, temporary, error);
        ::unlink(temporary.c_str());
        return false;
    }
    return renameInPlace(temporary, path, cause);
}

bool replaceFile(const std::string &temporary, const std::string &path, std::string &cause)
{
    if (!flushToMedium(temporary)) {
        failed(cause, "flush", temporary, errno);
        ::unlink(temporary.c_str());
        return false;
    }
    return renameInPlace(temporary, path, cause);
}

} // namespace vyx
