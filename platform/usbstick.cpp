/*
 * Asks the file system afresh on each call and keeps no state; devicePath maps the stick's paths,
 * while flushing takes its path as given.
 */
#include "usbstick.h"

#include "devicepath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vyx {

bool usbStickPresent()
{
    struct stat folder;
    struct stat node;
    return ::stat(devicePath(kUsbStickFolder).c_str(), &folder) == 0 && S_ISDIR(folder.st_mode)
        && ::stat(devicePath(kUsbStickDevice).c_str(), &node) == 0;
}

bool flushToMedium(const std::string &path)
{
    // Read-only is enough for fsync, and a folder cannot be opened for writing.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool flushed = ::fsync(fd) == 0;
    ::close(fd);
    return flushed;
}

} // namespace vyx
