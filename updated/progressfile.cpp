#include "progressfile.h"

#include "devicepath.h"
#include "hostops.h"
#include "updateconstants.h"
#include "wrenutils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

namespace {

// Written by whichever thread enters the update state, taken by the main thread.
std::atomic<int> s_fd{-1};

std::string path()
{
    return vyx::devicePath(UpdateConstants::PROGRESS_FILE);
}

} // namespace

bool ProgressFile::create()
{
    const std::string file = path();
    if (fileOrPathExists(file) && !removeFile(file)) {
        d_syslog(6, "UpdateService: Error, removing old update state file\n");
        return false;
    }
    const int fd = ::open(file.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        d_syslog(6, "UpdateService: Error, creating update state file\n");
        return false;
    }
    // The installer may run under another user: the mode must not depend on the umask.
    fchmod(fd, 0666);
    const int old = s_fd.exchange(fd);
    if (old >= 0)
        ::close(old);
    return true;
}

int ProgressFile::take()
{
    return s_fd.exchange(-1);
}

void ProgressFile::remove(int fd)
{
    ::close(fd);
    removeFile(path());
}
