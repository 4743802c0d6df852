// File and directory operations of libHostOps on a real temporary tree.
#include "hostops.h"
#include "logcapture.h"
#include "temproot.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using vyx::test::LogCapture;
using vyx::test::readFile;
using vyx::test::TempRoot;

namespace {

// A tree with the awkward entries the operations meet:
//   file ("data"), empty (0 bytes), dir/x, emptydir/, linkdir -> a folder
//   outside the tree holding keep, linkfile -> file, dangling -> missing, fifo
class Tree
{
public:
    // Builds the same starting state for each table row.
    Tree()
    {
        m_root.write("/t/file", "data");
        m_root.write("/t/empty", "");
        m_root.write("/t/dir/x", "x");
        m_root.mkdir("/t/emptydir");
        m_root.write("/other/keep", "keep");
        // The folder lies beside /t, so clearing /t must remove the link without touching what it
        // points to.
        fs::create_directory_symlink(m_root.file("/other"), at("linkdir"));
        fs::create_symlink(at("file"), at("linkfile"));
        // Creating a symbolic link does not check its target, which makes a dangling one possible.
        fs::create_symlink(at("missing"), at("dangling"));
        // Opening a fifo for reading normally blocks until a writer appears, so an operation that
        // opened it would hang the test.
        mkfifo(at("fifo").c_str(), 0644);
        // Comes last, so that lines logged during the preparation are not counted against the
        // operation.
        LogCapture::clear();
    }
    std::string top() const { return m_root.file("/t"); }
    // Reads by the real path instead of through linkdir, so it still works once the link has been
    // removed.
    std::string kept() const { return readFile(m_root.file("/other/keep")); }
    // Plain joining, so a name may hold several parts: "no/f" lies in a missing folder and "../to"
    // lies beside /t.
    std::string at(const std::string &name) const { return top() + "/" + name; }

private:
    TempRoot m_root;
};

// A row runs one operation on a fresh tree, compares its result of 1 or 0 and its log output, then
// lets check inspect the tree.
struct FileCase
{
    const char *what;
    std::function<int(const Tree &)> run;
    int expected;
    const char *log; // start of the one expected line; nullptr: no line
    std::function<void(const Tree &)> check;
};

// For rows whose result and log say enough. An empty std::function would throw when called, so
// check needs a real function.
void none(const Tree &) {}

} // namespace

