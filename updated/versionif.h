#pragma once
// The device's versions and identity as the update daemon reads and sets
// them: the installed software version from the version file, the hardware
// version and device id from the U-Boot environment.

#include "msgcatalogue.h"

class SU_VersionIF
{
public:
    SU_VersionIF() = delete;

    // Reads the version file's first line; 0.0.0.0 when it is missing or
    // unreadable, fields that do not scan stay 0. Returns 0.
    static int getSwVersion(tag_SC_SwVersion_t *v);
    // Reads "hw_version"; -1.-1 when it is unreadable or does not scan. Returns 0.
    static int getHwVersion(tag_SC_HwVersion_t *v);
    // Reads "device_id"; -1 when it is unreadable or does not scan. Returns 0.
    static int getDeviceID(tag_SC_DeviceID_t *v);

    // Store the value in the U-Boot environment: 0 when it was written, 1
    // when not, so the caller keeps the value it had.
    static int setHwVersion(tag_SC_HwVersion_t *v);
    static int setDeviceID(tag_SC_DeviceID_t *v);
};
