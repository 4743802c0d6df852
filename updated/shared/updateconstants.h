#pragma once
// The named texts that the update daemon Refresh_d and the installer deployer
// share: U-Boot variables and their values, progress letters, devices and
// mount points, backup files, package paths and the update server's data.
//
// Each is an immutable string built before main. Inline variables of one
// header are initialised in the order they are defined here, so every
// composed value comes after its parts. Paths are the device's: code maps a
// path into the test or desktop root with vyx::devicePath where it uses it.
// SFTP paths ("/sftp/...") are the server's and never mapped.

#include "msgcatalogue.h"

#include <string>

namespace UpdateConstants {

// ---- U-Boot environment variables and their values ---------------------------
inline const std::string UBOOT_VAR_UPDATE_STATE = "updateState";
inline const std::string UPDATE_STATE_INACTIVE = "inactive";
inline const std::string UPDATE_STATE_ACTIVE = "active";
inline const std::string UPDATE_STATE_STEP_SDCARD = "updStepSdcard";
inline const std::string UPDATE_STATE_STEP_NAND = "updStepNand";
inline const std::string UBOOT_VAR_DEVICE_ID = "device_id";
inline const std::string UBOOT_VAR_BOOT_FROM = "bootFrom";
inline const std::string BOOT_DEVICE_NAND = "nand";
inline const std::string BOOT_DEVICE_SDCARD = "sdcard";
inline const std::string BOOT_FROM_MMC = "mmc";
inline const std::string UBOOT_VAR_UPDATE_RESULT = "updateResult";
inline const std::string UPDATE_RESULT_SUCCESS = "success";
inline const std::string UPDATE_RESULT_ROLLBACK = "rollback";
inline const std::string UBOOT_VAR_UPDATE_ERROR = "updateError";
inline const std::string UPDATE_ERROR_UBOOT = "uboot";
// The installer's reason when U-Boot could be neither written nor put back.
inline const std::string UPDATE_ERROR_UBOOT_UNRESTORED = "update uboot restore failed";
inline const std::string UBOOT_VAR_UBOOT_VERSION = "ver";

// ---- progress letters of the progress file -----------------------------------
inline const std::string PROGRESS_CLOSE = "c";
inline const std::string PROGRESS_RESTORE = "r";
inline const std::string PROGRESS_ACTIVE = "a";
inline const std::string PROGRESS_SDCARD = "s";

// ---- devices and mount points ------------------------------------------------
inline const std::string MTD_UBOOT = "/dev/mtd0";
inline const std::string MTD_UBOOT_ENV = "/dev/mtd1";
inline const std::string MTD_KERNEL = "/dev/mtd2";
inline const std::string MTD_ROOTFS = "/dev/mtd3";
inline const std::string MTD_DTB = "/dev/mtd5";
inline const std::string MOUNT_SDCARD = "/mnt/sdcard";
inline const std::string MOUNT_SDLINUX = "/mnt/sdlinux";
inline const std::string MOUNT_SDROOTFS = "/mnt/sdrootfs";
inline const std::string MOUNT_SDUPDATE = "/mnt/sdupdate";
inline const std::string SD_PART_LINUX = "/dev/mmcblk0p1";
inline const std::string SD_PART_ROOTFS = "/dev/mmcblk0p2";
inline const std::string SD_PART_UPDATE = "/dev/mmcblk0p3";

// ---- backup files of the flash -----------------------------------------------
inline const std::string BACKUP_DIR = MOUNT_SDCARD + "/.backup";
inline const std::string BACKUP_UBOOT = BACKUP_DIR + "/uboot_dump.bin";
inline const std::string BACKUP_KERNEL = BACKUP_DIR + "/kernel_dump.bin";
inline const std::string BACKUP_ROOTFS = BACKUP_DIR + "/rootfs_dump.bin";
inline const std::string BACKUP_DTB = BACKUP_DIR + "/dtb_dump.bin";
inline const std::string BACKUP_UBOOT_ENV = BACKUP_DIR + "/uboot_env.bin";

// ---- the update package and where it goes --------------------------------------
// Package-relative paths have no leading separator; they are joined to the
// update directory with "/".
inline const std::string PACKAGE_FILE = "vyxV_update.tbz2";
inline const std::string DEVICETREE_FILE = "devicetree.dtb";
inline const std::string PKG_DEVICETREE = "update/firmware/" + DEVICETREE_FILE;
inline const std::string PKG_KERNEL = "update/firmware/uImage";
inline const std::string PKG_ROOTFS_ARCHIVE = "update/firmware/rootfs.tar.bz2";
inline const std::string PKG_ROOTFS_UBI = "update/firmware/rootfs.ubi";
inline const std::string PKG_UBOOT = "update/firmware/u-boot-tx6q-11x0.bin";
inline const std::string UBOOT_VERSION_TEXT = "U-Boot 2015.10-rc2 (Nov 14 2017 - 14:48:35 +0100)";
inline const std::string DATA_DIR = MOUNT_SDCARD + "/.vyx5";
inline const std::string PROGRESS_FILE = MOUNT_SDCARD + "/.vyx5/log/updatestatefifo";
inline const std::string BUSYBOX_SUBPATH = "/bin/busybox";
inline const std::string SDROOTFS_BUSYBOX = MOUNT_SDROOTFS + BUSYBOX_SUBPATH;
inline const std::string UPDATE_DIR = MOUNT_SDCARD + "/.update";
inline const std::string INSTALLER_DIR = UPDATE_DIR + "/update/installer";
inline const std::string INSTALLER_PATH = INSTALLER_DIR + "/Installer";
inline const std::string UPDATE_SCRIPT_PATH = UPDATE_DIR + "/update/scripts/performUpdate.sh";

// ---- the update server -------------------------------------------------------
// The same built-in name as the GUI's default, so both always name one server.
inline const std::string SFTP_HOST = SC_UPDATE_DEFAULT_SERVER;
inline const std::string SFTP_USER = "device";
inline const std::string SFTP_PASSWORD = "VQX#Panel_access+57";
inline const std::string SFTP_BASE_DIR = "/sftp";
inline const std::string SERVER_VERSION_FILE = "vyxV_version.txt";

} // namespace UpdateConstants
