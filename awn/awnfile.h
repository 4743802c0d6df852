#pragma once
// Files of the workshop-network library.

// Creates the next free temporary file for an incoming file and returns its
// path (static buffer, overwritten by the next call): "%08ld.awn", or ".exe"
// for an executable, numbered by a process-wide counter, in the directory
// named by AWNTMP, TMP, TEMP, TMPDIR or TEMPDIR (the first one set; else ".").
// The file is created empty with mode 0600 and never replaces an existing
// one. NULL when the directory text does not fit or the file cannot be made.
const char *TempFileName(bool executable);

// Stored telegrams: a data telegram (or an order) as one record of 8-bit
// text or UTF-16, moved through caller callbacks that return the number of
// bytes they moved.

#include "awnrecords.h"

typedef int (*AwnReadFn)(void *context, void *buffer, int count);
typedef int (*AwnWriteFn)(void *context, const void *buffer, int count);

// Reads one stored telegram: 8-bit text ("S0..."), or UTF-16 with or
// without a byte-order mark in either byte order. Versions "02.00" and
// "03.00" take 2048 characters, older ones 1024. The record length in bytes
// (without a byte-order mark); -1 for a NULL callback, -16 for a record
// shorter than 14 bytes or without a body, -46 for another format, or the
// decoding error of a record that is no valid data telegram.
int AwnReadTelegram(AWN_TELEGRAM *t, AwnReadFn readFn, void *context);

// Reads one stored record as AwnReadTelegram does, but as wide characters
// into `buffer` (AWN_BUFFER_SIZE of them, blank where the record ends
// early), without decoding it: 8-bit text widened, UTF-16 units as they
// are. The record length in bytes, or the errors of AwnReadTelegram.
int AwnReadRecordWide(wchar_t *buffer, AwnReadFn readFn, void *context);

// AwnReadTelegram into an order record, its fields decoded by subtype and
// version.
int AwnReadOrder(AWN_C_CUSTSERV *rec, AwnReadFn readFn, void *context);

// Writes `t` as a data telegram of 2048 bytes of 8-bit text in one call of
// `writeFn`: 0, -1 for a NULL callback, -21 when fewer bytes were written,
// or the encoding error (nothing written).
int AwnWriteTelegram(const AWN_TELEGRAM *t, AwnWriteFn writeFn, void *context);

// The same for an order record (data length 1847 for subtypes '5' and '3').
int AwnWriteOrder(const AWN_C_CUSTSERV *rec, AwnWriteFn writeFn, void *context);
