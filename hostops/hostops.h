#pragma once
// libHostOps: the system operations of the update daemon and the installer.
//
// Every operation is exported under its plain symbol name (C linkage), so the
// daemon binds it by that name at load time; the installer links the same
// operations statically. Results are 1 for success and 0 for failure unless an
// operation says otherwise, and no exception ever leaves an operation. Lines
// go to the system log through d_syslog with priority 6; the library opens no
// log of its own. Paths and device nodes are used as the caller gives them.
//
// Arguments that end up in a shell command are checked first: one that could
// leave its place in the command, or that begins with '-' where the tool
// could take it for an option, is refused with the operation's failure
// result and the log line "HostOps::<operation> error: invalid argument\n".

#include <string>

#define HOSTOPS_API extern "C" __attribute__((visibility("default")))

// ---- files and directories -------------------------------------------------

// Replaces `content` with the whole file; 0 (content untouched) when it cannot be read.
HOSTOPS_API int readFile(const std::string &path, std::string &content);

// Writes `content` as it stands, appending when `append` is non-zero, else
// truncating; 0 when the file cannot be opened or the data was not written.
HOSTOPS_API int writeFile(const std::string &path, const std::string &content, int append);

// 1 when something exists at `path` (links followed: a dangling link is missing).
HOSTOPS_API int fileOrPathExists(const std::string &path);

// 1 when `path` is a non-empty file or a directory with at least one entry.
HOSTOPS_API int fileExistsAndNonzero(const std::string &path);

// 1 when `path` exists and any of its execute permissions is set.
HOSTOPS_API int isFileExecutable(const std::string &path);

// 1 when `path` existed and was removed (a file, a link or an empty directory).
HOSTOPS_API int removeFile(const std::string &path);

// Copies `source` over `destination`; an empty source leaves an empty destination.
HOSTOPS_API int copyFile(const std::string &source, const std::string &destination);

// 1 when the directory and all its parents exist afterwards.
HOSTOPS_API int createDirectory(const std::string &path);

// Creates `linkPath` pointing at `target`: symbolic when `symbolic` is non-zero, else hard.
HOSTOPS_API int createLink(const std::string &target, const std::string &linkPath, int symbolic);

// Removes every entry of `directory` (links themselves, never their targets); keeps the directory.
HOSTOPS_API int clearDirectory(const std::string &directory);

// Clears `directory`, then removes it.
HOSTOPS_API int removeDirectory(const std::string &directory);

// Copies the tree of `source` (no trailing separator) into `destination`,
// following links and skipping devices, FIFOs and sockets; 0 when some entry
// failed, and at once when an entry's type cannot be found (a dangling link).
HOSTOPS_API int copyDirectory(const std::string &source, const std::string &destination);

// Free bytes of the file system holding `path` as "df" reports them, clamped
// to the largest int; 0 when nothing could be read.
HOSTOPS_API int getFreeSize(const std::string &path);

// ---- commands ----------------------------------------------------------------

// Runs `command` through the shell as given; the raw status of system().
HOSTOPS_API int executeSystemCommand(const std::string &command);

// Flushes the file systems, then runs "reboot -f"; the raw status of system().
HOSTOPS_API int reboot();

// "nandwrite [-p] <device> <image>": writes an image into an MTD partition,
// padded to the page size when `pad` is non-zero.
HOSTOPS_API int nandWrite(const std::string &device, const std::string &image, int pad);

// "<toolPath> nanddump [--bb=padbad] -f <output> <device>": dumps an MTD
// partition through a multi-call tool binary, bad blocks padded when `padBad`.
HOSTOPS_API int nandDump(const std::string &output, const std::string &device,
                         const std::string &toolPath, int padBad);

// "flash_eraseall <device>".
HOSTOPS_API int eraseFlash(const std::string &device);

// "ubiformat <device> -f <image>".
HOSTOPS_API int ubiformat(const std::string &device, const std::string &image);

// "fw_setenv <name>": deletes a U-Boot environment variable.
HOSTOPS_API int resetUbootEnvironmentVariable(const std::string &name);

// The first word of a U-Boot environment variable's value (by "fw_printenv <name>").
HOSTOPS_API int getUbootEnvironmentVariable(const std::string &name, std::string &value);

// The whole value of a U-Boot environment variable, blanks included, without
// the line end; fails like getUbootEnvironmentVariable.
HOSTOPS_API int getUbootEnvironmentVariableValue(const std::string &name, std::string &value);

// "fw_setenv <name> '<value>'" (double quotation marks when `doubleQuotes` is
// non-zero); the value is escaped so that it is stored exactly as given.
HOSTOPS_API int setUbootEnvironmentVariable(const std::string &name, const std::string &value,
                                            int doubleQuotes);

// "mount -o remount,rw /" when `writable` is non-zero, else "mount -o remount,ro /".
HOSTOPS_API int remountRoot(int writable);

// "mount <device> <directory>", creating the directory when missing; 1 when
// the directory is a mount point afterwards (also when it already was one).
HOSTOPS_API int mountPartition(const std::string &device, const std::string &directory);

// "umount <directory>" (clearing the mounted file system first when
// `clearFirst`), then removes the empty mount point. 1 when the directory is
// missing or no longer a mount point; 0, removing nothing, while it still is one.
HOSTOPS_API int unmountPartition(const std::string &directory, int clearFirst);

// "cd <directory> && md5sum -c <listFile>": 1 when every listed file matches.
HOSTOPS_API int checkMD5Sum(const std::string &directory, const std::string &listFile);

// "tar -xjf <archive> -C <destination>": unpacks a bzip2-compressed tar archive.
HOSTOPS_API int extractFile(const std::string &archive, const std::string &destination);

// Fetches `remotePath` from `host` by sftp (through sshpass unless `password`
// is empty) into `localPath`. 0 on success, else the status's low 16 bits
// (256 for exit code 1); 256 without running anything for an invalid host.
HOSTOPS_API int downloadFileFromSFTP(const std::string &host, const std::string &remotePath,
                                     const std::string &localPath, const std::string &user,
                                     const std::string &password);
