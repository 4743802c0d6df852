/*
 * Models a device as a directory tree in which flash partitions are plain files, and works out
 * whether it would start and from where. init() fills the tree with factory contents but keeps
 * partitions and settings already there; boot() reads the environment, follows its boot source to
 * one set of images and accepts them if their versions agree. A successful boot writes the kernel
 * command line and version file that programs in the tree can read. The functions share no memory,
 * only the files under `root`, so init() has to come before boot().
 */
#include "board.h"

#include "boardimage.h"
#include "powercut.h"
#include "updateconstants.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace fs = std::filesystem;
using namespace UpdateConstants;

namespace board {

namespace {

std::string readText(const fs::path &file)
{
    // A file that cannot be opened yields an empty string, not an error, and callers treat it like
    // an empty file.
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeText(const fs::path &file, const std::string &text)
{
    fs::create_directories(file.parent_path());
    // The temporary stream is closed at the end of the statement, so the text is in the file when
    // this returns.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// A flash partition holding `image` followed by erased bytes.
void writePartition(const fs::path &file, size_t size, const std::string &image)
{
    std::string data = image;
    // Erased flash reads as 0xff, so an empty image gives a fully erased partition. The resize
    // would also cut an image longer than `size`.
    data.resize(size, '\xff');
    writeText(file, data);
}

// The first line of a version file.
std::string firstLine(const fs::path &file)
{
    const std::string text = readText(file);
    // Without a newline, find returns npos and substr keeps the whole text.
    return text.substr(0, text.find('\n'));
}

// The kernel command line that the boot arguments script `script` sets:
// "setenv bootargs ..." without the variables it would expand.
std::string cmdlineOf(const std::string &script)
{
    std::string args = std::regex_replace(script, std::regex("^setenv bootargs "), "");
    // The blank after a variable goes with it, so no double blanks remain: "setenv bootargs
    // ${bootargs} noinitrd rw ${mtdparts} ip=off" becomes "noinitrd rw ip=off".
    args = std::regex_replace(args, std::regex("\\$\\{[^}]*\\} ?"), "");
    return args;
}

// The version whose images `files` hold, of the kinds given; "" when one is
// missing, damaged or of another version.
std::string versionOf(const std::vector<std::pair<fs::path, std::string>> &files, std::string &reason)
{
    std::string version;
    for (const auto &[file, kind] : files) {
        const std::optional<ImageInfo> image = readImage(file.string());
        if (!image || image->kind != kind) {
            reason = "no valid " + kind + " image in " + file.filename().string();
            return "";
        }
        // The first image sets the version and later ones must match it: a kernel "2.0" beside a
        // dtb "1.9" gives the reason "images of versions 2.0 and 1.9".
        if (!version.empty() && image->label != version) {
            reason = "images of versions " + version + " and " + image->label;
            return "";
        }
        version = image->label;
    }
    return version;
}

void keepOnlyDataPartitionMounted(const std::string &root)
{
    for (const std::string &point : {MOUNT_SDUPDATE, MOUNT_SDLINUX, MOUNT_SDROOTFS}) {
        const fs::path dir = root + point;
        // A mount is modelled as a symbolic link at the mount point. Removing the link leaves its
        // target alone, and the empty directory put in its place is the unmounted state. A real
        // directory is left as it is.
        if (fs::is_symlink(dir)) {
            fs::remove(dir);
            fs::create_directories(dir);
        }
    }
    // Resolves links so that the mount table names the real path. It throws if the directory is
    // missing, so the data partition must exist before this is called.
    const fs::path card = fs::canonical(root + MOUNT_SDCARD);
    writeText(root + "/proc/self/mountinfo", "100 1 0:100 / " + card.string() + " rw,relatime - standin "
                                                 + SD_PART_LINUX + " rw\n");
}

} // namespace

// Contains the NAND scripts but none for "mmc", so boot() refuses the card until an installer has
// stored bootcmd_mmc and bootargs_mmc.
Environment factoryEnvironment(const std::string &ubootText)
{
    return {
        {UBOOT_VAR_UPDATE_STATE, UPDATE_STATE_INACTIVE},
        {UBOOT_VAR_BOOT_FROM, BOOT_DEVICE_NAND},
        {UBOOT_VAR_UBOOT_VERSION, ubootText},
        {"bootcmd", "run setup_env; run bootcmd_${bootFrom} bootm_cmd"},
        {"bootargs_nand", "setenv bootargs ${bootargs} noinitrd ubi.mtd=rootfs root=ubi0:rootfs rootfstype=ubifs rw "
                          "${mtdparts} gpmi_debug_init ip=off"},
        {"bootcmd_nand", "run bootargs_nand; setenv fdtaddr 11000000; nboot linux"},
    };
}

bool safeRoot(const std::string &root)
{
    // regex_match has to cover the whole text, so a single blank, quote or dollar sign is enough
    // to refuse the path.
    return !root.empty() && std::regex_match(root, std::regex("[A-Za-z0-9_./+-]+"));
}

bool init(const std::string &root, const std::string &version, const std::string &ubootText,
          const std::string &tools, std::string &error)
{
    if (!safeRoot(root)) {
        error = "root \"" + root + "\" is not a safe shell word (letters, digits and _./+- only)";
        return false;
    }
    std::error_code ec;
    // The number names the /dev/mtd file and also indexes MTD_SIZES. Partition 4 starts out
    // erased; the environment partition is missing here because writeEnvironment fills it below.
    const std::pair<int, std::string> images[] = {
        {0, makeImage("uboot", ubootText)}, {2, makeImage("kernel", version)},
        {3, makeImage("rootfs", version)},  {5, makeImage("dtb", version)}, {4, ""}};
    for (const auto &[n, image] : images) {
        const fs::path mtd = root + "/dev/mtd" + std::to_string(n);
        if (!fs::exists(mtd))
            writePartition(mtd, MTD_SIZES[n], image);
    }
    const Environment factory = factoryEnvironment(ubootText);
    const std::string envFile = root + MTD_UBOOT_ENV;
    // An unreadable environment counts as empty and so receives every factory value. A readable
    // one keeps its own `ver`, just as an existing mtd0 keeps its image.
    Environment env = readEnvironment(envFile).value_or(Environment{});
    for (const auto &[name, value] : factory)
        env.emplace(name, value); // keeps an existing value
    if (!writeEnvironment(envFile, env)) {
        error = "cannot write the U-Boot environment";
        return false;
    }
    writeText(root + DEFAULT_ENVIRONMENT, environmentText(factory));
    for (const std::string &part : {SD_PART_LINUX, SD_PART_UPDATE})
        fs::create_directories(root + part);
    const fs::path busybox = root + SD_PART_ROOTFS + BUSYBOX_SUBPATH;
    fs::create_directories(busybox.parent_path());
    // exists follows a link and is false for a dangling one, while is_symlink looks at the link
    // itself. Without the second test, create_symlink would throw on a dangling link from an
    // earlier run.
    if (!fs::exists(busybox, ec) && !fs::is_symlink(busybox))
        fs::create_symlink(tools + "/busybox", busybox);
    fs::create_directories(root + DATA_DIR + "/log");
    fs::create_directories(root + "/mnt/usb");
    if (!fs::exists(root + "/etc/vyx-version.txt"))
        writeText(root + "/etc/vyx-version.txt", version + "\n");
    keepOnlyDataPartitionMounted(root);
    markSynced(root);
    return true;
}

Verdict boot(const std::string &root)
{
    Verdict verdict;
    fs::remove(root + REBOOT_MARKER);
    keepOnlyDataPartitionMounted(root);
    // An unreadable environment falls back to the factory text stored by init(), much as U-Boot
    // falls back to its built-in defaults.
    const Environment env = readEnvironment(root + MTD_UBOOT_ENV)
                                .value_or(parseEnvironmentText(readText(root + DEFAULT_ENVIRONMENT)));
    const std::optional<ImageInfo> uboot = readImage(root + MTD_UBOOT);
    if (!uboot || uboot->kind != "uboot") {
        verdict.reason = "no U-Boot in mtd0";
        return verdict;
    }
    if (!env.count("bootcmd")) {
        verdict.reason = "no bootcmd";
        return verdict;
    }
    const auto from = env.find(UBOOT_VAR_BOOT_FROM);
    // A missing boot source becomes an empty branch, which matches neither name and is refused
    // below.
    const std::string branch = from == env.end() ? "" : from->second;
    if ((branch != BOOT_FROM_MMC && branch != BOOT_DEVICE_NAND) || !env.count("bootcmd_" + branch)
        || !env.count("bootargs_" + branch)) {
        verdict.reason = "no bootcmd_" + branch;
        return verdict;
    }
    if (branch == BOOT_FROM_MMC) {
        // The card holds its root file system as unpacked files, not as an image, so its version
        // comes from a text file and must equal that of kernel and dtb.
        const std::string named = firstLine(root + SD_PART_UPDATE + "/etc/vyx-version.txt");
        const fs::path p1 = root + SD_PART_LINUX;
        verdict.version = versionOf({{p1 / "uImage", "kernel"}, {p1 / DEVICETREE_FILE, "dtb"}}, verdict.reason);
        if (!verdict.version.empty() && verdict.version != named) {
            verdict.reason = "SD card root " + (named.empty() ? "missing" : named) + ", kernel " + verdict.version;
            // An empty version is the failure signal for the shared check below, which also clears
            // the device set in the meantime.
            verdict.version.clear();
        }
        verdict.device = BOOT_DEVICE_SDCARD;
    } else {
        verdict.version = versionOf({{root + MTD_KERNEL, "kernel"}, {root + MTD_DTB, "dtb"},
                                     {root + MTD_ROOTFS, "rootfs"}},
                                    verdict.reason);
        verdict.device = BOOT_DEVICE_NAND;
    }
    if (verdict.version.empty()) {
        verdict.device.clear();
        return verdict;
    }
    // Written only once the boot is certain, so a refused boot leaves the earlier command line and
    // version in place. The lookup cannot throw, as the script's presence was checked above.
    writeText(root + "/proc/cmdline", cmdlineOf(env.at("bootargs_" + branch)) + "\n");
    writeText(root + "/etc/vyx-version.txt", verdict.version + "\n");
    verdict.booted = true;
    return verdict;
}

} // namespace board
