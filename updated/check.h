#pragma once
// The checks before an update: which system runs, the update state in the
// U-Boot environment, a package on the USB stick or a newer version on the
// update server; and, once after start-up, whether an update is to be resumed.

#include "msgcatalogue.h"

#include <string>

class SU_Check
{
public:
    SU_Check() = delete;

    // 1 when not booted from NAND (the fetch would overwrite the running SD
    // root) or for a wrong source; 6 unless updateState is "inactive"; else
    // the source's check. `version` holds the installed version's four numbers.
    static int checkForUpdate(tag_SC_UpdateSource_t source, const unsigned *version, bool debug,
                              const std::string &server, std::string &directory);
    // 0 when the stick holds the package, else 3.
    static int checkUpdateUSB();
    // 0 the server offers a newer version (or any with `debug`), 2 none newer,
    // 5 incompatible, 4 unreachable or unreadable. `directory` is cleared.
    static int checkUpdateWLAN(const unsigned *version, bool debug, const std::string &server,
                               std::string &directory);
    // 1 when the second stage is due. Settles a finished update ("updStepNand":
    // result "success" unless the installer left one) and one interrupted in
    // its first stage ("active" on a NAND boot: result "rollback"), each
    // setting updateState back to "inactive". Else 0.
    static int checkUpdateState();

    // "nand", "sdcard" or "" from the kernel command line; "" when unreadable.
    static std::string bootDevice();
};
