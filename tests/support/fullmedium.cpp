/*
 * Makes writes fail partway, either by lowering the process's file-size limit or by mounting a
 * small tmpfs over a folder. The tmpfs first needs a private mount namespace, which the process
 * enters once and keeps; fill() then uses up the space except for the pages a test wants left.
 */
#include "fullmedium.h"

#include "namespaces.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <vector>

namespace vyx::test {

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    if (getrlimit(RLIMIT_FSIZE, &m_before) != 0)
        return;
    // The default action of SIGXFSZ ends the process, so it is ignored before the limit drops.
    m_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit cut = m_before;
    // Only the soft limit changes; the hard one stays, so raising it again needs no privilege.
    cut.rlim_cur = bytes;
    m_ok = setrlimit(RLIMIT_FSIZE, &cut) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &m_before);
    std::signal(SIGXFSZ, m_handler);
}

namespace {

// The process's own mount namespace, in which nothing it mounts is seen
// outside; made once.
bool privateMounts(std::string &error)
{
    static bool entered = false;
    if (entered)
        return true;
    if (!enterNamespaces(CLONE_NEWNS, &error))
        return false;
    // A new namespace can still share mount events with the old one; this cuts the tie for the
    // whole tree.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        error = std::string("cannot make the mounts private: ") + std::strerror(errno);
        return false;
    }
    entered = true;
    return true;
}

} // namespace

SmallMedium::SmallMedium(const std::string &folder, size_t bytes)
    : m_folder(folder)
{
    if (!privateMounts(m_error))
        return;
    // If the folder cannot be made, the mount below fails and reports it.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const std::string options = "size=" + std::to_string(bytes);
    m_mounted = mount("vyx-small", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
    if (!m_mounted)
        m_error = "cannot mount a tmpfs on " + folder + ": " + std::strerror(errno);
}

SmallMedium::~SmallMedium()
{
    // Detaching works even while a file on the medium is still open.
    if (m_mounted)
        umount2(m_folder.c_str(), MNT_DETACH);
}

bool SmallMedium::fill(size_t freeBytes)
{
    const std::string filler = m_folder + "/.filler";
    const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const std::vector<char> page(4096, 'f');
    off_t size = 0;
    for (ssize_t n; (n = write(fd, page.data(), page.size())) > 0;)
        size += n;
    const bool full = errno == ENOSPC;
    // The space to free is rounded up to whole pages: 4096 stays one page, 4097 becomes two. With
    // 57344 bytes written and 4096 wanted free, the filler is cut to 53248. A request larger than
    // the filler makes this negative and fill() returns false.
    const off_t kept = size - static_cast<off_t>((freeBytes + 4095) / 4096 * 4096);
    const bool ok = full && kept >= 0 && ftruncate(fd, kept) == 0;
    close(fd);
    return ok;
}

} // namespace vyx::test
