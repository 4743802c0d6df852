/*
 * Turns caller-supplied words into shell command texts, refuses words that could change a
 * command's meaning, and runs finished texts or parses what a tool printed. The builders compose
 * their text first and hand it to ifSafe with pointers to the caller's words, so a bad word drops
 * the text before anything runs. Variable values and passwords, which may hold blanks, go between
 * quotation marks under rules of their own. The two runners check nothing, so a caller must test
 * the Command before passing its text on.
 */
#include "commands.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace hostops {

namespace {

bool isControl(unsigned char c)
{
    return c < 0x20 || c == 0x7f;
}

// A tool would parse it as one of its options, wherever it stands among the
// words (getopt moves options forward past operands).
bool looksLikeOption(const std::string &text)
{
    return !text.empty() && text[0] == '-';
}

// `text`, or nothing when one of `words` is not safe as a bare operand.
Command ifSafe(std::initializer_list<const std::string *> words, std::string text)
{
    // The text is already composed here, but it is only a string: one bad word and the caller gets
    // nothing to run.
    for (const std::string *w : words)
        if (!isSafeOperand(*w))
            return {};
    return text;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

// The extern declaration in the header must be seen first: without it this const pointer would be
// local to this file and systemops.cpp could not link to it.
const char *const rebootCommand = "reboot -f";

bool isValidHost(const std::string &host)
{
    if (host.empty() || host.size() > 255)
        return false;
    // isalnum follows the locale, so the test against 0x80 keeps accented letters out; the
    // unsigned type keeps its argument in range.
    for (unsigned char c : host)
        if (!(std::isalnum(c) && c < 0x80) && c != '.' && c != '-')
            return false;
    return true;
}

bool isSafeWord(const std::string &word)
{
    static const char unsafe[] = ";&|<>()$`\\\"'*?[]#~{}!";
    if (word.empty())
        return false;
    // isControl must come first: strchr also finds the terminating NUL, which isControl has
    // already caught. Of the blanks only the space gets past isControl, so isBlank is here for
    // that one.
    for (unsigned char c : word)
        if (isControl(c) || isBlank(static_cast<char>(c)) || std::strchr(unsafe, c))
            return false;
    return true;
}

bool isSafeOperand(const std::string &word)
{
    return isSafeWord(word) && !looksLikeOption(word);
}

bool isSafeInDoubleQuotes(const std::string &text)
{
    for (unsigned char c : text)
        if (isControl(c) || c == '"' || c == '\\' || c == '$' || c == '`')
            return false;
    return true;
}

std::string quoted(const std::string &value, bool doubleQuotes)
{
    const char mark = doubleQuotes ? '"' : '\'';
    std::string out(1, mark);
    // With single marks, it's becomes 'it'\''s': close, an escaped mark, open again. With double
    // marks, a$b becomes "a\$b".
    for (char c : value) {
        if (!doubleQuotes && c == '\'')
            out += "'\\''";
        else if (doubleQuotes && (c == '"' || c == '\\' || c == '$' || c == '`'))
            out += {'\\', c};
        else
            out += c;
    }
    out += mark;
    return out;
}

Command nandWriteCommand(const std::string &device, const std::string &image, bool pad)
{
    return ifSafe({&device, &image}, std::string("nandwrite") + (pad ? " -p " : " ") + device + " " + image);
}

Command nandDumpCommand(const std::string &output, const std::string &device,
                        const std::string &toolPath, bool padBad)
{
    return ifSafe({&output, &device, &toolPath},
                  toolPath + " nanddump" + (padBad ? " --bb=padbad" : "") + " -f " + output + " " + device);
}

Command eraseFlashCommand(const std::string &device)
{
    return ifSafe({&device}, "flash_eraseall " + device);
}

Command ubiformatCommand(const std::string &device, const std::string &image)
{
    return ifSafe({&device, &image}, "ubiformat " + device + " -f " + image);
}

Command printEnvCommand(const std::string &name)
{
    return ifSafe({&name}, "fw_printenv " + name);
}

Command resetEnvCommand(const std::string &name)
{
    return ifSafe({&name}, "fw_setenv " + name);
}

Command setEnvCommand(const std::string &name, const std::string &value, bool doubleQuotes)
{
    // fw_setenv would take a value such as '-s' for an option and store nothing.
    if (looksLikeOption(value))
        return {};
    // Only the name has to be a bare operand; the value may hold blanks and metacharacters because
    // quoted() keeps it one word.
    return ifSafe({&name}, "fw_setenv " + name + " " + quoted(value, doubleQuotes));
}

std::string remountRootCommand(bool writable)
{
    return writable ? "mount -o remount,rw /" : "mount -o remount,ro /";
}

Command mountCommand(const std::string &device, const std::string &directory)
{
    return ifSafe({&device, &directory}, "mount " + device + " " + directory);
}

Command unmountCommand(const std::string &directory)
{
    return ifSafe({&directory}, "umount " + directory);
}

Command checkMD5SumCommand(const std::string &directory, const std::string &listFile)
{
    return ifSafe({&directory, &listFile}, "cd " + directory + " && md5sum -c " + listFile);
}

Command extractCommand(const std::string &archive, const std::string &destination)
{
    return ifSafe({&archive, &destination}, "tar -xjf " + archive + " -C " + destination);
}

Command freeSizeCommand(const std::string &path)
{
    // A df line "/dev/x 1000 400 600 40% /" has its runs of spaces squeezed to one, so that field
    // 4 is the available column, here 600.
    return ifSafe({&path}, "df " + path + " | grep '% /' | tr -s ' ' | cut -d ' ' -f 4");
}

Command sftpCommand(const std::string &host, const std::string &remotePath,
                    const std::string &localPath, const std::string &user,
                    const std::string &password)
{
    if (!isValidHost(host) || !isSafeInDoubleQuotes(password))
        return {};
    const std::string prefix = password.empty() ? "" : "sshpass -p \"" + password + "\" ";
    // The host needs no option check, as it stands behind "user@" and cannot begin a word.
    return ifSafe({&remotePath, &localPath, &user},
                  prefix + "sftp -o BatchMode=no -o ConnectTimeout=10 -o StrictHostKeyChecking=no " + user + "@\""
                      + host + "\":" + remotePath + " " + localPath);
}

std::optional<std::string> envFirstWord(const std::string &output, const std::string &name)
{
    const std::string key = name + "=";
    if (output.compare(0, key.size(), key) != 0)
        return {};
    // For "delay= 3 s" the blank after '=' is skipped and the result is "3"; a value of blanks
    // alone gives nothing.
    size_t begin = key.size();
    while (begin < output.size() && isBlank(output[begin]))
        ++begin;
    size_t end = begin;
    while (end < output.size() && end - begin < 255 && !isBlank(output[end]))
        ++end;
    if (end == begin)
        return {};
    return output.substr(begin, end - begin);
}

std::optional<std::string> envWholeValue(const std::string &output, const std::string &name)
{
    const std::string key = name + "=";
    if (output.compare(0, key.size(), key) != 0)
        return {};
    // Unlike envFirstWord, "name=" followed by a line end gives an empty string, not nothing.
    const size_t end = output.find('\n', key.size());
    return output.substr(key.size(), end == std::string::npos ? std::string::npos : end - key.size());
}

int freeBytesFromKib(const std::string &text)
{
    const long long kib = std::strtoll(text.c_str(), nullptr, 10);
    if (kib <= 0)
        return 0;
    // The limit is tested before multiplying: with a 32-bit int, 2097151 KiB still gives
    // 2147482624, while 2097152 would overflow and is clamped.
    if (kib > INT_MAX / 1024)
        return INT_MAX;
    return static_cast<int>(kib * 1024);
}

int runCommand(const std::string &command)
{
    return std::system(command.c_str());
}

bool readCommandOutput(const std::string &command, std::string &output)
{
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return false;
    char piece[128];
    size_t n;
    while ((n = std::fread(piece, 1, sizeof piece, pipe)) > 0)
        output.append(piece, n);
    // The exit status is dropped here, so true says only that the pipe was opened, not that the
    // command succeeded.
    pclose(pipe);
    return true;
}

} // namespace hostops
