#include "awnfile.h"

#include "awnerror.h"
#include "awnfield.h"
#include "awnorder_p.h"
#include "awntelegram_p.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

namespace {

const int kPathSize = 512;

long g_tempCounter = 0;

// The first of the temporary-directory variables that is set, else ".".
const char *tempDirectory()
{
    for (const char *name : {"AWNTMP", "TMP", "TEMP", "TMPDIR", "TEMPDIR"}) {
        if (const char *value = std::getenv(name))
            return value;
    }
    return ".";
}

// A stored record: 8-bit text, or UTF-16 in little- or big-endian order.
enum class Encoding { Text8, Utf16Le, Utf16Be };

const int kStoredHead = 14;
const int kRecordMax = 2 * AWN_BUFFER_SIZE; // UTF-16 of a 2048-character record

// Calls `readFn` until `count` bytes have come or it gives no more.
int readUpTo(AwnReadFn readFn, void *context, unsigned char *buffer, int count)
{
    int done = 0;
    while (done < count) {
        int n = readFn(context, buffer + done, count - done);
        if (n <= 0)
            break;
        done += n < count - done ? n : count - done;
    }
    return done;
}

bool longRecordVersion(const char *version)
{
    return std::memcmp(version, "02.00", 5) == 0 || std::memcmp(version, "03.00", 5) == 0;
}

// A stored record as read: its encoding and its bytes, a byte-order mark
// removed.
struct StoredRecord
{
    Encoding encoding;
    unsigned char raw[kRecordMax];
    int have; // bytes in raw
    int length; // record length in bytes

    bool wide() const { return encoding != Encoding::Text8; }
    // The number of characters that arrived.
    int characters() const { return wide() ? have / 2 : have; }
    // Character i: a byte of 8-bit text, or a UTF-16 unit in machine order.
    unsigned int at(int i) const
    {
        if (!wide())
            return raw[i];
        const unsigned char *unit = raw + 2 * i;
        return encoding == Encoding::Utf16Le ? unit[0] | unit[1] << 8 : unit[0] << 8 | unit[1];
    }
};

// Reads one stored record into `r`: its length in bytes, or -16 / -46.
int readStored(StoredRecord &r, AwnReadFn readFn, void *context)
{
    unsigned char *raw = r.raw;
    if (readUpTo(readFn, context, raw, kStoredHead) < kStoredHead)
        return -AWN_E_FILE_READ;
    r.have = kStoredHead;
    if ((raw[0] == 0xFF && raw[1] == 0xFE) || (raw[0] == 0xFE && raw[1] == 0xFF)) {
        r.encoding = raw[0] == 0xFF ? Encoding::Utf16Le : Encoding::Utf16Be;
        r.have -= 2; // the mark is not part of the record
        std::memmove(raw, raw + 2, static_cast<size_t>(r.have));
    } else if (raw[0] == 'S' && raw[1] == 0) {
        r.encoding = Encoding::Utf16Le;
    } else if (raw[0] == 0 && raw[1] == 'S') {
        r.encoding = Encoding::Utf16Be;
    } else if (raw[0] == 'S' && raw[1] == '0') {
        r.encoding = Encoding::Text8;
    } else {
        return -AWN_E_UNICODE;
    }
    char version[5];
    for (int i = 0; i < 5; ++i)
        version[i] = static_cast<char>(r.at(i + 1));
    r.length = (longRecordVersion(version) ? AWN_BUFFER_SIZE : AWN_BUFFER_SIZE / 2) * (r.wide() ? 2 : 1);
    const int rest = readUpTo(readFn, context, raw + r.have, r.length - r.have);
    if (rest == 0)
        return -AWN_E_FILE_READ;
    r.have += rest;
    return r.length;
}

// Reads a stored record and turns it into 8-bit text in `wire` (2048 bytes,
// blank where the record ends early): the record length in bytes, or -16 /
// -46.
int readStoredRecord(char *wire, AwnReadFn readFn, void *context)
{
    StoredRecord r;
    int length = readStored(r, readFn, context);
    if (length < 0)
        return length;
    FieldClear(wire, AWN_BUFFER_SIZE);
    for (int i = 0; i < r.characters(); ++i) {
        unsigned int c = r.at(i);
        wire[i] = c <= 0xFF ? static_cast<char>(c) : '?'; // beyond 8-bit text
    }
    return length;
}

int writeStoredRecord(AWN_TELEGRAM *t, AwnWriteFn writeFn, void *context)
{
    if (!writeFn)
        return -AWN_E_PARAM;
    // A stored record is always read back as a data telegram.
    t->Kind = 'S';
    char wire[AWN_BUFFER_SIZE];
    int rc = TelegramEncode(t, wire);
    if (rc < 0)
        return rc;
    return writeFn(context, wire, AWN_BUFFER_SIZE) < AWN_BUFFER_SIZE ? -AWN_E_FILE_WRITE : 0;
}

long nextTempNumber()
{
    long n = g_tempCounter;
    g_tempCounter = n == LONG_MAX ? 0 : n + 1;
    return n;
}

} // namespace

