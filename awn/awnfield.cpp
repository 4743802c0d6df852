/*
 * Translates between C values and the blank-padded text fields of a telegram, and adds a few clock
 * and path helpers. Writers build their text and hand it to FieldSetString or FieldFill, which put
 * no closing 0 byte into the field; most readers first take a trimmed, terminated copy with
 * FieldGetString and parse that. Special times and numbers are whole fields of one repeated
 * character, so readers test for them before parsing. FieldTimeToText and AbsolutePath return
 * static buffers, which makes them unfit for use by several threads at once.
 */
#include "awnfield.h"

#include "awnerror.h"
#include "awnseams.h"

#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

const int kPathSize = 512;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool allAre(const char *src, int width, char c)
{
    // Does not stop at a 0 byte, so src must have width readable bytes unless an earlier one
    // differs.
    for (int i = 0; i < width; ++i) {
        if (src[i] != c)
            return false;
    }
    return true;
}

// The value of the leading digits of `text` (at most `width` characters);
// 0 when there are none.
int digitPrefix(const char *text, int width)
{
    int value = 0;
    for (int i = 0; i < width && isDigit(text[i]); ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// The parts of a time field text, each read as a decimal prefix.
struct TimeParts
{
    int year, month, day, hour, minute, second;
};

TimeParts splitTime(const char *text)
{
    size_t len = std::strlen(text);
    auto part = [&](size_t from, int width) {
        // The text may be shorter than 14 characters; parts beyond its end become 0 instead of
        // being read. "20240315" gives an hour, minute and second of 0.
        return from < len ? digitPrefix(text + from, width) : 0;
    };
    return {part(0, 4), part(4, 2), part(6, 2), part(8, 2), part(10, 2), part(12, 2)};
}

} // namespace

void FieldSetString(char *dst, const char *src, int width)
{
    if (!dst || !src || width <= 0)
        return;
    // strnlen looks at no more than width bytes, so a longer src is cut here and the padding
    // length below cannot go negative.
    size_t n = strnlen(src, static_cast<size_t>(width));
    std::memcpy(dst, src, n);
    std::memset(dst + n, ' ', static_cast<size_t>(width) - n);
}

char *FieldGetString(char *dst, const char *src, int width)
{
    if (!dst || !src)
        return nullptr;
    size_t n = width > 0 ? strnlen(src, static_cast<size_t>(width)) : 0;
    std::memcpy(dst, src, n);
    while (n > 0 && isSpace(src[n - 1]))
        --n;
    dst[n] = '\0';
    return dst;
}

int FieldSetStringChecked(char *dst, const char *src, int width)
{
    if (!src)
        return -AWN_E_PARAM;
    FieldSetString(dst, src, width);
    // A negative width counts as 0, because the cast would turn it into a huge size.
    return std::strlen(src) > static_cast<size_t>(width < 0 ? 0 : width) ? -AWN_E_TOO_BIG : 0;
}

int FieldSetTime(char *dst, time_t t)
{
    // Replaced first, so the current time then takes the normal path below.
    if (t == AWN_TIME_NOW)
        t = AwnNow();
    if (t == AWN_TIME_ZERO) {
        FieldFill(dst, '1', AWN_TIME_WIDTH);
    } else if (t == AWN_TIME_NONE) {
        FieldClear(dst, AWN_TIME_WIDTH);
    } else if (t == AWN_TIME_ANY) {
        FieldFill(dst, '*', AWN_TIME_WIDTH);
    } else if (t < 0) {
        // Reached by -4 and below; the special negative values were handled above.
        return -AWN_E_PARAM;
    } else {
        struct tm tm;
        if (!localtime_r(&t, &tm)) {
            FieldClear(dst, AWN_TIME_WIDTH);
            return 0;
        }
        char text[64];
        std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                      tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
        // Cuts to 14 characters, so a year of five digits cannot run past the field.
        FieldSetString(dst, text, AWN_TIME_WIDTH);
    }
    return 0;
}

time_t FieldGetTime(const char *src)
{
    if (!src)
        return -AWN_E_NO_TIME;
    // The special fields are tested before parsing, as fourteen '1' would otherwise read as 11
    // November 1111, 11:11:11.
    if (allAre(src, AWN_TIME_WIDTH, ' '))
        return AWN_TIME_NONE;
    if (allAre(src, AWN_TIME_WIDTH, '1'))
        return AWN_TIME_ZERO;
    if (allAre(src, AWN_TIME_WIDTH, '*'))
        return AWN_TIME_ANY;
    char text[AWN_TIME_WIDTH + 1];
    FieldGetString(text, src, AWN_TIME_WIDTH);
    TimeParts p = splitTime(text);
    struct tm tm = {};
    tm.tm_year = p.year - 1900;
    tm.tm_mon = p.month - 1;
    tm.tm_mday = p.day;
    tm.tm_hour = p.hour;
    tm.tm_min = p.minute;
    tm.tm_sec = p.second;
    // Lets mktime find out whether daylight saving applies. It also carries parts that are out of
    // range: 30 February 2023 becomes 2 March.
    tm.tm_isdst = -1;
    time_t t = mktime(&tm);
    return t == static_cast<time_t>(-1) ? -AWN_E_NO_TIME : t;
}

const char *FieldTimeToText(const char *src)
{
    static char text[32];
    if (!src) {
        text[0] = '\0';
        return text;
    }
    // The first character alone decides; the rest is copied as it stands.
    if (src[0] == '*') {
        std::memcpy(text, src, AWN_TIME_WIDTH);
        text[AWN_TIME_WIDTH] = '\0';
        return text;
    }
    char field[AWN_TIME_WIDTH + 1];
    FieldGetString(field, src, AWN_TIME_WIDTH);
    if (field[0] == '\0') {
        text[0] = '\0';
        return text;
    }
    TimeParts p = splitTime(field);
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", p.day, p.month, p.year, p.hour,
                  p.minute, p.second);
    return text;
}

