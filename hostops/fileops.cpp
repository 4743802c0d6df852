// Files and directories, built on std::filesystem.
#include "hostops.h"

#include "commands.h"
#include "guard.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;
using hostops::guarded;
using hostops::logPriority;

int readFile(const std::string &path, std::string &content)
{
    // The lambda's result is the operation's result; an exception inside it is logged under the
    // given name and becomes 0.
    return guarded("readFile", 0, [&] {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            d_syslog(logPriority, "HostOps::readFile error: file cannot be read\n");
            return 0;
        }
        std::ostringstream text;
        // For an empty file this sets the failbit of `text`, as no character was inserted. The
        // stream state is therefore no sign of a read error, and an empty file gives 1 with empty
        // content.
        text << in.rdbuf();
        std::string whole = text.str();
        // The caller's string changes only after the whole text has been built, so an exception
        // before this point leaves it as it was.
        content.swap(whole);
        return 1;
    });
}

int writeFile(const std::string &path, const std::string &content, int append)
{
    return guarded("writeFile", 0, [&] {
        std::ofstream out(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
        if (!out)
            return 0;
        out << content;
        out.flush();
        out.close();
        // A full disk shows only here: do not report lost data as written.
        return out.good() ? 1 : 0;
    });
}

int fileOrPathExists(const std::string &path)
{
    // A missing path gives 0 silently; another error, such as a parent directory that may not be
    // searched, throws and is logged by the guard.
    return guarded("fileOrPathExists", 0, [&] { return fs::exists(path) ? 1 : 0; });
}

int fileExistsAndNonzero(const std::string &path)
{
    // The existence test comes first because is_empty throws for a missing path, which would log
    // an error for an ordinary answer.
    return guarded("fileExistsAndNonzero", 0,
                   [&] { return fs::exists(path) && !fs::is_empty(path) ? 1 : 0; });
}

int isFileExecutable(const std::string &path)
{
    if (!fileOrPathExists(path))
        return 0;
    return guarded("isFileExecutable", 0, [&] {
        const fs::perms exec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
        // Tells whether some execute bit is set, not whether this process may run the file: mode
        // 0754 leaves 0110 and gives 1, mode 0644 leaves nothing and gives 0.
        return (fs::status(path).permissions() & exec) != fs::perms::none ? 1 : 0;
    });
}

int removeFile(const std::string &path)
{
    if (!fileOrPathExists(path))
        return 0;
    // A directory that still has entries makes remove throw, so it stays and the result is 0.
    return guarded("removeFile", 0, [&] { return fs::remove(path) ? 1 : 0; });
}

int copyFile(const std::string &source, const std::string &destination)
{
    return guarded("copyFile", 0, [&] {
        // A missing source throws here, before the destination is opened or truncated.
        if (fs::is_empty(source)) {
            std::ofstream empty(destination, std::ios::binary | std::ios::trunc);
            if (!empty)
                throw fs::filesystem_error("cannot create destination", destination,
                                           std::error_code(errno, std::generic_category()));
            return 1;
        }
        fs::copy_file(source, destination, fs::copy_options::overwrite_existing);
        return 1;
    });
}

int createDirectory(const std::string &path)
{
    return guarded("createDirectory", 0, [&] {
        // The return value is false when the directory is already there, which is no failure here;
        // real failures throw.
        fs::create_directories(path);
        return 1;
    });
}

int createLink(const std::string &target, const std::string &linkPath, int symbolic)
{
    return guarded("createLink", 0, [&] {
        // The error code overloads are used so that a failure can log both paths. An existing
        // `linkPath` is such a failure; it is not replaced.
        std::error_code ec;
        if (symbolic)
            fs::create_symlink(target, linkPath, ec);
        else
            fs::create_hard_link(target, linkPath, ec);
        if (ec) {
            d_syslog(logPriority, "HostOps::createLink error: %s Value: %d\n", ec.message().c_str(),
                     ec.value());
            // In this line "src" is what the link points at and "target" is the link itself.
            d_syslog(logPriority, "HostOps::createLink src: %s target: %s\n", target.c_str(),
                     linkPath.c_str());
            return 0;
        }
        return 1;
    });
}

int clearDirectory(const std::string &directory)
{
    return guarded("clearDirectory", 0, [&] {
        // Collect first: removing entries while iterating would skip some.
        std::vector<fs::directory_entry> entries(fs::directory_iterator(directory), {});
        for (const fs::directory_entry &entry : entries) {
            // Must precede is_directory, which follows links: a link to a directory would
            // otherwise be entered and the files behind it deleted.
            if (entry.is_symlink()) {
                fs::remove(entry.path()); // the link only, never what it points to
                continue;
            }
            if (entry.is_directory())
                clearDirectory(entry.path().string());
            // Throws when something cannot be removed, so the result of the recursive call above
            // need not be checked; the remaining entries are then left alone.
            fs::remove_all(entry.path());
        }
        return 1;
    });
}

int removeDirectory(const std::string &directory)
{
    return guarded("removeDirectory", 0, [&] {
        // When clearing fails the directory is kept, with whatever could not be removed.
        if (!clearDirectory(directory))
            return 0;
        std::error_code ec;
        fs::remove_all(directory, ec);
        return ec ? 0 : 1;
    });
}

int copyDirectory(const std::string &source, const std::string &destination)
{
    return guarded("copyDirectory", 0, [&] {
        if (!fs::is_directory(source))
            return 0;
        fs::create_directories(destination);
        int result = 1;
        for (const fs::directory_entry &entry : fs::directory_iterator(source)) {
            // Cuts the source prefix off and keeps the separator: with source "/a/b" and
            // destination "/x", entry "/a/b/c" leaves "/c" and becomes "/x/c". A trailing
            // separator in `source` would lose that slash and give "/xc".
            const std::string target = destination + entry.path().string().substr(source.size());
            switch (fs::status(entry.path()).type()) {
            case fs::file_type::regular:
                // The copy stands left of && so that it still runs after an earlier failure;
                // `result` stays 0 once it has become 0.
                result = copyFile(entry.path().string(), target) && result;
                break;
            case fs::file_type::directory:
                result = copyDirectory(entry.path().string(), target) && result;
                break;
            case fs::file_type::block:
            case fs::file_type::character:
            case fs::file_type::fifo:
            case fs::file_type::socket:
                break;
            default: // dangling link or unknown type: stop the whole copy
                return 0;
            }
        }
        return result;
    });
}

int getFreeSize(const std::string &path)
{
    return guarded("getFreeSize", 0, [&] {
        const hostops::Command command = hostops::freeSizeCommand(path);
        if (!command)
            return hostops::rejected("getFreeSize", 0);
        std::string output;
        // The result can be ignored: if the pipe does not open, `output` stays empty and is read
        // as 0 bytes.
        hostops::readCommandOutput(*command, output);
        return hostops::freeBytesFromKib(output);
    });
}
