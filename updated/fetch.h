#pragma once
// Fetching an update package into the update directory on the SD card, from
// the USB stick or the update server, and the server's version file.

#include "msgcatalogue.h"

#include <string>

class SU_Fetch
{
public:
    SU_Fetch() = delete;

    // Mounts the SD update partition and empties it, unpacks the package into
    // the update directory and verifies it against its checksum list. A USB
    // package must then be newer than `version` (four numbers): 2 when it is
    // older or the same, 9 when its version is incompatible or unreadable.
    // 0 ok, 4 WLAN fetch failed, 9 any other failure. The bool is not used.
    static int transferUpdatePackageToLocalPartition(tag_SC_UpdateSource_t source, const unsigned *version,
                                                     const std::string &server, const std::string &directory,
                                                     bool);
    // Unpacks the stick's package into the update directory. 1 ok, 0 not.
    static int transferDataFromUsbToUpdatePartition();
    // Downloads the server's package into the update directory and unpacks it
    // there. 1 ok, 0 not (a download that unpacked badly is removed).
    static int transferDataFromSftpServerToUpdatePartition(const std::string &server,
                                                           const std::string &directory);
    // The server's version file into `text`; the download's status, 0 ok.
    static int fetchVersionFromSftpServer(std::string server, std::string directory, std::string &text);
};
