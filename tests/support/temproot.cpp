/*
 * Creates a temporary folder and points VYX_ROOT at it, and the destructor undoes both. Device
 * paths are appended to the folder's path as they are, so they need their leading slash. The
 * variable belongs to the whole process and each object restores the value it found, so nested
 * roots must be destroyed in reverse order.
 */
#include "temproot.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace vyx::test {

TempRoot::TempRoot()
{
    std::string tmpl = (fs::temp_directory_path() / "vyxroot-XXXXXX").string();
    // mkdtemp writes the chosen name into tmpl itself, which is why m_path is set afterwards.
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("cannot create a temporary root");
    m_path = tmpl;
    // The old value is copied because setenv may invalidate the pointer; the flag tells an unset
    // variable from an empty one.
    if (const char *old = std::getenv("VYX_ROOT")) {
        m_hadPrevious = true;
        m_previous = old;
    }
    setenv("VYX_ROOT", m_path.c_str(), 1);
}

TempRoot::~TempRoot()
{
    if (m_hadPrevious)
        setenv("VYX_ROOT", m_previous.c_str(), 1);
    else
        unsetenv("VYX_ROOT");
    // The error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

std::string TempRoot::mkdir(const std::string &devicePath) const
{
    fs::create_directories(file(devicePath));
    return file(devicePath);
}

std::string TempRoot::write(const std::string &devicePath, const std::string &content) const
{
    std::string real = file(devicePath);
    fs::create_directories(fs::path(real).parent_path());
    std::ofstream(real, std::ios::binary) << content;
    return real;
}

std::string TempRoot::markMounted(const std::string &devicePath) const
{
    // The folder must exist before fs::canonical, which fails on a missing path.
    const std::string real = mkdir(devicePath);
    std::string listed = fs::canonical(real).string();
    // The table escapes blanks, as the kernel writes it.
    for (size_t at = listed.find(' '); at != std::string::npos; at = listed.find(' ', at))
        listed.replace(at, 1, "\\040");
    const std::string table = file("/proc/self/mountinfo");
    fs::create_directories(fs::path(table).parent_path());
    // Appending keeps mount points listed by earlier calls.
    std::ofstream(table, std::ios::app) << "100 1 0:100 / " << listed << " rw,relatime - standin test rw\n";
    return real;
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace vyx::test
