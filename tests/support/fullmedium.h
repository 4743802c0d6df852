#pragma once
// The two ways a medium refuses the rest of a file, for tests of code that
// must then keep the old file: a file-size limit on the process and a small
// tmpfs mounted over a folder.

#include "namespaces.h"

#include <sys/resource.h>

#include <memory>
#include <string>

namespace vyx::test {

// While it lives, no file the process writes grows past `bytes`: a write
// beyond fails with EFBIG (SIGXFSZ is ignored meanwhile). Restores the limit
// and the signal's handler at the end.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool ok() const { return m_ok; }

private:
    rlimit m_before{};
    void (*m_handler)(int) = nullptr;
    bool m_ok = false;
};

// A tmpfs of `bytes` mounted over the real folder `folder` (made when
// missing), in a mount namespace of the process's own (entered on first
// use; see enterNamespaces). Unmounted at the end; what the test wrote there
// goes with it.
class SmallMedium
{
public:
    SmallMedium(const std::string &folder, size_t bytes);
    ~SmallMedium();
    SmallMedium(const SmallMedium &) = delete;
    SmallMedium &operator=(const SmallMedium &) = delete;

    // False with error() when the namespace or the mount was refused; only
    // the machine's root is sure to get them.
    bool ok() const { return m_mounted; }
    const std::string &error() const { return m_error; }
    // Fills the medium with a hidden file until only `freeBytes` (whole
    // pages) are left; true when it could.
    bool fill(size_t freeBytes);

private:
    std::string m_folder;
    std::string m_error;
    bool m_mounted = false;
};

} // namespace vyx::test

// In a QtTest function: mounts a 64 KiB SmallMedium over `folder` into the
// std::unique_ptr `card` when `wanted`. Where the kernel refuses the mount,
// the machine's root fails the test and anyone else skips it.
#define VYX_SMALL_CARD(card, folder, wanted)                                                                \
    do {                                                                                                     \
        if (wanted) {                                                                                        \
            (card) = std::make_unique<vyx::test::SmallMedium>((folder), 64 * 1024);                          \
            if (!(card)->ok()) {                                                                             \
                QVERIFY2(!vyx::test::isMachineRoot(), (card)->error().c_str());                              \
                QSKIP((card)->error().c_str());                                                              \
            }                                                                                                \
        }                                                                                                    \
    } while (false)