// Two readFile overloads meet here: the one with a string to fill is under test, and the one with
// only a path is the test helper that fetches content for the checks.
TEST(HostOpsFiles, OperationsOnAPreparedTree)
{
    // Shared by the first three rows through capture by reference, so their order matters. The
    // missing-file row must run while it still holds "previous", since the next row empties it.
    std::string kept = "previous";
    // Some results need a reason. A dangling link does not exist because the check follows links.
    // A 300-character name exceeds the usual limit of 255, which is an error other than "not
    // found" and is therefore logged. Removing a missing directory logs under clearDirectory. The
    // tree copy goes to "../to", outside its source, so it cannot walk into its own output.
    const FileCase cases[] = {
        {"readFile missing keeps content", [&](const Tree &t) { return readFile(t.at("missing"), kept); }, 0,
         "HostOps::readFile error: file cannot be read\n", [&](const Tree &) { EXPECT_EQ(kept, "previous"); }},
        {"readFile empty", [&](const Tree &t) { return readFile(t.at("empty"), kept); }, 1, nullptr,
         [&](const Tree &) { EXPECT_EQ(kept, ""); }},
        {"readFile replaces", [&](const Tree &t) { kept = "old"; return readFile(t.at("file"), kept); }, 1, nullptr,
         [&](const Tree &) { EXPECT_EQ(kept, "data"); }},
        {"writeFile truncates", [](const Tree &t) { return writeFile(t.at("file"), "new", 0); }, 1, nullptr,
         [](const Tree &t) { EXPECT_EQ(readFile(t.at("file")), "new"); }},
        {"writeFile appends", [](const Tree &t) { return writeFile(t.at("file"), "+", 1); }, 1, nullptr,
         [](const Tree &t) { EXPECT_EQ(readFile(t.at("file")), "data+"); }},
        {"writeFile append creates", [](const Tree &t) { return writeFile(t.at("new"), "n", 1); }, 1, nullptr,
         [](const Tree &t) { EXPECT_EQ(readFile(t.at("new")), "n"); }},
        {"writeFile in missing folder", [](const Tree &t) { return writeFile(t.at("no/f"), "n", 0); }, 0, nullptr, none},
        {"exists: dangling link", [](const Tree &t) { return fileOrPathExists(t.at("dangling")); }, 0, nullptr, none},
        {"exists: directory", [](const Tree &t) { return fileOrPathExists(t.at("dir")); }, 1, nullptr, none},
        {"exists: name too long", [](const Tree &t) { return fileOrPathExists(t.at(std::string(300, 'n'))); }, 0,
         "HostOps::fileOrPathExists error: ", none},
        {"nonzero: empty file", [](const Tree &t) { return fileExistsAndNonzero(t.at("empty")); }, 0, nullptr, none},
        {"nonzero: folder with an entry", [](const Tree &t) { return fileExistsAndNonzero(t.at("dir")); }, 1, nullptr, none},
        {"nonzero: empty folder", [](const Tree &t) { return fileExistsAndNonzero(t.at("emptydir")); }, 0, nullptr, none},
        {"nonzero: missing", [](const Tree &t) { return fileExistsAndNonzero(t.at("missing")); }, 0, nullptr, none},
        {"executable: missing", [](const Tree &t) { return isFileExecutable(t.at("missing")); }, 0, nullptr, none},
        {"remove: missing", [](const Tree &t) { return removeFile(t.at("missing")); }, 0, nullptr, none},
        {"remove: link only", [](const Tree &t) { return removeFile(t.at("linkfile")); }, 1, nullptr,
         [](const Tree &t) { EXPECT_FALSE(fs::exists(fs::symlink_status(t.at("linkfile")))); EXPECT_EQ(readFile(t.at("file")), "data"); }},
        {"remove: empty folder", [](const Tree &t) { return removeFile(t.at("emptydir")); }, 1, nullptr,
         [](const Tree &t) { EXPECT_FALSE(fs::exists(t.at("emptydir"))); }},
        {"remove: full folder", [](const Tree &t) { return removeFile(t.at("dir")); }, 0, "HostOps::removeFile error: ",
         [](const Tree &t) { EXPECT_TRUE(fs::exists(t.at("dir/x"))); }},
        {"copy: empty source empties the destination", [](const Tree &t) { return copyFile(t.at("empty"), t.at("file")); }, 1,
         nullptr, [](const Tree &t) { EXPECT_TRUE(fs::exists(t.at("file"))); EXPECT_EQ(fs::file_size(t.at("file")), 0u); }},
        {"copy: overwrites", [](const Tree &t) { return copyFile(t.at("dir/x"), t.at("file")); }, 1, nullptr,
         [](const Tree &t) { EXPECT_EQ(readFile(t.at("file")), "x"); }},
        {"copy: missing source", [](const Tree &t) { return copyFile(t.at("missing"), t.at("copy")); }, 0,
         "HostOps::copyFile error: ", [](const Tree &t) { EXPECT_FALSE(fs::exists(t.at("copy"))); }},
        {"copy: empty source into a missing folder", [](const Tree &t) { return copyFile(t.at("empty"), t.at("no/copy")); },
         0, "HostOps::copyFile error: ", none},
        {"mkdir: existing", [](const Tree &t) { return createDirectory(t.at("dir")); }, 1, nullptr, none},
        {"mkdir: chain", [](const Tree &t) { return createDirectory(t.at("a/b/c")); }, 1, nullptr,
         [](const Tree &t) { EXPECT_TRUE(fs::is_directory(t.at("a/b/c"))); }},
        {"mkdir: below a file", [](const Tree &t) { return createDirectory(t.at("file/sub")); }, 0,
         "HostOps::createDirectory error: ", none},
        {"link: symbolic", [](const Tree &t) { return createLink(t.at("dir"), t.at("sym"), 1); }, 1, nullptr,
         [](const Tree &t) { EXPECT_EQ(fs::read_symlink(t.at("sym")), t.at("dir")); }},
        {"link: hard", [](const Tree &t) { return createLink(t.at("file"), t.at("hard"), 0); }, 1, nullptr,
         [](const Tree &t) { EXPECT_TRUE(fs::equivalent(t.at("file"), t.at("hard"))); }},
        {"clear: links removed, targets kept", [](const Tree &t) { return clearDirectory(t.top()); }, 1, nullptr,
         [](const Tree &t) {
             // Clearing empties the folder but leaves the folder itself in place.
             EXPECT_TRUE(fs::is_directory(t.top()));
             EXPECT_TRUE(fs::is_empty(t.top()));
             // The link to the outside folder is gone, yet the file behind it must remain.
             EXPECT_EQ(t.kept(), "keep");
         }},
        {"clear: missing", [](const Tree &t) { return clearDirectory(t.at("missing")); }, 0,
         "HostOps::clearDirectory error: ", none},
        {"rmdir: missing", [](const Tree &t) { return removeDirectory(t.at("missing")); }, 0,
         "HostOps::clearDirectory error: ", none},
        {"rmdir: tree", [](const Tree &t) { return removeDirectory(t.at("dir")); }, 1, nullptr,
         [](const Tree &t) { EXPECT_FALSE(fs::exists(t.at("dir"))); }},
        {"copytree: file as source", [](const Tree &t) { return copyDirectory(t.at("file"), t.at("to")); }, 0, nullptr,
         [](const Tree &t) { EXPECT_FALSE(fs::exists(t.at("to"))); }},
        {"copytree: stops at a dangling link", [](const Tree &t) { return copyDirectory(t.top(), t.at("../to")); }, 0,
         nullptr, none},
    };
    for (const FileCase &c : cases) {
        // Adds the row's name to failures raised inside its check as well.
        SCOPED_TRACE(c.what);
        // Created anew in each pass, because rows write, delete and clear; its constructor also
        // empties the log.
        Tree tree;
        EXPECT_EQ(c.run(tree), c.expected);
        // Copied before check runs, so that only the operation's own lines are compared.
        const auto lines = LogCapture::lines();
        if (c.log) {
            // An ASSERT keeps lines[0] from being read when nothing was logged, but it also ends
            // the whole test, including later rows.
            ASSERT_EQ(lines.size(), 1u);
            // rfind with position 0 tries only the very start and gives 0 exactly when the line
            // begins with the expected text.
            EXPECT_EQ(lines[0].rfind(c.log, 0), 0u) << lines[0];
        } else {
            // The streamed part is evaluated only on failure, when a first line does exist.
            EXPECT_TRUE(lines.empty()) << lines.front();
        }
        c.check(tree);
    }
}

