// Fuzzes the receive path with the bytes a network manager might send on a
// service's connection: telegrams of every kind, cut, foreign or malformed,
// file transfers included. Runs over the memory transport; the clock setter
// is replaced so that time telegrams never move the machine's clock.
#include "awnorder.h"
#include "awnseams.h"
#include "awnservice.h"
#include "awntelegram.h"
#include "tcpcom.h"

#include "memtransport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

int ignoreClock(time_t)
{
    return 0;
}

time_t fixedNow()
{
    return 1720000000;
}

char g_dir[] = "/tmp/fuzz_awnreceive.XXXXXX";

// Received files are removed after every input, so that runs do not fill
// the folder.
void removeReceivedFiles()
{
    DIR *d = opendir(g_dir);
    if (!d)
        return;
    while (dirent *e = readdir(d)) {
        if (e->d_name[0] != '.')
            unlinkat(dirfd(d), e->d_name, 0);
    }
    closedir(d);
}

bool setUp()
{
    if (!mkdtemp(g_dir))
        std::abort();
    setenv("AWNTMP", g_dir, 1);
    std::atexit([] {
        removeReceivedFiles();
        rmdir(g_dir);
    });
    AwnSetClockSetter(ignoreClock);
    AwnSetTimeSource(fixedNow);
    awntest::memInstall();
    return AwnInitCommunication(0, nullptr, 0, 0) == 0;
}

template <size_t N>
void checkText(const char (&member)[N])
{
    if (strnlen(member, N) >= N)
        std::abort();
}

void checkTelegram(const AWN_TELEGRAM &t)
{
    if (t.DataLength < 0 || t.DataLength > 1847)
        std::abort();
    checkText(t.Version);
    checkText(t.Sender);
    checkText(t.Key4);
    checkText(t.Text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = setUp();
    if (!ready)
        std::abort();
    awntest::memInstall();
    int handle = AwnOpenService("FUZZ", "NETMAN", '1', '0', 1, nullptr, '0', 0, nullptr, nullptr);
    if (handle != 1)
        std::abort();
    int sock = awntest::memLastSocket();
    awntest::memQueue(sock, std::string(reinterpret_cast<const char *>(data), size));
    awntest::memClosePeer(sock);
    for (int i = 0; i < 64; ++i) {
        int rc;
        if (i % 2) {
            AWN_C_CUSTSERV rec;
            rc = AwnReceiveOrder(handle, &rec, 5, '1', 0);
            if (rc == 0)
                checkText(rec.Order.OrderText43);
        } else {
            AWN_TELEGRAM t;
            rc = AwnReceive(handle, &t, 5, '1', 0);
            if (rc == 0)
                checkTelegram(t);
        }
        if (rc == -19 || rc == -6)
            break;
    }
    AwnCloseAllServices();
    removeReceivedFiles();
    return 0;
}
