#include "awnfiletransfer_p.h"

#include "awnerror.h"
#include "awnfield.h"

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const int kFileSendTimeout = 10;
const int kReceiveTimeout = 60;

// Where the blocks of a transfer come from: an open file or memory.
struct BlockSource
{
    FILE *file = nullptr;
    const char *bytes = nullptr;
    long size = 0;
    long offset = 0;

    int read(char *dst, int n)
    {
        if (file)
            return static_cast<int>(std::fread(dst, 1, static_cast<size_t>(n), file));
        long left = size - offset;
        int count = left < n ? static_cast<int>(left) : n;
        std::memcpy(dst, bytes + offset, static_cast<size_t>(count));
        offset += count;
        return count;
    }
};

// Sends `source` as 'B' blocks of at most 2003 bytes, the last one marked
// 'E' (an empty source is one empty 'E' block): the bytes sent, -16 when
// they differ from the size, or the send error.
int sendBlocks(AWN_SERVICE *slot, BlockSource &source, int timeoutSec)
{
    char block[AWN_BUFFER_SIZE];
    FieldClear(block, AWN_BUFFER_SIZE);
    long sent = 0;
    for (;;) {
        int n = source.read(block + AWN_BLOCK_HEAD_SIZE, AWN_BLOCK_MAX);
        const bool last = n < AWN_BLOCK_MAX || sent + n >= source.size;
        TelegramSetHeader(block, 'B', slot->Name, slot->Id, AWN_TIME_NOW);
        block[40] = last ? 'E' : 'N';
        FieldSetNumber(block + 41, n);
        int rc = ServiceSend(slot, block, AWN_BLOCK_HEAD_SIZE + n, timeoutSec);
        if (rc < 0)
            return rc;
        sent += n;
        if (last)
            break;
    }
    // A file that changed size while it was read did not go whole.
    return sent == source.size ? static_cast<int>(sent) : -AWN_E_FILE_READ;
}

// The path that a data telegram of kind 'F' (its data) or 'E' (the text
// field at data byte 1049) names, into `path` (AWN_DATA_SIZE bytes).
void transferPath(const AWN_TELEGRAM *t, char *path)
{
    if (t->DataKind == 'E') {
        FieldGetString(path, t->Data + AWN_FILE_PATH_OFFSET, AWN_FILE_PATH_WIDTH);
        return;
    }
    std::memcpy(path, t->Data, static_cast<size_t>(t->DataLength));
    path[t->DataLength] = '\0';
}

// Builds the data telegram that announces a transfer (data kind 'F').
int announceTelegram(AWN_TELEGRAM *t, char subtype, const char *key, char type, int number, const char *text)
{
    std::memset(t, 0, sizeof *t);
    int rc = TelegramSetKey(t, subtype, key);
    if (rc < 0)
        return rc;
    t->Type = type;
    t->Number = number;
    if (text && std::strlen(text) >= sizeof t->Text)
        return -AWN_E_PARAM;
    if (text)
        std::strcpy(t->Text, text);
    t->DataKind = 'F';
    return 0;
}

} // namespace

int AwnSendFile(int handle, char subtype, const char *key, char type, int number, const char *text,
                const char *path)
{
    if (!path)
        return -AWN_E_PARAM;
    FILE *probe = std::fopen(path, "rb");
    if (!probe)
        return -AWN_E_FILE_NOT_FOUND;
    std::fclose(probe);
    const char *absolute = AbsolutePath(path);
    if (!absolute)
        return -AWN_E_PARAM;
    AWN_TELEGRAM t;
    int rc = announceTelegram(&t, subtype, key, type, number, text);
    if (rc < 0)
        return rc;
    size_t length = std::strlen(absolute);
    if (length > AWN_DATA_MAX)
        return -AWN_E_PARAM;
    std::memcpy(t.Data, absolute, length);
    t.DataLength = static_cast<int>(length);
    return AwnSendData(handle, &t);
}

int AwnSendBuffer(int handle, char subtype, const char *key, char type, int number, const char *text,
                  int length, const void *bytes)
{
    if (length < 0 || (!bytes && length > 0))
        return -AWN_E_PARAM;
    AWN_TELEGRAM t;
    int rc = announceTelegram(&t, subtype, key, type, number, text);
    if (rc < 0)
        return rc;
    AWN_MEMORY_FILE memory = {bytes, length};
    return TelegramSend(handle, &t, &memory);
}

int FileSendBlocks(AWN_SERVICE *slot, const AWN_TELEGRAM *t, const AWN_MEMORY_FILE *memory)
{
    BlockSource source;
    if (memory) {
        source.bytes = static_cast<const char *>(memory->Bytes);
        source.size = memory->Length;
        return sendBlocks(slot, source, AWN_SEND_TIMEOUT);
    }
    char path[AWN_DATA_SIZE];
    transferPath(t, path);
    source.file = std::fopen(path, "rb");
    if (!source.file)
        return -AWN_E_FILE_NOT_FOUND;
    struct stat st;
    if (fstat(fileno(source.file), &st) != 0) {
        std::fclose(source.file);
        return -AWN_E_FILE_READ;
    }
    source.size = st.st_size;
    int rc = sendBlocks(slot, source, kFileSendTimeout);
    std::fclose(source.file);
    return rc;
}

int FileReceive(AWN_SERVICE *slot, const char *path)
{
    ServiceCloseFile(slot);
    std::snprintf(slot->FilePath, sizeof slot->FilePath, "%s", path);
    slot->File = std::fopen(path, "wb");
    if (!slot->File) {
        unlink(path);
        return -AWN_E_FILE_WRITE;
    }
    slot->FileReceive = 1;
    int rc;
    do {
        rc = ServiceSendRequest(slot, '1', 0);
        if (rc == 0)
            rc = TelegramReceiveHeader(slot, kReceiveTimeout);
        if (rc == 0)
            rc = TelegramReceiveBody(slot, nullptr);
        // A message or another service's telegram does not end the transfer.
    } while ((rc == 0 || rc == -AWN_E_MESSAGE || rc == -AWN_E_OTHER_SERVICE) && slot->FileReceive);
    const bool complete = rc >= 0 && !slot->FileReceive;
    const bool closed = std::fclose(slot->File) == 0;
    slot->File = nullptr;
    if (complete)
        rc = closed ? 0 : -AWN_E_FILE_WRITE;
    // What did not arrive whole is no received file.
    if (rc < 0) {
        unlink(slot->FilePath);
        slot->FileReceive = 0;
    }
    return rc;
}

int FileBlockRead(AWN_SERVICE *slot)
{
    int n = FieldGetNumber(slot->Buffer + 41);
    if (n < 0 || n > AWN_BLOCK_MAX) {
        ServiceDrain(slot);
        return -AWN_E_INVALID_DATA;
    }
    int rc = ServiceReadMore(slot, n);
    return rc < 0 ? rc : n;
}

int FileBlockReceive(AWN_SERVICE *slot, const char *wire)
{
    int n = FileBlockRead(slot);
    if (n < 0)
        return n;
    if (!slot->File || std::fwrite(wire + AWN_BLOCK_HEAD_SIZE, 1, static_cast<size_t>(n), slot->File) != static_cast<size_t>(n))
        return -AWN_E_FILE_WRITE;
    if (n == AWN_BLOCK_MAX && wire[40] != 'E')
        return 0;
    slot->FileReceive = 0;
    return 1;
}
