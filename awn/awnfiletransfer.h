#pragma once
// File transfer of the workshop-network library: a file goes as one data
// telegram (data kind 'F', or 'E' for a record with an attached file) and
// then its blocks ('B' telegrams of at most 2003 bytes, the last marked 'E')
// on the same connection.

#include "awnrecords.h"

// Sends the file `path` with a data telegram of `subtype` / `key`, `type`,
// `number` and `text`: the number of bytes sent; -15 when `path` cannot be
// read, -16 when fewer bytes went than the file holds, -1 for a key that
// `subtype` takes none of or that is too long for its field (see
// AwnSendQuery), -13 unknown handle, or a send error.
int AwnSendFile(int handle, char subtype, const char *key, char type, int number, const char *text,
                const char *path);

// The same for `length` bytes in memory: the number of bytes sent, or an
// error (-1 for a negative length or NULL bytes).
int AwnSendBuffer(int handle, char subtype, const char *key, char type, int number, const char *text,
                  int length, const void *bytes);
