/*
 * Brings an update package onto the SD card's update partition and checks it there.
 * transferUpdatePackageToLocalPartition sets the order: mount, empty, fetch and unpack from the
 * chosen source, verify the checksums and, for USB, compare the version last. Its two transfer
 * helpers answer 1 for success, while it answers 0 itself, so their results must not be passed on
 * unchanged. fetchVersionFromSftpServer stands apart: it brings in the server's version file
 * alone, which the WLAN check compares.
 */
#include "fetch.h"

#include "devicepath.h"
#include "helper.h"
#include "hostops.h"
#include "updateconstants.h"
#include "wrenutils.h"

using namespace UpdateConstants;
using vyx::devicePath;

namespace {

std::string updateDir()
{
    return devicePath(UPDATE_DIR);
}

// The stick's package is taken only when it is newer: 0, else 2 older or the
// same, 9 incompatible or unreadable.
int usbPackageVersionCode(const unsigned *version)
{
    std::string text;
    // This file comes out of the unpacked package, so it can be read only after the extraction.
    // The read's outcome is not examined: an empty text does not scan as four numbers and ends in
    // 9.
    readFile(updateDir() + "/update/versions/updateSwVersion.txt", text);
    switch (SU_Helper::checkVersions(version, text)) {
    case 1:
        return 0;
    case 0:
        d_syslog(6, "transferUpdatePackageToLocalPartition(): error, checkVersions() negative\n");
        return 2;
    default:
        d_syslog(6, "transferUpdatePackageToLocalPartition(): error, package version incompatible or unreadable\n");
        return 9;
    }
}

} // namespace

int SU_Fetch::transferUpdatePackageToLocalPartition(tag_SC_UpdateSource_t source, const unsigned *version,
                                                    const std::string &server, const std::string &directory,
                                                    bool)
{
    d_syslog(6, "transferUpdatePackageToLocalPartition(): fetch update data ...\n");
    if (!SU_Helper::mountPartition(SD_PART_UPDATE, MOUNT_SDUPDATE)) {
        d_syslog(6, "transferUpdatePackageToLocalPartition(): error, failed to create mount directory or failed to "
                    "mount sdcard update partition\n");
        return 9;
    }
    // Must follow the mount: before it, the path would name the bare mount directory and not the
    // partition. Emptying keeps files of an earlier package from mixing with the new one.
    clearDirectory(devicePath(MOUNT_SDUPDATE));
    if (source == SC_UPDATE_SOURCE_WLAN) {
        if (!transferDataFromSftpServerToUpdatePartition(server, directory)) {
            // Takes away what a failed download or a partial extraction left in the update
            // directory.
            removeDirectory(updateDir());
            d_syslog(6, "transferUpdatePackageToLocalPartition(): error, failed fetching update package over WLAN or "
                        "failed to extract data to local sdcard update partition\n");
            return 4;
        }
    } else if (source == SC_UPDATE_SOURCE_USB) {
        if (!transferDataFromUsbToUpdatePartition()) {
            d_syslog(6, "transferUpdatePackageToLocalPartition(): error, failed to extract data from usb stick to "
                        "sdcard update partition\n");
            return 9;
        }
    } else {
        d_syslog(6, "transferUpdatePackageToLocalPartition(): error, wrong parameters on call of function "
                    "fetchUpdatePackageToLocalPartition()\n");
        return 9;
    }
    // Verified before the version is judged: a debug update goes on with an
    // older package, which must not be a damaged one.
    if (!SU_Helper::verifyUpdateFile()) {
        d_syslog(6, "transferUpdatePackageToLocalPartition(): error, update file verification failed, Update file "
                    "either invalid or damaged.\n");
        return 9;
    }
    // The stick's package is compared here because checkUpdateUSB looks for the file alone,
    // whereas checkUpdateWLAN compares the server's version itself. With 2 the verified package
    // stays unpacked, so a caller can still go on with it.
    return source == SC_UPDATE_SOURCE_USB ? usbPackageVersionCode(version) : 0;
}

int SU_Fetch::transferDataFromUsbToUpdatePartition()
{
    d_syslog(6, "transferDataFromUsbToUpdatePartition(): extracting update package and transfering data from usb "
                "stick to update directory\n");
    const std::string dir = updateDir();
    // The result of creating the directory is not examined; the extraction decides what is
    // returned.
    if (!fileOrPathExists(dir))
        createDirectory(dir);
    return extractFile(devicePath("/mnt/usb/" + PACKAGE_FILE), dir);
}

int SU_Fetch::transferDataFromSftpServerToUpdatePartition(const std::string &server, const std::string &directory)
{
    d_syslog(6, "transferDataFromSftpServerToUpdatePartition(): transfering data from sftp server to update "
                "partition\n");
    const std::string dir = updateDir();
    const std::string local = dir + "/" + PACKAGE_FILE;
    const std::string remote = SFTP_BASE_DIR + directory + "/" + PACKAGE_FILE;
    // The download reports 0 for success, the reverse of this method's own 1.
    if (downloadFileFromSFTP(server, remote, local, SFTP_USER, SFTP_PASSWORD) != 0) {
        d_syslog(6, "trigger update: error, fetching update file from sftp server failed\n");
        return 0;
    }
    d_syslog(6, "trigger update: extracting update package\n");
    if (!extractFile(local, dir)) {
        // Removes the archive alone; files already extracted are left to the caller, which removes
        // the whole directory. After a good extraction the archive stays beside its contents.
        removeFile(local);
        return 0;
    }
    return 1;
}

int SU_Fetch::fetchVersionFromSftpServer(std::string server, std::string directory, std::string &text)
{
    const std::string local = devicePath(DATA_DIR + "/" + SERVER_VERSION_FILE);
    // A file left from an earlier check goes first, so the text read below comes from this
    // download.
    removeFile(local);
    const std::string remote = SFTP_BASE_DIR + directory + "/" + SERVER_VERSION_FILE;
    if (const int status = downloadFileFromSFTP(server, remote, local, SFTP_USER, SFTP_PASSWORD))
        return status;
    // The returned 0 speaks for the download, not for this read. A text without four numbers shows
    // up in the caller, where checkVersions answers 4.
    readFile(local, text);
    removeFile(local);
    return 0;
}
