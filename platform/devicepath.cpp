#include "devicepath.h"

#include <cstdlib>

namespace vyx {

namespace {

bool startsWith(const std::string &s, const char *prefix)
{
    return s.rfind(prefix, 0) == 0;
}

bool isDevicePath(const std::string &path)
{
    // Resource and QML page paths resolve inside the program, not on disk.
    return !path.empty() && path[0] == '/' && !startsWith(path, "/qml/");
}

} // namespace

std::string deviceRoot()
{
    const char *root = std::getenv("VYX_ROOT");
    return root ? std::string(root) : std::string();
}

std::string devicePath(const std::string &path)
{
    std::string root = deviceRoot();
    if (root.empty() || !isDevicePath(path))
        return path;
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    if (root == "/")
        return path;
    return root + path;
}

} // namespace vyx
