// The fixed-width field codec and its helpers.
#include "awnfield.h"
#include "awnseams.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "temproot.h"

namespace {

// Runs a test in the given time zone, restoring the former one.
class ZoneGuard
{
public:
    explicit ZoneGuard(const char *zone)
    {
        // The old value is copied into m_old because setenv may invalidate the pointer that getenv
        // returned.
        const char *old = std::getenv("TZ");
        m_had = old != nullptr;
        if (m_had)
            m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneGuard()
    {
        // A variable that was not set is removed again, since an empty TZ is not the same as none.
        // The tzset call makes the C library take up the change.
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_had = false;
    std::string m_old;
};

// The time source is a plain function without a context argument, so the faked time has to be a
// global.
time_t g_fakeNow;
time_t fakeNow()
{
    return g_fakeNow;
}

// A field buffer pre-filled with '#' so untouched bytes show.
std::string field(int width)
{
    return std::string(static_cast<size_t>(width), '#');
}

TEST(AwnField, Strings)
{
    struct Case
    {
        const char *src;
        int width;
        const char *wire;
    } cases[] = {
        {"ABC", 5, "ABC  "},
        {"ABCDEFG", 5, "ABCDE"},
        {"", 3, "   "},
    };
    // Comparing the whole buffer shows that exactly `width` characters are written, padded or cut,
    // with no terminator.
    for (const Case &c : cases) {
        std::string f = field(c.width);
        FieldSetString(&f[0], c.src, c.width);
        EXPECT_EQ(f, c.wire) << c.src;
    }

    struct ReadCase
    {
        std::string wire;
        int width;
        const char *value;
    } reads[] = {
        {"AB  \t", 5, "AB"},
        {"A B  ", 5, "A B"},
        {std::string("AB\0CD", 5), 5, "AB"},
        {"ABCDEFG", 4, "ABCD"},
        {"ABC", 0, ""},
    };
    // Trailing blanks and tabs go, inner blanks stay and a zero byte ends the text. The output is
    // terminated, so it needs one character more than the width.
    for (const ReadCase &r : reads) {
        char out[16];
        EXPECT_STREQ(FieldGetString(out, r.wire.data(), r.width), r.value) << r.wire;
    }
    char out[4];
    EXPECT_EQ(FieldGetString(out, nullptr, 3), nullptr);

    std::string f = field(3);
    // The -17 reports that the text was cut, yet the cut text is still stored.
    EXPECT_EQ(FieldSetStringChecked(&f[0], "ABCD", 3), -17);
    EXPECT_EQ(f, "ABC");
    EXPECT_EQ(FieldSetStringChecked(&f[0], "AB", 3), 0);
    EXPECT_EQ(FieldSetStringChecked(&f[0], nullptr, 3), -1);
    // A null source leaves the field alone, so "AB " from the earlier call is still there.
    FieldSetString(&f[0], nullptr, 3);
    EXPECT_EQ(f, "AB ");
}

TEST(AwnField, TimeSpecialValues)
{
    g_fakeNow = 1700000000;
    AwnSetTimeSource(fakeNow);
    ZoneGuard zone("UTC");
    struct Case
    {
        time_t t;
        const char *wire;
    } cases[] = {
        {0, "11111111111111"},
        {-1, "              "},
        {-2, "**************"},
        {-3, "20231114221320"},
        {86400 + 3661, "19700102010101"},
    };
    // 0, -1 and -2 have patterns of their own and read back as themselves. -3 stands for the
    // current time, so it is written as the faked 2023-11-14 22:13:20 and reads back as that time.
    // 86400 + 3661 is one day, one hour, one minute and one second after the epoch.
    for (const Case &c : cases) {
        std::string f = field(14);
        EXPECT_EQ(FieldSetTime(&f[0], c.t), 0);
        EXPECT_EQ(f, c.wire) << c.t;
        EXPECT_EQ(FieldGetTime(f.data()), c.t == -3 ? g_fakeNow : c.t) << c.wire;
    }
    std::string f = field(14);
    EXPECT_EQ(FieldSetTime(&f[0], -7), -1);
    // A rejected value must leave all 14 characters untouched.
    EXPECT_EQ(f, field(14));
    EXPECT_EQ(FieldGetTime(nullptr), -39);
    AwnSetTimeSource(nullptr);
}

TEST(AwnField, TimeInDaylightSavingZone)
{
    ZoneGuard zone("Europe/Berlin");
    // Summer (UTC+2) and winter (UTC+1) times both come back to the second.
    struct Case
    {
        time_t t;
        const char *wire;
    } cases[] = {
        {1719835200, "20240701140000"}, // 12:00 UTC
        {1704110400, "20240101130000"},
        {1711846799, "20240331015959"}, // the last second before the change
        {1711846800, "20240331030000"},
    };
    // The last two cases are one second apart, but the wire text jumps from 01:59:59 to 03:00:00,
    // as the hour from 2 to 3 does not exist that night.
    for (const Case &c : cases) {
        std::string f = field(14);
        FieldSetTime(&f[0], c.t);
        EXPECT_EQ(f, c.wire);
        EXPECT_EQ(FieldGetTime(f.data()), c.t) << c.wire;
    }
    // A shortened field reads its missing parts as 0.
    EXPECT_EQ(FieldGetTime("2024070114    "), 1719835200);
}

TEST(AwnField, TimeToText)
{
    EXPECT_STREQ(FieldTimeToText("20240701140509"), "01.07.2024 14:05:09");
    // Only the 14 characters of the field count; what follows in the record is ignored.
    EXPECT_STREQ(FieldTimeToText("**************XYZ"), "**************");
    EXPECT_STREQ(FieldTimeToText("              "), "");
}

TEST(AwnField, Numbers)
{
    struct Case
    {
        int n;
        int result;
        const char *wire;
    } cases[] = {
        {42, 42, "0042"},
        {0, 0, "0000"},
        {9999, 9999, "9999"},
        {-4, -4, "    "},
        {-5, -5, "****"},
        {10000, -1, "####"},
        {-1, -1, "####"},
        {-6, -1, "####"},
    };
    // An accepted number is returned as it is, with -4 written as blanks and -5 as asterisks.
    // Whatever does not fit four digits or these two codes gives -1 and leaves the field
    // untouched.
    for (const Case &c : cases) {
        std::string f = field(4);
        EXPECT_EQ(FieldSetNumber(&f[0], c.n), c.result) << c.n;
        EXPECT_EQ(f, c.wire) << c.n;
    }

    struct ReadCase
    {
        const char *wire;
        int value;
    } reads[] = {
        {"0042", 42}, {"  12", 12}, {"12  ", 12}, {"    ", -4}, {"****", -5},
        {"12A4", -38}, {"4-2 ", -38}, {"1 2 ", 1}, {"**12", 0},
    };
    // Reading stops at the first blank after a digit, so "1 2 " gives 1, while another character
    // after digits gives -38. Asterisks mean -5 only when they fill the field: "**12" gives 0.
    for (const ReadCase &r : reads)
        EXPECT_EQ(FieldGetNumber(r.wire), r.value) << r.wire;
    EXPECT_EQ(FieldGetNumber(nullptr), -38);
}

// Builds a German locale into a private folder (the machine need not have it).
bool useGermanLocale(const std::string &dir)
{
    // The path goes through a shell inside single quotes, so it must not contain one itself.
    std::string cmd = "localedef -i de_DE -f UTF-8 '" + dir + "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0)
        return false;
    // LOCPATH makes glibc look for locales in this folder; it must be set before setlocale is
    // called.
    setenv("LOCPATH", dir.c_str(), 1);
    return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

TEST(AwnField, RealsIgnoreTheLocale)
{
    vyx::test::TempRoot root;
    ASSERT_TRUE(useGermanLocale(root.path()));
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5"); // the locale is really in force

    struct Case
    {
        double x;
        const char *wire;
        double back;
    } cases[] = {
        {1.5, "1.500000", 1.5},
        {-2.25, "-2.25000", -2.25},
        {1234567.125, "1234567.", 1234567.0},
        {123456789.0, "12345678", 12345678.0},
        {0.0, "0.000000", 0.0},
    };
    // The text with six decimals is cut to 8 characters, not rounded. -2.25 loses only a zero, but
    // 123456789 loses its last digit and comes back as 12345678.
    for (const Case &c : cases) {
        std::string f = field(8);
        FieldSetReal(&f[0], c.x);
        EXPECT_EQ(f, c.wire) << c.x;
        EXPECT_DOUBLE_EQ(FieldGetReal(f.data()), c.back) << c.wire;
    }
    EXPECT_DOUBLE_EQ(FieldGetReal("  3.5   "), 3.5);
    EXPECT_DOUBLE_EQ(FieldGetReal("        "), 0.0);
    // Text that is no number gives 0.0, so a caller cannot tell it from a real zero.
    EXPECT_DOUBLE_EQ(FieldGetReal("abc     "), 0.0);

    // Locale and environment belong to the whole process, so later tests would otherwise run with
    // the decimal comma.
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
}

TEST(AwnField, FlagsAndCharacters)
{
    EXPECT_EQ(FieldSetFlag(true), 'T');
    EXPECT_EQ(FieldSetFlag(false), 'F');
    EXPECT_TRUE(FieldGetFlag('T'));
    // Only a capital 'T' counts as true; a blank or zero byte reads as false.
    for (char c : {'F', ' ', '\0', 't'})
        EXPECT_FALSE(FieldGetFlag(c)) << int(c);
    // A zero byte is stored as a blank, so it does not come back as zero.
    EXPECT_EQ(FieldGetChar(FieldSetChar('\0')), ' ');
    EXPECT_EQ(FieldGetChar(FieldSetChar('x')), 'x');

    std::string f = field(5);
    FieldFill(&f[0], '*', 3);
    EXPECT_EQ(f, "***##");
    FieldClear(&f[0], 4);
    EXPECT_EQ(f, "    #");
}

time_t g_clockSetTo;
// Records the time instead of setting the machine's clock. Its 0 and -1 become the true and false
// that SetSystemTime returns.
int recordClock(time_t t)
{
    g_clockSetTo = t;
    return t > 0 ? 0 : -1;
}

TEST(AwnField, SetSystemTimeGoesThroughTheSetter)
{
    AwnSetClockSetter(recordClock);
    EXPECT_TRUE(SetSystemTime(1700000000));
    EXPECT_EQ(g_clockSetTo, 1700000000);
    EXPECT_FALSE(SetSystemTime(-5));
    AwnSetClockSetter(nullptr);
}

TEST(AwnField, AbsolutePath)
{
    vyx::test::TempRoot root;
    char previous[512];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(root.path().c_str()), 0);

    const char *abs = "/var/x";
    // Compares pointers: an absolute path is handed back as it is, not copied. A leading backslash
    // counts as absolute too.
    EXPECT_EQ(AbsolutePath(abs), abs);
    EXPECT_STREQ(AbsolutePath("\\share"), "\\share");
    EXPECT_EQ(std::string(AbsolutePath("data.xml")), root.path() + "/data.xml");
    // A name that cannot fit the buffer gives no path rather than a cut one.
    EXPECT_EQ(AbsolutePath(std::string(512, 'n').c_str()), nullptr);

    // The working directory is shared by the whole process, so it is put back for the tests that
    // follow.
    ASSERT_EQ(chdir(previous), 0);
}

TEST(AwnField, TimeMonthsBack)
{
    ZoneGuard zone("Europe/Berlin");
    g_fakeNow = 1719835200; // 2024-07-01 14:00 local (summer)
    AwnSetTimeSource(fakeNow);
    char text[15];
    std::string f = field(14);
    FieldSetTime(&f[0], TimeMonthsBack(6)); // winter: the same wall-clock time
    EXPECT_EQ(f, "20240101140000");
    // Thirteen months cross a year boundary: July 2024 less twelve is July 2023, and one more is
    // June.
    FieldSetTime(&f[0], TimeMonthsBack(13));
    EXPECT_STREQ(FieldGetString(text, f.data(), 14), "20230601140000");
    // These results are special time values: FieldSetTime writes -1 as blanks and -2 as asterisks.
    EXPECT_EQ(TimeMonthsBack(-1), -1);
    EXPECT_EQ(TimeMonthsBack(0), -2);
    AwnSetTimeSource(nullptr);
}

TEST(AwnField, GroupedTextAndPlates)
{
    struct Case
    {
        const char *wire;
        const char *grouped;
    } grouped[] = {
        {"ABCDEFG   ", "ABCD EFG"},
        {"ABCD EFG  ", "ABCD EFG"},
        {"AB CDEFG  ", "AB CDEFG"},
        {"ABCD      ", "ABCD"},
        {"          ", ""},
    };
    // A blank is put after the fourth character only when the text is longer than that and has
    // none of its own.
    for (const Case &c : grouped) {
        // Ten characters, one inserted blank and the terminator need exactly 12.
        char out[12];
        EXPECT_EQ(FieldGetGroupedText(c.wire, out), 0);
        EXPECT_STREQ(out, c.grouped) << c.wire;
    }
    EXPECT_EQ(FieldGetGroupedText("ABCDEFG   ", nullptr), -1);

    struct PlateCase
    {
        const char *wire;
        bool normalise;
        const char *plate;
    } plates[] = {
        {"B AB 123       ", false, "B AB 123"},
        {"B AB 123       ", true, "B-AB 123"},
        {"M-XY 12        ", true, "M-XY 12"},
        {"HH AB C 7      ", true, "HH-ABC 7"},
    };
    // Normalising turns the first blank into a hyphen unless one is there already, and joins
    // letters split by a blank: "HH AB C 7" becomes "HH-ABC 7". The blank before the digits stays.
    for (const PlateCase &p : plates) {
        char out[16];
        FieldGetPlate(p.wire, out, p.normalise);
        EXPECT_STREQ(out, p.plate) << p.wire;
    }
}

} // namespace
