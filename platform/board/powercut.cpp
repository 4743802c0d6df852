#include "powercut.h"

#include "updateconstants.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace UpdateConstants;

namespace board {

namespace {

bool later(const timespec &a, const timespec &b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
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
}

void loseUnflushed(const std::string &root)
{
    struct stat mark{};
    if (stat((root + SYNC_MARK).c_str(), &mark) != 0)
        return;
    for (const std::string &dir : {MOUNT_SDCARD, SD_PART_LINUX, SD_PART_ROOTFS, SD_PART_UPDATE}) {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(root + dir, ec), end; !ec && it != end; it.increment(ec)) {
            struct stat st{};
            if (lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && later(st.st_ctim, mark.st_mtim))
                fs::resize_file(it->path(), 0, ec);
        }
    }
}

} // namespace board
