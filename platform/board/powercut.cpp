/*
 * Records cut points and models lost writes by file times. A sync rewrites a mark file and waits
 * for the clock to move on; a cut then empties the regular files whose status changed later than
 * that mark. Before any mark exists, a cut empties nothing.
 */
#include "powercut.h"

#include "updateconstants.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using namespace UpdateConstants;

namespace board {

namespace {

bool later(const timespec &a, const timespec &b)
{
    // Strictly later: equal times count as flushed, which is why waitPastTick is needed.
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// Returns once a file touched now is later than `mark`. File times tick
// coarsely (milliseconds), and a file written in the mark's own tick would
// count as flushed.
void waitPastTick(const std::string &mark)
{
    struct stat m{};
    if (stat(mark.c_str(), &m) != 0)
        return;
    const std::string probe = mark + ".tick";
    for (;;) {
        std::ofstream{probe};
        struct stat p{};
        // The explicit touch gives the probe the current time on each round. A probe that cannot
        // be touched or read ends the wait instead of looping forever.
        if (utimensat(AT_FDCWD, probe.c_str(), nullptr, 0) != 0 || stat(probe.c_str(), &p) != 0
            || later(p.st_mtim, m.st_mtim))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::error_code ec;
    fs::remove(probe, ec);
}

} // namespace

void armCutPoints(const std::string &root)
{
    fs::create_directories(root + "/.board");
    std::ofstream(root + CUT_POINT_LOG, std::ios::trunc);
}

std::vector<std::string> cutPoints(const std::string &root)
{
    std::vector<std::string> calls;
    std::ifstream in(root + CUT_POINT_LOG);
    for (std::string line; std::getline(in, line);) {
        // The search resumes four characters on, past the inserted "ROOT". With root "/tmp/b",
        // "tar -C /tmp/b/x" becomes "tar -C ROOT/x".
        for (size_t at = line.find(root); at != std::string::npos; at = line.find(root, at + 4))
            line.replace(at, root.size(), "ROOT");
        calls.push_back(line);
    }
    return calls;
}

void markSynced(const std::string &root)
{
    fs::create_directories(root + "/.board");
    std::ofstream(root + SYNC_MARK, std::ios::trunc) << "synced\n";
    waitPastTick(root + SYNC_MARK);
}

void loseUnflushed(const std::string &root)
{
    struct stat mark{};
    if (stat((root + SYNC_MARK).c_str(), &mark) != 0)
        return;
    for (const std::string &dir : {MOUNT_SDCARD, SD_PART_LINUX, SD_PART_ROOTFS, SD_PART_UPDATE}) {
        // The error code makes a folder that does not exist an empty walk instead of an exception.
        std::error_code ec;
        for (fs::recursive_directory_iterator it(root + dir, ec), end; !ec && it != end; it.increment(ec)) {
            struct stat st{};
            // Status time is used because tar can set a file's modification time back, but not
            // this one. lstat keeps symbolic links from being followed to their targets.
            if (lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && later(st.st_ctim, mark.st_mtim))
                fs::resize_file(it->path(), 0, ec);
        }
    }
}

} // namespace board
