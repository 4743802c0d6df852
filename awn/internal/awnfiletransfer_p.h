#pragma once
// The block side of file transfers, for the telegram layer. Not part of the
// library's interface.

#include "awnfiletransfer.h"
#include "awntelegram_p.h"

#define AWN_BLOCK_HEAD_SIZE 45
#define AWN_BLOCK_MAX 2003

// Sends the blocks of the file that `t` names (or of `memory`) after its
// data telegram went out: the bytes sent, -15, -16 or the send error.
int FileSendBlocks(AWN_SERVICE *slot, const AWN_TELEGRAM *t, const AWN_MEMORY_FILE *memory);

// Receives the blocks of an announced file into `path`, one request each:
// 0 when the last block arrived; otherwise the partial file is deleted and
// the error returned (-21 for a file that cannot be written, -20 for a
// telegram other than a block or a message, a transport error).
int FileReceive(AWN_SERVICE *slot, const char *path);

// Reads the data of the block whose 45-byte head is in the receive buffer:
// its count (0 to 2003); -20 for a count that is no number or too large (the
// stream is drained), or the read error.
int FileBlockRead(AWN_SERVICE *slot);

// Handles the block whose 45-byte head is in the receive buffer: 0 when more
// follow, 1 for the last one, -20 for a bad count, -21 when it cannot be
// written, or the read error.
int FileBlockReceive(AWN_SERVICE *slot, const char *wire);
