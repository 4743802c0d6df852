// Operations that run the device's command-line tools through the shell.
#include "hostops.h"

#include "commands.h"
#include "guard.h"
#include "mountpoint.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

using hostops::Command;
using hostops::guarded;
using hostops::logPriority;
using hostops::rejected;

namespace {

// An operation that is one checked command, built and run inside the guard:
// 1 when it exits with 0; 0 when it was refused, or when it failed, then
// writing `failureLine` when one is given.
template <typename Build>
int runCommandOperation(const char *operation, Build build, const char *failureLine = nullptr) noexcept
{
    // The command is built inside the guard too, so an exception while composing the text also
    // ends as 0 with a log line.
    return guarded(operation, 0, [&] {
        const Command command = build();
        if (!command)
            return rejected(operation, 0);
        // Only a raw status of 0 counts as success; a non-zero exit code, death by a signal and -1
        // from system() are all failures.
        if (hostops::runCommand(*command) == 0)
            return 1;
        // Passed as an argument, not as the format, so a '%' in the line would do no harm. A
        // refused command never gets here and has only the line from rejected().
        if (failureLine)
            d_syslog(logPriority, "%s", failureLine);
        return 0;
    });
}

// Reads a U-Boot variable through fw_printenv and hands its output to `parse`;
// both readers share the log lines of getUbootEnvironmentVariable.
template <typename Parse>
int readEnvironment(const char *operation, const std::string &name, std::string &value, Parse parse) noexcept
{
    return guarded(operation, 0, [&] {
        const Command command = hostops::printEnvCommand(name);
        if (!command)
            return rejected(operation, 0);
        // The command runs twice: here for its exit status, then through the pipe for its text,
        // because readCommandOutput does not report the status.
        const int status = hostops::runCommand(*command);
        std::string output;
        // Bits 8 to 15 hold the exit code, so status 256 means exit code 1. A -1 from system()
        // gives 255 here and fails as well.
        if (((status >> 8) & 255) != 0 || !hostops::readCommandOutput(*command, output)) {
            d_syslog(logPriority, "HostOps::getEnv error: failed to get '%s' from u-boot environment.\n",
                     name.c_str());
            return 0;
        }
        const std::optional<std::string> found = parse(output, name);
        if (!found) {
            d_syslog(logPriority,
                     "HostOps::getEnv failed to extract content from u-boot environment variable '%s'.\n",
                     name.c_str());
            return 0;
        }
        // Assigned only after a successful parse, so on each failure path above the caller's
        // `value` keeps what it held.
        value = *found;
        return 1;
    });
}

bool isDirectory(const std::string &path)
{
    // stat follows links, so a link to a directory counts; any stat error counts as no directory.
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

int executeSystemCommand(const std::string &command)
{
    // Failure is -1 here, not 0, since 0 is the raw status of a command that succeeded. system()
    // itself returns -1 when it cannot create the child process.
    return guarded("executeSystemCommand", -1, [&] { return hostops::runCommand(command); });
}

int reboot()
{
    return guarded("reboot", -1, [] {
        // Whatever is still cached must reach the flash and the SD card first.
        sync();
        return hostops::runCommand(hostops::rebootCommand);
    });
}

int nandWrite(const std::string &device, const std::string &image, int pad)
{
    return runCommandOperation("nandWrite", [&] { return hostops::nandWriteCommand(device, image, pad); });
}

int nandDump(const std::string &output, const std::string &device, const std::string &toolPath,
             int padBad)
{
    // The tool binary comes first and "nanddump" is its first argument; as the command's first
    // word, `toolPath` has to pass the same operand check as the other two.
    return runCommandOperation("nandDump",
                               [&] { return hostops::nandDumpCommand(output, device, toolPath, padBad); });
}

int eraseFlash(const std::string &device)
{
    return runCommandOperation("eraseFlash", [&] { return hostops::eraseFlashCommand(device); });
}

int ubiformat(const std::string &device, const std::string &image)
{
    return runCommandOperation("ubiformat", [&] { return hostops::ubiformatCommand(device, image); });
}

int resetUbootEnvironmentVariable(const std::string &name)
{
    return runCommandOperation("resetUbootEnvironmentVariable", [&] { return hostops::resetEnvCommand(name); },
                               "HostOps: resetUbootEnvironmentVariable(): error, call to fw_setenv failed");
}

int getUbootEnvironmentVariable(const std::string &name, std::string &value)
{
    // Gives only "a" for a value "a b", and fails for an empty value because envFirstWord finds no
    // word.
    return readEnvironment("getUbootEnvironmentVariable", name, value, hostops::envFirstWord);
}

int getUbootEnvironmentVariableValue(const std::string &name, std::string &value)
{
    // Keeps "a b" whole, and succeeds with an empty string when the variable is set to nothing.
    return readEnvironment("getUbootEnvironmentVariableValue", name, value, hostops::envWholeValue);
}

int setUbootEnvironmentVariable(const std::string &name, const std::string &value, int doubleQuotes)
{
    // A value that begins with '-' is refused like a bad name, with the invalid argument line and
    // without running fw_setenv.
    return runCommandOperation("setUbootEnvironmentVariable",
                               [&] { return hostops::setEnvCommand(name, value, doubleQuotes); },
                               "HostOps: setUbootEnvironmentVariable(): error, call to fw_setenv failed");
}

int remountRoot(int writable)
{
    return guarded("remountRoot", 0, [&] {
        d_syslog(logPriority, "HostOps::remountRoot: %s\n", writable ? "write only" : "readable");
        return hostops::runCommand(hostops::remountRootCommand(writable)) == 0 ? 1 : 0;
    });
}

int mountPartition(const std::string &device, const std::string &directory)
{
    return guarded("mountPartition", 0, [&] {
        // Built before anything is touched, so a refused argument neither remounts the root file
        // system nor creates a directory.
        const Command command = hostops::mountCommand(device, directory);
        if (!command)
            return rejected("mountPartition", 0);
        d_syslog(logPriority, "HostOps: mounting partition \"%s\" to \"%s\"\n", device.c_str(),
                 directory.c_str());
        if (!fileOrPathExists(directory)) {
            // A new mount point may lie on the read-only root file system, which is therefore made
            // writable just for the creation.
            remountRoot(1);
            const int created = createDirectory(directory);
            // Done before `created` is tested, so that the failure path also leaves the root file
            // system read-only.
            remountRoot(0);
            if (!created) {
                d_syslog(logPriority, "HostOps: error, unable to create destination directory \"%s\"\n",
                         directory.c_str());
                return 0;
            }
        }
        hostops::runCommand(*command);
        // mount's status cannot tell "already mounted here" from a real
        // failure; whether the directory is a mount point now can.
        return vyx::isMountPoint(directory) ? 1 : 0;
    });
}

int unmountPartition(const std::string &directory, int clearFirst)
{
    return guarded("unmountPartition", 0, [&] {
        // Checked ahead of the directory test, so an unacceptable name gives 0 even where no such
        // directory exists.
        const Command command = hostops::unmountCommand(directory);
        if (!command)
            return rejected("unmountPartition", 0);
        d_syslog(logPriority, "HostOps: unmounting partition: %s\n", directory.c_str());
        if (!isDirectory(directory))
            return 1;
        // Has to happen before the umount, while the path still leads to the mounted files. Its
        // result is ignored: the unmounting goes on even if some entries could not be removed.
        if (clearFirst)
            clearDirectory(directory);
        // Needed for the rmdir below, which changes the directory that holds the mount point.
        remountRoot(1);
        hostops::runCommand(*command);
        int result = 1;
        // The status of umount is not used; as in mountPartition, the state afterwards decides.
        if (vyx::isMountPoint(directory)) {
            // Still mounted: removing the mount point would delete the
            // mounted file system's files.
            result = 0;
        } else if (rmdir(directory.c_str()) != 0) {
            // The result stays 1, because the partition is unmounted even if its directory
            // remains. rmdir refuses a directory with entries, so files lying under the mount
            // point survive.
            d_syslog(logPriority, "HostOps::unmountPartition error: %s\n", std::strerror(errno));
        }
        // Reached from both branches. The root file system ends read-only whatever it was before
        // the call.
        remountRoot(0);
        return result;
    });
}

int checkMD5Sum(const std::string &directory, const std::string &listFile)
{
    // A failed cd and a mismatch both give 0; the cd happens in the child shell, so this process
    // keeps its working directory.
    return runCommandOperation("checkMD5Sum", [&] { return hostops::checkMD5SumCommand(directory, listFile); });
}

int extractFile(const std::string &archive, const std::string &destination)
{
    return runCommandOperation("extractFile", [&] { return hostops::extractCommand(archive, destination); });
}

int downloadFileFromSFTP(const std::string &host, const std::string &remotePath,
                         const std::string &localPath, const std::string &user,
                         const std::string &password)
{
    constexpr int refused = 1 << 8; // as a command that exited with 1
    // The failure value has to be non-zero, since 0 means success for this operation, unlike most
    // others here.
    return guarded("downloadFileFromSFTP", refused, [&] {
        // sftpCommand checks the host again; testing it here first gives it a log line of its own,
        // so that a missing command below points to another argument.
        if (!hostops::isValidHost(host)) {
            d_syslog(logPriority, "HostOps::downloadFileFromSFTP error: invalid host\n");
            return refused;
        }
        const Command command = hostops::sftpCommand(host, remotePath, localPath, user, password);
        if (!command)
            return rejected("downloadFileFromSFTP", refused);
        // Exit code 1 arrives as 256. The 16 bits are read as signed, so exit code 255 (65280)
        // comes out as -256 and a -1 from system() stays -1: callers must compare with 0, not test
        // for a positive result.
        return static_cast<int>(static_cast<int16_t>(hostops::runCommand(*command) & 0xFFFF));
    });
}
