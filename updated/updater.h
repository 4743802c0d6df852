#pragma once
// Carrying out an update request: the checks, the fetch into the update
// directory, and the package's installer for the first stage; after the
// restart into the SD card, the installer again for the second stage.

#include "msgcatalogue.h"

#include <fstream>
#include <string>

class SU_Updater
{
public:
    SU_Updater() = delete;

    // The first stage failed with U-Boot neither written nor put back: the
    // device must not be switched off.
    static constexpr int UBOOT_UNRESTORED = 7;

    // 1 for a wrong source or a WLAN request without a server, else SU_Check's verdict.
    static int checkForUpdate(tag_SC_UpdateSource_t source, const tag_SC_SwVersion_t &version,
                              const std::string &server, std::string &directory, bool debug);
    // Fetches and verifies the package, marks the update active and runs the
    // first stage. 0 the installer ran (the device restarts), 1 wrong source,
    // 2 not newer (debug goes on with it), 3 no package on the stick, 4 WLAN
    // fetch failed, 9 any other failure, 6 no installer (after the rollback's
    // restart was asked for), UBOOT_UNRESTORED when the installer could
    // neither write U-Boot nor put it back. Every failure ends the daemon's progress
    // writes with "c" so that the GUI hears the end.
    static int triggerUpdate(tag_SC_UpdateSource_t source, const tag_SC_SwVersion_t &version,
                             const std::string &server, const std::string &directory, bool debug);
    // Sets updateState "active" and runs the installer, else (debug only) the
    // package's script, else rolls back. 0, 9 (it failed), UBOOT_UNRESTORED
    // or 6 (none found).
    static int triggerUpdateMechanism(bool debug);
    // Runs the installer (or the script) for the second stage, else rolls
    // back with the saved environment. 0, 9 or 6.
    static int resumeUpdate();
};

// Writes the closing letter "c", flushes and closes `progress`.
void closeFifo(std::ofstream &progress);
