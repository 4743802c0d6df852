#pragma once
// Fixed-width field codec of the workshop-network library. Wire fields are
// 8-bit text, left-justified, blank-padded and never zero-terminated; in
// memory the same values are zero-terminated without trailing blanks.
// Numbers on the wire never follow the process locale.

#include <ctime>

// Field widths of the value kinds.
#define AWN_TIME_WIDTH 14
#define AWN_NUMBER_WIDTH 4
#define AWN_REAL_WIDTH 8

// Special time values: AWN_TIME_ZERO is written as fourteen '1'.
#define AWN_TIME_ZERO 0
#define AWN_TIME_NONE (-1) // fourteen blanks
#define AWN_TIME_ANY (-2)  // fourteen '*'
#define AWN_TIME_NOW (-3)  // written as the current time

// Special number values.
#define AWN_NUMBER_NONE (-4) // four blanks
#define AWN_NUMBER_ANY (-5)  // "****"

// Writes `src` into the `width`-byte field `dst`, cut at the width and
// blank-padded. Writes nothing when `src` or `dst` is NULL.
void FieldSetString(char *dst, const char *src, int width);

// Reads a `width`-byte field into `dst` (room for `width` + 1), stopping at a
// zero byte and removing trailing white space. Returns `dst`, NULL for a NULL
// argument.
char *FieldGetString(char *dst, const char *src, int width);

// FieldSetString that reports a cut: 0, -17 when `src` was longer than
// `width` (written cut), -1 for a NULL `src`.
int FieldSetStringChecked(char *dst, const char *src, int width);

// Writes the 14-character time field: `t` as local time "YYYYMMDDhhmmss", or
// a special value above. 0; -1 (field unchanged) for other negative times.
int FieldSetTime(char *dst, time_t t);

// Reads a time field: a special value, the local time it names, or -39 when
// it names none (or `src` is NULL).
time_t FieldGetTime(const char *src);

// A time field as "DD.MM.YYYY hh:mm:ss" in a static buffer (overwritten by
// the next call); a field that begins with '*' is returned as its 14
// characters, a blank one as "".
const char *FieldTimeToText(const char *src);

// Writes the 4-digit number field: 0..9999, or -4 / -5 above. Returns `n`;
// -1 (field unchanged) for any other value.
int FieldSetNumber(char *dst, int n);

// Reads a number field: its value, -4 / -5 for blanks / stars, -38 when a
// character is not a blank, '*' or digit (or `src` is NULL).
int FieldGetNumber(const char *src);

// Writes `x` with six decimals, cut to the 8-character field.
void FieldSetReal(char *dst, double x);

// Reads an 8-character real field; 0 when it holds no number.
double FieldGetReal(const char *src);

// The flag character of `value`: 'T' or 'F'.
char FieldSetFlag(bool value);

// True only for 'T'.
bool FieldGetFlag(char c);

// The character as it goes onto the wire and comes back: a zero byte becomes
// a blank.
char FieldSetChar(char c);
char FieldGetChar(char c);

// Writes `n` copies of `c` / of a blank.
void FieldFill(char *dst, char c, int n);
void FieldClear(char *dst, int n);

// Sets the system clock to `t` seconds. True on success.
bool SetSystemTime(time_t t);

// `name` itself when it is absolute; else the current directory, "/" and
// `name` in a static 512-byte buffer (overwritten by the next call), "/"
// standing for a directory that cannot be read. NULL when it does not fit.
const char *AbsolutePath(const char *name);

// The local time `n` months before now, same day and time; -1 for `n` = -1,
// -2 for `n` = 0 or when the time cannot be formed.
time_t TimeMonthsBack(int n);

// Reads a 10-character field trimmed into `dst` (room for 12); when the text
// goes beyond 4 characters none of which is a blank, a blank is put after the
// 4th unless one stands there. 0, or -1 for a NULL argument.
int FieldGetGroupedText(const char *src, char *dst);

// Reads a 15-character licence-plate field trimmed into `dst` (room for 16).
// With `normalise` a plate without '-' gets its first blank turned into '-',
// and every blank not followed by a digit is dropped.
void FieldGetPlate(const char *src, char *dst, bool normalise);