int FieldSetNumber(char *dst, int n)
{
    if (n == AWN_NUMBER_ANY) {
        FieldFill(dst, '*', AWN_NUMBER_WIDTH);
    } else if (n == AWN_NUMBER_NONE) {
        FieldClear(dst, AWN_NUMBER_WIDTH);
    } else if (n >= 0 && n <= 9999) {
        char text[8];
        std::snprintf(text, sizeof text, "%04d", n);
        std::memcpy(dst, text, AWN_NUMBER_WIDTH);
    } else {
        return -AWN_E_PARAM;
    }
    // The special values come back as -4 and -5, so a negative result alone does not mean failure;
    // only -1 does.
    return n;
}

int FieldGetNumber(const char *src)
{
    if (!src)
        return -AWN_E_NO_NUMBER;
    for (int i = 0; i < AWN_NUMBER_WIDTH; ++i) {
        if (src[i] != ' ' && src[i] != '*' && !isDigit(src[i]))
            return -AWN_E_NO_NUMBER;
    }
    if (allAre(src, AWN_NUMBER_WIDTH, ' '))
        return AWN_NUMBER_NONE;
    if (allAre(src, AWN_NUMBER_WIDTH, '*'))
        return AWN_NUMBER_ANY;
    int i = 0;
    while (i < AWN_NUMBER_WIDTH && src[i] == ' ')
        ++i;
    // Reading stops at the first character that is no digit: "  12" and "12  " both give 12.
    return digitPrefix(src + i, AWN_NUMBER_WIDTH - i);
}

void FieldSetReal(char *dst, double x)
{
    // The "%f" text, written without the locale: a German one would put ','.
    char text[400];
    // The largest double has 309 digits before the point; with sign, point and six decimals that
    // is 317 characters, so 400 are enough. One byte is kept for the closing 0.
    auto result = std::to_chars(text, text + sizeof text - 1, x, std::chars_format::fixed, 6);
    *result.ptr = '\0';
    // 1234.5 becomes "1234.500000" and is stored as "1234.500".
    FieldSetString(dst, text, AWN_REAL_WIDTH);
}

