#pragma once

#include <sys/stat.h>

namespace vyx::test {

// Remembers which open file a descriptor number names. Another thread (a
// broker, a peer) may reuse a closed number at once, so a failing fcntl alone
// cannot show that the code under test closed it; comparing the file can.
class DescriptorProbe
{
public:
    explicit DescriptorProbe(int fd)
        : m_fd(fd)
    {
        m_valid = ::fstat(fd, &m_file) == 0;
    }

    // True while the number still names the file it named at construction.
    bool stillOpen() const
    {
        struct stat now {};
        return m_valid && ::fstat(m_fd, &now) == 0 && now.st_dev == m_file.st_dev
               && now.st_ino == m_file.st_ino;
    }

private:
    int m_fd;
    bool m_valid = false;
    struct stat m_file {};
};

} // namespace vyx::test
