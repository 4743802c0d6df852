#pragma once
// Telegram layer of the workshop-network library: the wire form of data
// telegrams and the receive path that reads, checks, keeps and dispatches
// them. Not part of the library's interface.

#include "awnservice_p.h"
#include "awntelegram.h"

#define AWN_DATA_HEAD_SIZE 201  // an 'S' telegram before its data
#define AWN_FILE_PATH_OFFSET 1049 // data kind 'E': the file's path in the data
#define AWN_FILE_PATH_WIDTH 798

// Encodes `t` as an 'S' telegram into the 2048-byte `wire`: 0, -20 for a
// type or subtype outside its set (written anyway), -1 for a data length
// outside 0..1847 (no data copied).
int TelegramEncode(const AWN_TELEGRAM *t, char *wire);

// Decodes the 'S' telegram `wire` into `t` (zeroed first): 0, or -1 for a
// data length outside 0..1847 (no data copied, DataLength 0). The data of
// kind 'F' (a path) is zero-terminated.
int TelegramDecode(const char *wire, AWN_TELEGRAM *t);

// Reads a text field of `width` into `member` (`size` bytes, more than
// `width`) and zeroes every byte after the text, so that records decoded
// from the same fields compare equal as blocks with records built by hand.
void TelegramGetText(char *member, size_t size, const char *field, int width);

// Sets the subtype and the key field it names: '1', '2', '5' (10
// characters), '3' (15), '4' and 'M' (25). 0; -1 for a key too long, or for
// a non-NULL key with '0', '9', 'K', 'L', 'R', 'X'.
int TelegramSetKey(AWN_TELEGRAM *t, char subtype, const char *key);

// A file transfer's source in memory (AwnSendBuffer).
typedef struct AWN_MEMORY_FILE
{
    const void *Bytes;
    int Length;
} AWN_MEMORY_FILE;

// AwnSendData whose file blocks come from `memory` instead of a path.
int TelegramSend(int handle, AWN_TELEGRAM *t, const AWN_MEMORY_FILE *memory);

// Receives a 40-byte header into the slot's receive buffer (blanked first).
// 0 when it is there (a probe: when one waits), or an error. A header that
// arrives on another service's connection is read by that service: -42, or
// -25 when no service owns the connection.
int TelegramReceiveHeader(AWN_SERVICE *slot, int timeoutSec);

// Reads the rest of the telegram whose header is in the receive buffer and
// acts on it by kind; ends the outstanding request. `t` may be NULL.
int TelegramReceiveBody(AWN_SERVICE *slot, AWN_TELEGRAM *t);

// Acts on the whole data telegram in the receive buffer by its subtype.
int TelegramDispatch(AWN_SERVICE *slot, AWN_TELEGRAM *t);

// Keeps the received telegram in the slot (decoding it into `t` at once
// when given): 0, -1 over 2048 bytes, -14 without buffer, or a decoding
// error.
int TelegramStore(AWN_SERVICE *slot, AWN_TELEGRAM *t);

// Decodes the kept telegram into `t` (when given) and forgets it: its
// length, -14 without buffer, -18 when none is kept, or a decoding error.
int TelegramTake(AWN_SERVICE *slot, AWN_TELEGRAM *t);

// The length of the kept telegram, -14 without buffer, -18 for none.
int TelegramPending(AWN_SERVICE *slot);