double FieldGetReal(const char *src)
{
    if (!src)
        return 0.0;
    char text[AWN_REAL_WIDTH + 1];
    FieldGetString(text, src, AWN_REAL_WIDTH);
    const char *p = text;
    while (isSpace(*p))
        ++p;
    // from_chars accepts neither leading blanks nor a plus sign, so both are skipped by hand.
    if (*p == '+')
        ++p;
    double x = 0.0;
    if (std::from_chars(p, text + std::strlen(text), x, std::chars_format::fixed).ec != std::errc())
        return 0.0;
    return x;
}

char FieldSetFlag(bool value)
{
    return value ? 'T' : 'F';
}

bool FieldGetFlag(char c)
{
    return c == 'T';
}

char FieldSetChar(char c)
{
    return c == '\0' ? ' ' : c;
}

char FieldGetChar(char c)
{
    return c == '\0' ? ' ' : c;
}

void FieldFill(char *dst, char c, int n)
{
    if (dst && n > 0)
        std::memset(dst, c, static_cast<size_t>(n));
}

void FieldClear(char *dst, int n)
{
    FieldFill(dst, ' ', n);
}

bool SetSystemTime(time_t t)
{
    return AwnSetClock(t) == 0;
}

const char *AbsolutePath(const char *name)
{
    if (!name)
        return nullptr;
    // A leading backslash counts as absolute too.
    if (name[0] == '/' || name[0] == '\\')
        return name;
    static char path[kPathSize];
    char dir[kPathSize];
    if (!getcwd(dir, sizeof dir))
        std::strcpy(dir, "/");
    int n = std::snprintf(path, sizeof path, "%s/%s", dir, name);
    return n < 0 || n >= kPathSize ? nullptr : path;
}

time_t TimeMonthsBack(int n)
{
    if (n == -1)
        return -1;
    if (n == 0)
        return -2;
    time_t now = AwnNow();
    struct tm tm;
    if (!localtime_r(&now, &tm))
        return -2;
    // The month may fall below 0, and mktime borrows from the year: January less 2 is month -2,
    // November of the year before. A day the target month lacks runs over, so 31 March 2023 less 1
    // month gives 3 March.
    tm.tm_mon -= n;
    tm.tm_isdst = -1;
    time_t t = mktime(&tm);
    return t == static_cast<time_t>(-1) ? -2 : t;
}

int FieldGetGroupedText(const char *src, char *dst)
{
    if (!src || !dst)
        return -AWN_E_PARAM;
    const int width = 10;
    char text[width + 1];
    FieldGetString(text, src, width);
    size_t len = std::strlen(text);
    // The length test comes first, so text[4] is a real character. "12345678" becomes "1234 5678";
    // a full 10 characters grow to 11 plus the closing 0 byte.
    if (len > 4 && !std::memchr(text, ' ', 4) && text[4] != ' ') {
        std::memcpy(dst, text, 4);
        dst[4] = ' ';
        // The extra 1 copies the closing 0 byte.
        std::memcpy(dst + 5, text + 4, len - 4 + 1);
    } else {
        std::memcpy(dst, text, len + 1);
    }
    return 0;
}

void FieldGetPlate(const char *src, char *dst, bool normalise)
{
    if (!src || !dst)
        return;
    const int width = 15;
    char text[width + 1];
    FieldGetString(text, src, width);
    if (normalise) {
        // "AB CD 123" becomes "AB-CD 123": the first blank turns into the dash, and the second
        // stays because a digit follows.
        if (!std::strchr(text, '-')) {
            if (char *blank = std::strchr(text, ' '))
                *blank = '-';
        }
        char *out = text;
        // Compacts in place; out never gets ahead of p, and p[1] is at worst the closing 0 byte.
        for (const char *p = text; *p; ++p) {
            if (*p != ' ' || isDigit(p[1]))
                *out++ = *p;
        }
        *out = '\0';
    }
    std::strcpy(dst, text);
}
