#include "standintools.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace vyx::test {
namespace {

const char *const unsetMark = "\x01";

} // namespace

std::string StandInTools::toolsDir()
{
    const char *source = std::getenv("VYX_SOURCE_DIR");
    if (!source)
        throw std::runtime_error("VYX_SOURCE_DIR is not set");
    return std::string(source) + "/tests/tools";
}

// The check comes before any change: a constructor that throws runs no destructor, so nothing
// would restore PATH.
StandInTools::StandInTools(const std::string &workDir)
{
    // Tests run as root: a missing stand-in would let the machine's own
    // mount, umount or reboot run instead.
    for (const char *tool : {"busybox", "df", "flash_eraseall", "fw_printenv", "fw_setenv", "mount",
                             "nandwrite", "reboot", "ubiformat", "umount"})
        if (access((toolsDir() + "/" + tool).c_str(), X_OK) != 0)
            throw std::runtime_error(std::string("stand-in tool missing: ") + tool);
    fs::create_directories(workDir);
    m_log = workDir + "/tool-calls.log";
    m_faults = workDir + "/tool-faults.txt";
    m_env = workDir + "/uboot-env.bin";
    std::ofstream(m_log).flush();
    std::ofstream(m_faults).flush();

    const char *path = std::getenv("PATH");
    const std::string newPath = toolsDir() + ":" + (path ? path : "/usr/bin:/bin");
    for (const auto &[name, value] : {std::pair<std::string, std::string>{"PATH", newPath},
                                      {"VYX_TOOL_LOG", m_log},
                                      {"VYX_TOOL_FAULTS", m_faults},
                                      {"VYX_UBOOT_ENV", m_env}}) {
        const char *old = std::getenv(name.c_str());
        // The mark keeps an unset variable apart from an empty one, which must come back as empty.
        m_saved.emplace_back(name, old ? old : unsetMark);
        setenv(name.c_str(), value.c_str(), 1);
    }
}

StandInTools::~StandInTools()
{
    for (const auto &[name, value] : m_saved) {
        if (value == unsetMark)
            unsetenv(name.c_str());
        else
            setenv(name.c_str(), value.c_str(), 1);
    }
}

std::vector<std::string> StandInTools::log() const
{
    std::vector<std::string> lines;
    std::ifstream in(m_log);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> StandInTools::calls() const
{
    std::vector<std::string> out;
    for (const std::string &line : log()) {
        // Cuts at the first blank: "3 reboot -f" becomes "reboot -f"; a line without a blank stays
        // whole.
        const size_t blank = line.find(' ');
        out.push_back(blank == std::string::npos ? line : line.substr(blank + 1));
    }
    return out;
}

void StandInTools::clearCalls() const
{
    std::ofstream(m_log, std::ios::trunc).flush();
}

void StandInTools::failCall(const std::string &tool, int nth, int status) const
{
    // Appended, so earlier faults stay; failCall("mount", 0, 32) adds "mount * 32".
    std::ofstream(m_faults, std::ios::app)
        << tool << ' ' << (nth > 0 ? std::to_string(nth) : "*") << ' ' << status << '\n';
}

void StandInTools::makeEnvironment(const std::vector<std::string> &variables) const
{
    const std::string text = m_env + ".txt";
    {
        // The inner block closes the file, so mkenvimage finds the text written out in full.
        std::ofstream out(text);
        for (const std::string &v : variables)
            out << v << '\n';
    }
    const std::string command = "mkenvimage -s 0x4000 -o '" + m_env + "' '" + text + "'";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("mkenvimage failed");
}

void StandInTools::eraseEnvironment() const
{
    std::ofstream(m_env, std::ios::binary | std::ios::trunc) << std::string(0x4000, '\xff');
}

} // namespace vyx::test
