#pragma once
// Decoders of what reaches the update daemon from outside: broker payloads,
// the software version file, the U-Boot values hw_version and device_id and
// the progress file's records, and package or server version texts. Plain functions without side effects, so the
// fuzz target drives exactly what the daemon runs.

#include "msgcatalogue.h"
#include "msgheader.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace refreshd {

// The record a received message carries, copied out of the broker's payload.
union ReceivedRecord
{
    SC_HwVersion_t hwVersion;   // (32,17)
    SC_DeviceID_t deviceId;     // (32,18)
    SC_Update_t update;         // (32,34), (49,20)
};

// Bytes of the record that the pair (appId, msgId) carries; 0 for pairs
// without a payload the daemon reads.
uint32_t recordSize(uint32_t appId, uint32_t msgId);

// Copies the record of a received message into `record`. False, reading
// nothing, when the payload is shorter than the pair's record; `payload`
// holds header.payloadSize bytes (null when 0).
bool decodeRecord(const sMsgHeader_t &header, const void *payload, ReceivedRecord &record);

// The installed version from the version file's first line, scanned as
// "%hu.%hu.%hu.%u"; fields that do not scan stay 0.
SC_SwVersion_t parseSwVersion(const std::string &firstLine);

// The hardware version from "<major>.<minor>"; false (and -1.-1) when two
// numbers do not scan.
bool parseHwVersion(const std::string &value, SC_HwVersion_t &version);

// The device id from a decimal value; false (and -1) when it does not scan.
bool parseDeviceId(const std::string &value, SC_DeviceID_t &id);

// The update state a one-letter progress record means: 'a' 3, 's' 4, 'r' 5,
// 'c' 6, anything else 0.
uint32_t progressState(char record);

// How many bytes of one read of the progress file are records to act on:
// every byte is a record, and a 'c' ends the reading, so what follows it in
// the same read is ignored.
size_t progressRecordsInRead(const char *data, size_t size);

// How a package or server version text compares with the installed version
// `installed` (four numbers): 1 newer, 0 older or the same, 2 incompatible
// (its second number differs, unless both first numbers are 0), 4 when the
// text does not scan as "%u.%u.%u.%u".
int compareVersions(const unsigned *installed, const std::string &text);

} // namespace refreshd
