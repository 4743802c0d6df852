#pragma once
// Inside libHostOps: the command texts of the operations, built as pure
// functions so that they can be checked on their own, the rules that keep
// caller text in its place in a shell command, and the runners.

#include <optional>
#include <string>

namespace hostops {

// A command text, or nothing when an argument could leave its place in it.
using Command = std::optional<std::string>;

// Letters, digits, '.' and '-', 1 to 255 characters.
bool isValidHost(const std::string &host);
// Safe as a bare shell word: not empty, no white space, control character or
// shell metacharacter.
bool isSafeWord(const std::string &word);
// A safe word that no tool can take for an option: it does not begin with
// '-'. Every word a caller hands in must be one; only the option words of the
// command texts themselves begin with '-'.
bool isSafeOperand(const std::string &word);
// Safe between double quotation marks: no '"', '\\', '$', '`' or control character.
bool isSafeInDoubleQuotes(const std::string &text);

// `value` wrapped in single quotation marks, each embedded ' written as '\''
// (or in double quotation marks with '"', '\\', '$' and '`' escaped), so the
// shell passes it on unchanged.
std::string quoted(const std::string &value, bool doubleQuotes);

Command nandWriteCommand(const std::string &device, const std::string &image, bool pad);
Command nandDumpCommand(const std::string &output, const std::string &device,
                        const std::string &toolPath, bool padBad);
Command eraseFlashCommand(const std::string &device);
Command ubiformatCommand(const std::string &device, const std::string &image);
Command printEnvCommand(const std::string &name);
Command resetEnvCommand(const std::string &name);
Command setEnvCommand(const std::string &name, const std::string &value, bool doubleQuotes);
std::string remountRootCommand(bool writable);
Command mountCommand(const std::string &device, const std::string &directory);
Command unmountCommand(const std::string &directory);
Command checkMD5SumCommand(const std::string &directory, const std::string &listFile);
Command extractCommand(const std::string &archive, const std::string &destination);
Command freeSizeCommand(const std::string &path);
Command sftpCommand(const std::string &host, const std::string &remotePath,
                    const std::string &localPath, const std::string &user,
                    const std::string &password);
extern const char *const rebootCommand;

// The first word after "<name>=" in fw_printenv's output (at most 255
// characters), or nothing when the output holds no such value.
std::optional<std::string> envFirstWord(const std::string &output, const std::string &name);
// The rest of the line after "<name>=", or nothing when the output does not start with it.
std::optional<std::string> envWholeValue(const std::string &output, const std::string &name);

// Free bytes from df's "available" column (KiB) at the start of `text`,
// computed in 64 bits and clamped to [0, INT_MAX].
int freeBytesFromKib(const std::string &text);

// Runs `command` through the shell; the raw status of system().
int runCommand(const std::string &command);
// Runs `command` through a read pipe and appends its whole output; false when
// the pipe cannot be opened.
bool readCommandOutput(const std::string &command, std::string &output);

} // namespace hostops
