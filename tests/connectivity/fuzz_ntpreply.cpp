// A datagram from the network is outside input: every length and byte
// pattern must decode without fault.

#include "ntpreply.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const NtpReply reply(QByteArray(reinterpret_cast<const char *>(data), int(size)), QDateTime::currentDateTime());
    (void)reply.referenceTime();
    (void)reply.transmitTime();
    (void)reply.roundTripDelay();
    (void)reply.localClockOffset();
    return 0;
}