const char *TempFileName(bool executable)
{
    static char path[kPathSize];
    const char *dir = tempDirectory();
    size_t dirLen = std::strlen(dir);
    if (dirLen > 0 && (dir[dirLen - 1] == '/' || dir[dirLen - 1] == '\\'))
        --dirLen;
    // Only existing names are skipped; any other failure (no such directory,
    // no right) ends the search instead of running through every number.
    for (;;) {
        int n = std::snprintf(path, sizeof path, "%.*s/%08ld.%s", static_cast<int>(dirLen), dir,
                              nextTempNumber(), executable ? "exe" : "awn");
        if (n < 0 || n >= kPathSize)
            return nullptr;
        int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            return path;
        }
        if (errno != EEXIST)
            return nullptr;
    }
}

int AwnReadTelegram(AWN_TELEGRAM *t, AwnReadFn readFn, void *context)
{
    if (!readFn || !t)
        return -AWN_E_PARAM;
    std::memset(t, 0, sizeof *t);
    char wire[AWN_BUFFER_SIZE];
    int length = readStoredRecord(wire, readFn, context);
    if (length < 0)
        return length;
    int rc = TelegramDecode(wire, t);
    return rc < 0 ? rc : length;
}

int AwnReadRecordWide(wchar_t *buffer, AwnReadFn readFn, void *context)
{
    if (!readFn || !buffer)
        return -AWN_E_PARAM;
    StoredRecord r;
    int length = readStored(r, readFn, context);
    if (length < 0)
        return length;
    for (int i = 0; i < AWN_BUFFER_SIZE; ++i)
        buffer[i] = i < r.characters() ? static_cast<wchar_t>(r.at(i)) : L' ';
    return length;
}

int AwnReadOrder(AWN_C_CUSTSERV *rec, AwnReadFn readFn, void *context)
{
    if (!rec)
        return -AWN_E_PARAM;
    std::memset(rec, 0, sizeof *rec);
    AWN_TELEGRAM t;
    int length = AwnReadTelegram(&t, readFn, context);
    if (length >= 0)
        OrderDecode(&t, rec);
    return length;
}

int AwnWriteTelegram(const AWN_TELEGRAM *t, AwnWriteFn writeFn, void *context)
{
    if (!t)
        return -AWN_E_PARAM;
    AWN_TELEGRAM copy = *t;
    return writeStoredRecord(&copy, writeFn, context);
}

int AwnWriteOrder(const AWN_C_CUSTSERV *rec, AwnWriteFn writeFn, void *context)
{
    if (!rec)
        return -AWN_E_PARAM;
    AWN_TELEGRAM t;
    OrderToTelegram(rec, &t);
    return writeStoredRecord(&t, writeFn, context);
}
