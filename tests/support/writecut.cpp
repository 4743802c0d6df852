#include "writecut.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace vyx::test {

WriteCut::WriteCut(std::string path)
    : m_path(std::move(path))
{
    if (::mkfifo(m_path.c_str(), 0644) != 0)
        return;
    // Open without a writer, so that the writer's own open does not wait.
    m_fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // One page: any report fills it, so the writer waits mid-write.
    if (m_fd >= 0 && ::fcntl(m_fd, F_SETPIPE_SZ, 4096) < 0)
        cut();
}

WriteCut::~WriteCut()
{
    cut();
    ::unlink(m_path.c_str());
}

bool WriteCut::writing() const
{
    pollfd fd{m_fd, POLLIN, 0};
    return m_fd >= 0 && ::poll(&fd, 1, 0) == 1 && (fd.revents & POLLIN);
}

void WriteCut::cut()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

} // namespace vyx::test
