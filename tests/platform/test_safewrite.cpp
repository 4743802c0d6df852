#include "fullmedium.h"
#include "namespaces.h"
#include "safewrite.h"
#include "temproot.h"

#include <sys/stat.h>

#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace {

namespace fs = std::filesystem;
using vyx::test::readFile;
using vyx::test::TempRoot;

// The names in a folder.
std::set<std::string> entries(const std::string &folder)
{
    std::set<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

mode_t modeOf(const std::string &path)
{
    struct stat info{};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// A file larger than a page, so that a medium with one page free takes a
// part of it before it refuses the rest.
const std::string kNew(3 * 4096 + 100, 'n');

TEST(SafeWrite, WritesWholeMakesFoldersAndKeepsTheMode)
{
    TempRoot root;
    const std::string path = root.file("/a/b/file.ini");
    const mode_t mask = umask(022);
    std::string cause;
    EXPECT_TRUE(vyx::writeFileSafely(path, "first", cause, 0640)) << cause;
    EXPECT_EQ(readFile(path), "first");
    EXPECT_EQ(modeOf(path), 0640u);

    chmod(path.c_str(), 0604);
    EXPECT_TRUE(vyx::writeFileSafely(path, kNew, cause)) << cause;
    umask(mask);
    EXPECT_EQ(readFile(path), kNew);
    EXPECT_EQ(modeOf(path), 0604u);
    // No temporary file stays beside it.
    EXPECT_EQ(entries(root.file("/a/b")), std::set<std::string>{"file.ini"});
}

// A file-size limit cuts the temporary file short: the old file stays and
// the cause names the limit.
TEST(SafeWrite, FileSizeLimitKeepsTheOldFile)
{
    TempRoot root;
    const std::string path = root.write("/card/file.ini", "old content");
    std::string cause;
    {
        vyx::test::FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.ok());
        EXPECT_FALSE(vyx::writeFileSafely(path, kNew, cause));
    }
    EXPECT_NE(cause.find("File too large"), std::string::npos) << cause;
    EXPECT_EQ(readFile(path), "old content");
    EXPECT_EQ(entries(root.file("/card")), std::set<std::string>{"file.ini"});
}

// A card with one page free takes the first page of the new file, then
// refuses the rest.
TEST(SafeWrite, FullMediumKeepsTheOldFile)
{
    TempRoot root;
    vyx::test::SmallMedium card(root.file("/card"), 64 * 1024);
    if (!card.ok()) {
        if (vyx::test::isMachineRoot())
            FAIL() << card.error();
        GTEST_SKIP() << card.error();
    }
    const std::string path = root.write("/card/file.ini", std::string(5000, 'o'));
    ASSERT_TRUE(card.fill(4096));
    std::string cause;
    EXPECT_FALSE(vyx::writeFileSafely(path, kNew, cause));
    EXPECT_NE(cause.find("No space left"), std::string::npos) << cause;
    EXPECT_EQ(readFile(path), std::string(5000, 'o'));
    EXPECT_EQ(entries(root.file("/card")), (std::set<std::string>{".filler", "file.ini"}));

    // What fits is written.
    EXPECT_TRUE(vyx::writeFileSafely(path, "short", cause)) << cause;
    EXPECT_EQ(readFile(path), "short");
}

TEST(SafeWrite, ReplaceFileRenamesOrRemovesTheTemporaryFile)
{
    TempRoot root;
    const std::string part = root.write("/usb/.report.pdf.part", "pdf");
    std::string cause;
    EXPECT_TRUE(vyx::replaceFile(part, root.file("/usb/report.pdf"), cause)) << cause;
    EXPECT_EQ(readFile(root.file("/usb/report.pdf")), "pdf");

    // A folder in the way of the name: the rename fails, the folder stays.
    root.write("/usb/.taken.pdf.part", "pdf");
    root.mkdir("/usb/taken.pdf/inside");
    EXPECT_FALSE(vyx::replaceFile(root.file("/usb/.taken.pdf.part"), root.file("/usb/taken.pdf"), cause));
    EXPECT_NE(cause.find("rename over"), std::string::npos) << cause;
    EXPECT_EQ(entries(root.file("/usb")), (std::set<std::string>{"report.pdf", "taken.pdf"}));
}

} // namespace
