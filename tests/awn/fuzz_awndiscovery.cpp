// Fuzzes the reading of a discovery reply: any datagram must be judged
// without reading beyond it, and a named address must be a valid one.
#include "tcpcom_p.h"

#include <arpa/inet.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 255)
        return 0; // a datagram is read into 255 bytes
    std::vector<char> datagram(data, data + size); // exact size: overreads show
    unsigned int address = 0x0100007F;
    int rc = TcpParseDiscoveryReply(datagram.data(), static_cast<int>(size), &address);
    if (rc != 0 && rc != 1 && rc != -47)
        std::abort();
    if (rc != 0 && address != 0x0100007F)
        std::abort(); // only an accepted reply may name the manager
    return 0;
}
