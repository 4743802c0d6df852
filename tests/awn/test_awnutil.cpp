// Error texts, temporary files and the assertion macro.
#include "awnassert.h"
#include "awnerror.h"
#include "awnfile.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <sys/stat.h>

#include "temproot.h"

namespace {

// Checks the error text lookup, the naming of temporary files and the assertion macro. The
// temporary-file tests steer the library through five environment variables: TempEnv clears them
// first and sets at most two, and the directories named lie in a TempRoot. numberOf() reads the
// counter out of a file name, so that consecutive names can be compared.
TEST(AwnErrorText, Table)
{
    struct Case
    {
        // The sign is ignored, so 47 and -47 share a text. 64 still has a text, 65 is already
        // undefined; INT_MIN is there because negating it overflows an int.
        int code;
        const char *text;
    } cases[] = {
        {0, "no error, successful"},
        {1, "parameter not valid"},
        {47, "Network manager is outdated, version 5.0 or later is required"},
        {-47, "Network manager is outdated, version 5.0 or later is required"},
        {64, "Failed to decrypt session key"},
        {-64, "Failed to decrypt session key"},
        {65, "undefined error code"},
        {1000, "undefined error code"},
        {INT_MIN, "undefined error code"},
        {INT_MAX, "undefined error code"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(AwnGetErrorText(c.code), c.text) << c.code;
}

// Sets the temporary-directory variables for one test.
class TempEnv
{
public:
    TempEnv(const char *awntmp, const char *tmp)
    {
        for (const char *name : {"AWNTMP", "TMP", "TEMP", "TMPDIR", "TEMPDIR"})
            unsetenv(name);
        if (awntmp)
            setenv("AWNTMP", awntmp, 1);
        if (tmp)
            setenv("TMP", tmp, 1);
    }
    // Clears just the two variables the constructor can set; a test that sets others must unset
    // them itself.
    ~TempEnv()
    {
        unsetenv("AWNTMP");
        unsetenv("TMP");
    }
};

long numberOf(const std::string &path)
{
    // The last 12 characters are eight digits and a four-character extension: 00000041.awn gives
    // 41. Base 10 keeps the leading zeros from meaning octal. The path must have at least 12
    // characters.
    return std::strtol(path.substr(path.size() - 12, 8).c_str(), nullptr, 10);
}

TEST(AwnTempFile, NumbersCreateAndSkipExistingNames)
{
    vyx::test::TempRoot root;
    std::string dir = root.mkdir("/tmp");
    TempEnv env(nullptr, (dir + "/").c_str()); // one trailing '/' is cut

    std::string first = TempFileName(false);
    ASSERT_EQ(first.substr(0, dir.size() + 1), dir + "/");
    ASSERT_EQ(first.size(), dir.size() + 1 + 12);
    EXPECT_EQ(first.substr(first.size() - 4), ".awn");
    long n = numberOf(first);

    // The file is made at once, private, so no other process can take the name.
    struct stat st;
    ASSERT_EQ(stat(first.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    char next[32];
    std::snprintf(next, sizeof next, "%08ld.exe", n + 1);
    // Occupies the next number with the extension the next call will use, which must then step on
    // to n + 2.
    root.write("/tmp/" + std::string(next), "taken");
    std::string third = TempFileName(true);
    EXPECT_EQ(numberOf(third), n + 2);
    EXPECT_EQ(third.substr(third.size() - 4), ".exe");
    EXPECT_EQ(vyx::test::readFile(dir + "/" + next), "taken");
}

TEST(AwnTempFile, DirectoryChoiceAndFailures)
{
    vyx::test::TempRoot root;
    // Each variable wins over every one after it in the list.
    const char *const order[] = {"AWNTMP", "TMP", "TEMP", "TMPDIR", "TEMPDIR"};
    for (size_t winner = 0; winner < std::size(order); ++winner) {
        TempEnv env(nullptr, nullptr);
        // Sets the winner and those after it: with winner 2, TEMP, TMPDIR and TEMPDIR are set and
        // TEMP must be used.
        for (size_t i = winner; i < std::size(order); ++i)
            setenv(order[i], root.mkdir(std::string("/") + order[i]).c_str(), 1);
        const std::string dir = root.path() + "/" + order[winner] + "/";
        EXPECT_EQ(std::string(TempFileName(false)).substr(0, dir.size()), dir) << order[winner];
        for (const char *name : order)
            unsetenv(name);
    }
    {
        TempEnv env(nullptr, nullptr); // none set: the working directory
        const std::string name = TempFileName(false);
        EXPECT_EQ(name.substr(0, 2), "./");
        // This one lies outside the TempRoot, so the test removes it.
        std::remove(name.c_str());
    }
    {
        TempEnv env((root.path() + "/missing").c_str(), nullptr);
        // Failure is a null pointer, so a caller must test the result before building a
        // std::string from it.
        EXPECT_EQ(TempFileName(false), nullptr);
    }
    {
        TempEnv env(std::string(600, 'd').c_str(), nullptr);
        EXPECT_EQ(TempFileName(false), nullptr);
    }
}

int checked(int *p)
{
    AWN_ASSERT_RET(p != nullptr, "p != __null", -1);
    return *p;
}

TEST(AwnAssertDeathTest, StopsWithTheConditionText)
{
#ifdef NDEBUG
    // Returns from the test; the death check below needs a macro that stops the process.
    GTEST_SKIP() << "assertions report and return under NDEBUG (test_awnrelease)";
#endif
    int value = 3;
    EXPECT_EQ(checked(&value), 3);
    EXPECT_DEATH(checked(nullptr), "Assertion failed: p != __null");
}

} // namespace
