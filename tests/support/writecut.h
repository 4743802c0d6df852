#pragma once
// A file that the code under test is about to write, laid out as a pipe the
// test holds open: the writer opens it and writes until the pipe (one page)
// is full, then waits in the middle of its write until the test cuts it. Its
// write then fails (EPIPE; SIGPIPE must be ignored in the process), as a
// write does when the medium goes away under it.

#include <string>

namespace vyx::test {

class WriteCut
{
public:
    // Makes the pipe at the real path `path`; see ok().
    explicit WriteCut(std::string path);
    // Closes the test's end and removes the pipe when it is still there.
    ~WriteCut();
    WriteCut(const WriteCut &) = delete;
    WriteCut &operator=(const WriteCut &) = delete;

    bool ok() const { return m_fd >= 0; }
    // Whether the writer has begun: its first bytes wait in the pipe.
    bool writing() const;
    // Closes the test's end: the write in progress fails.
    void cut();

private:
    std::string m_path;
    int m_fd = -1;
};

} // namespace vyx::test