// Here the link sits one level down, so it is met while a subfolder is being cleared rather than
// in the top folder.
TEST(HostOpsFiles, ClearingFollowsNoLinkIntoAnotherFolder)
{
    TempRoot root;
    root.write("/outside/keep", "keep");
    root.write("/d/sub/deep/f", "f");
    fs::create_directory_symlink(root.file("/outside"), root.file("/d/sub/link"));
    EXPECT_EQ(clearDirectory(root.file("/d")), 1);
    // The nested folders and the file in them must go too, not just the direct entries.
    EXPECT_TRUE(fs::is_empty(root.file("/d")));
    EXPECT_EQ(readFile(root.file("/outside/keep")), "keep");
}

// A copied tree must stand on its own: links are replaced by what they point to, files and folders
// alike.
TEST(HostOpsFiles, CopyDirectoryFollowsLinksAndSkipsFifos)
{
    TempRoot root;
    root.write("/src/a", "a");
    root.write("/src/empty", "");
    root.write("/src/sub/b", "b");
    root.write("/elsewhere/c", "c");
    fs::create_symlink(root.file("/src/a"), root.file("/src/alink"));
    fs::create_directory_symlink(root.file("/elsewhere"), root.file("/src/dlink"));
    // Checked, since without the fifo the last expectation would hold for the wrong reason.
    ASSERT_EQ(mkfifo(root.file("/src/fifo").c_str(), 0644), 0);

    // Neither /dst nor /dst/deeper exists yet, so the copy must create the chain. The result is 1
    // although the fifo was left out: skipping it is no failure.
    EXPECT_EQ(copyDirectory(root.file("/src"), root.file("/dst/deeper")), 1);
    const std::string dst = root.file("/dst/deeper");
    EXPECT_EQ(readFile(dst + "/a"), "a");
    // There is no content to compare, so the file's presence is what counts.
    EXPECT_TRUE(fs::exists(dst + "/empty"));
    EXPECT_EQ(readFile(dst + "/sub/b"), "b");
    EXPECT_EQ(readFile(dst + "/alink"), "a");
    // Reading the copy would give "a" through a link as well; only this shows that a real file was
    // made.
    EXPECT_FALSE(fs::is_symlink(dst + "/alink"));
    EXPECT_EQ(readFile(dst + "/dlink/c"), "c");
    EXPECT_FALSE(fs::is_symlink(dst + "/dlink"));
    EXPECT_FALSE(fs::exists(dst + "/fifo"));
}

