#include "awnfile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

namespace {

const int kPathSize = 512;

long g_tempCounter = 0;

// The first of the temporary-directory variables that is set, else ".".
const char *tempDirectory()
{
    for (const char *name : {"AWNTMP", "TMP", "TEMP", "TMPDIR", "TEMPDIR"}) {
        if (const char *value = std::getenv(name))
            return value;
    }
    return ".";
}

long nextTempNumber()
{
    long n = g_tempCounter;
    g_tempCounter = n == LONG_MAX ? 0 : n + 1;
    return n;
}

} // namespace

const char *TempFileName(bool executable)
{
    static char path[kPathSize];
    const char *dir = tempDirectory();
    size_t dirLen = std::strlen(dir);
    if (dirLen > 0 && (dir[dirLen - 1] == '/' || dir[dirLen - 1] == '\\'))
        --dirLen;
    // Only existing names are skipped; any other failure (no such directory,
    // no right) ends the search instead of running through every number.
    for (;;) {
        int n = std::snprintf(path, sizeof path, "%.*s/%08ld.%s", static_cast<int>(dirLen), dir,
                              nextTempNumber(), executable ? "exe" : "awn");
        if (n < 0 || n >= kPathSize)
            return nullptr;
        int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            return path;
        }
        if (errno != EEXIST)
            return nullptr;
    }
}