// The dangling link ends the copy of its own folder; the failed folder only
// turns the result to 0 while its siblings are still copied.
TEST(HostOpsFiles, DanglingLinkFailsTheCopyOfItsFolderOnly)
{
    TempRoot root;
    root.write("/src/a", "a");
    // A healthy sibling of the broken folder. Directory order is unspecified, so it may be visited
    // before or after, and it must be copied either way.
    root.write("/src/z/b", "b");
    root.mkdir("/src/broken");
    fs::create_symlink(root.file("/missing"), root.file("/src/broken/dangling"));
    LogCapture::clear();
    EXPECT_EQ(copyDirectory(root.file("/src"), root.file("/dst")), 0);
    EXPECT_EQ(readFile(root.file("/dst/a")), "a");
    EXPECT_EQ(readFile(root.file("/dst/z/b")), "b");
    // The destination folder is created before its entries are copied, so it remains after the
    // failure.
    EXPECT_TRUE(fs::is_directory(root.file("/dst/broken")));
    // symlink_status looks at the entry itself. A plain exists call follows links and would miss a
    // dangling link that had been copied.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root.file("/dst/broken/dangling"))));
    // This failure is reported through the result alone.
    EXPECT_TRUE(LogCapture::lines().empty());
}

// The link's place is already taken by a file, which makes both the symbolic and the hard link
// fail with EEXIST, 17 on Linux.
TEST(HostOpsFiles, FailedLinkLogsTheErrorCodeAndBothPaths)
{
    TempRoot root;
    const std::string target = root.write("/target", "t");
    const std::string link = root.write("/taken", "x");
    for (int symbolic : {1, 0}) {
        // Needed in each pass, as the comparison below expects exactly the two lines of one call.
        LogCapture::clear();
        EXPECT_EQ(createLink(target, link, symbolic), 0);
        // In the logged text, src is the existing file and target is the path of the new link, not
        // what the link points to.
        EXPECT_EQ(LogCapture::lines(),
                  std::vector<std::string>({"HostOps::createLink error: File exists Value: 17\n",
                                            "HostOps::createLink src: " + target + " target: " + link + "\n"}));
        // The file that was in the way must not be replaced.
        EXPECT_EQ(readFile(link), "x");
    }
}

// The mode bits decide, not whether the current user may run the file: 0645 gives execute to
// others only, not to the owner, and still counts.
TEST(HostOpsFiles, ExecutableWhenAnyExecuteBitIsSet)
{
    TempRoot root;
    const std::string file = root.write("/f", "#!/bin/sh\n");
    // The leading zeros make the modes octal; 0744, 0654 and 0645 set the bit for owner, group and
    // others in turn. The first entry names std::pair so that the type of the braced list can be
    // deduced.
    for (auto [mode, expected] : {std::pair{0644, 0}, {0744, 1}, {0654, 1}, {0645, 1}, {0000, 0}}) {
        ASSERT_EQ(chmod(file.c_str(), mode), 0);
        // std::oct prints the mode in the notation used above.
        EXPECT_EQ(isFileExecutable(file), expected) << std::oct << mode;
    }
}

TEST(HostOpsFiles, WriteFileReportsDataThatCouldNotBeWritten)
{
    TempRoot root;
    const std::string file = root.file("/limited");
    // A file-size limit stands for a full disk: open succeeds, the write fails.
    rlimit old{};
    // Kept so that the limit can be put back; it applies to the whole process, not just to this
    // file.
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be restored
    // without special rights.
    small.rlim_cur = 4;
    // By default this signal ends the process when a write passes the limit. Ignored, the write
    // fails with an error that writeFile can report.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // Ten bytes meet a limit of four. The result is kept and checked later, so that the test's own
    // output is not written under the limit.
    const int result = writeFile(file, "0123456789", 0);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    // Opening the file, or writing part of the data, must not count as success.
    EXPECT_EQ(result, 0);
}
