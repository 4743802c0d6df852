/*
 * Encodes and decodes data telegrams, sends them, and receives what arrives on a service's
 * connection. AwnReceive first hands out a telegram that is already kept; otherwise it makes sure
 * a request is outstanding, reads the 40-byte header and then the body that the kind calls for.
 * Data telegrams pass through TelegramDispatch, which may set the clock, send an answer, or keep
 * the telegram along with its file. These steps share the slot: Buffer holds the telegram being
 * read, Count its bytes so far, and Kept with KeptLength a complete telegram nobody has taken yet.
 */
#include "awntelegram_p.h"

#include "awnassert.h"
#include "awnerror.h"
#include "awnfield.h"
#include "awnfile.h"
#include "awnfiletransfer_p.h"
#include "awnseams.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <unistd.h>

namespace {

// What follows the 40-byte header of each telegram kind (of 'S' up to its
// data, of 'B' up to its bytes).
const int kBodyLengthS = AWN_DATA_HEAD_SIZE - AWN_HEADER_SIZE;
const int kBodyLengthE = AWN_MESSAGE_SIZE - AWN_HEADER_SIZE;
const int kBodyLengthB = AWN_BLOCK_HEAD_SIZE - AWN_HEADER_SIZE;
// For example 159 - 40 = 119 bytes still to read once the header is in.
const int kBodyLengthL = AWN_SERVICE_TELEGRAM_SIZE - AWN_HEADER_SIZE;
const int kBodyLengthR = AWN_REQUEST_SIZE - AWN_HEADER_SIZE;

bool oneOf(char c, const char *set)
{
    // strchr also finds the terminator of the set, so without the first test a zero character
    // would count as a member.
    return c != '\0' && std::strchr(set, c) != nullptr;
}

bool knownVersion(const char *field)
{
    for (const char *v : {"03.00", "02.00", "01.75", "01.50", "01.00"}) {
        // The wire field has no terminator, hence a comparison of exactly five bytes.
        if (std::memcmp(field, v, 5) == 0)
            return true;
    }
    return false;
}

// The key member a subtype names and its field width; none for the others.
struct KeyField
{
    char *member;
    // Characters without the terminator; the member is one byte larger.
    int width;
};

KeyField keyFieldOf(AWN_TELEGRAM *t, char subtype)
{
    switch (subtype) {
    case '1':
        return {t->Key1, 10};
    case '2':
        return {t->Key2, 10};
    case '3':
        return {t->Key3, 15};
    case '4':
    case 'M':
        return {t->Key4, 25};
    case '5':
        return {t->Key5, 10};
    default:
        return {nullptr, 0};
    }
}

// A file block outside a file reception: its data is read and dropped (or
// the stream drained when its count makes no sense), so that the next
// telegram starts where it should.
int dropStrayBlock(AWN_SERVICE *slot)
{
    int rc = FileBlockRead(slot);
    return rc < 0 ? rc : -AWN_E_INVALID_DATA;
}

// Reads the rest of a telegram that the client does not take; -20 after it.
int skipBody(AWN_SERVICE *slot, int n)
{
    int rc = ServiceReadMore(slot, n);
    // Reading the exact length leaves the stream at the next header; the -20 only says that
    // nothing came for the caller.
    return rc < 0 ? rc : -AWN_E_INVALID_DATA;
}

// Drains the connection after a telegram it cannot frame: -20.
int rejectBody(AWN_SERVICE *slot)
{
    ServiceDrain(slot);
    return -AWN_E_INVALID_DATA;
}

// Reads in two steps, because the length of the data stands in the head. With a length of 300,
// Count goes from 40 to 201 and then to 501.
int receiveDataBody(AWN_SERVICE *slot, AWN_TELEGRAM *t)
{
    int rc = ServiceReadMore(slot, kBodyLengthS);
    if (rc < 0)
        return rc;
    const char *wire = slot->Buffer;
    int length = FieldGetNumber(wire + 197);
    // Without a believable length the end of the telegram is unknown, so the connection is
    // drained. The data kind matters only when data follows.
    if (length < 0 || length > AWN_DATA_MAX || (length > 0 && !oneOf(wire[196], "DFE")))
        return rejectBody(slot);
    rc = ServiceReadMore(slot, length);
    return rc < 0 ? rc : TelegramDispatch(slot, t);
}

// Keeps a data telegram; one that announces a file first gets the path of
// a new temporary file, then the file's blocks are received into it.
int keepWithFile(AWN_SERVICE *slot, AWN_TELEGRAM *t)
{
    char *wire = slot->Buffer;
    const char kind = wire[196];
    if (kind != 'F' && kind != 'E')
        return TelegramStore(slot, t);
    const char *temp = TempFileName(wire[41] == 'X');
    if (!temp)
        return -AWN_E_FILE_WRITE;
    // TempFileName returns a static buffer, so the path is copied before anything can replace it.
    char path[sizeof slot->FilePath];
    std::snprintf(path, sizeof path, "%s", temp);
    if (kind == 'F') {
        // For kind 'F' the path becomes the whole data: a path of 20 characters gives length 20
        // and Count 221.
        int length = static_cast<int>(std::strlen(path));
        std::memcpy(wire + AWN_DATA_HEAD_SIZE, path, static_cast<size_t>(length));
        FieldSetNumber(wire + 197, length);
        slot->Count = AWN_DATA_HEAD_SIZE + length;
    } else {
        // For kind 'E' the path goes into its field inside the record, and the telegram is kept at
        // full length, 201 + 1847 = 2048 bytes.
        FieldSetString(wire + AWN_DATA_HEAD_SIZE + AWN_FILE_PATH_OFFSET, path, AWN_FILE_PATH_WIDTH);
        FieldSetNumber(wire + 197, AWN_DATA_MAX);
        slot->Count = AWN_BUFFER_SIZE;
    }
    // Must come before FileReceive: the blocks are read into the same Buffer and would overwrite
    // the telegram.
    int kept = TelegramStore(slot, t);
    int rc = FileReceive(slot, path);
    if (rc < 0) {
        // No telegram may name a file that did not arrive.
        slot->KeptLength = 0;
        if (t)
            std::memset(t, 0, sizeof *t);
        return rc;
    }
    // The file arrived but its telegram could not be kept, so nothing would ever name the file.
    if (kept < 0)
        unlink(path);
    return kept;
}

} // namespace

// A type or subtype outside the lists does not stop the encoding: the buffer is filled and the
// error returned at the end. A data length out of range returns at once, before any data is
// copied. `wire` must hold AWN_BUFFER_SIZE bytes.
int TelegramEncode(const AWN_TELEGRAM *t, char *wire)
{
    FieldClear(wire, AWN_BUFFER_SIZE);
    TelegramSetHeader(wire, FieldSetChar(t->Kind), t->Sender, t->Receiver, t->Time);
    int rc = 0;
    wire[40] = FieldSetChar(t->Type);
    wire[41] = FieldSetChar(t->SubType);
    if (!oneOf(t->Type, "DEIQU") || !oneOf(t->SubType, "0123459CKLMRVX"))
        rc = -AWN_E_INVALID_DATA;
    FieldSetString(wire + 42, t->Key1, 10);
    FieldSetString(wire + 52, t->Key2, 10);
    FieldSetString(wire + 62, t->Key3, 15);
    FieldSetString(wire + 77, t->Key4, 25);
    FieldSetString(wire + 102, t->Key5, 10);
    FieldSetNumber(wire + 112, t->Number);
    FieldSetString(wire + 116, t->Text, 80);
    wire[196] = FieldSetChar(t->DataKind);
    if (t->DataLength < 0 || t->DataLength > AWN_DATA_MAX)
        return -AWN_E_PARAM;
    FieldSetNumber(wire + 197, t->DataLength);
    std::memcpy(wire + AWN_DATA_HEAD_SIZE, t->Data, static_cast<size_t>(t->DataLength));
    return rc;
}

// `size` is the whole member, at least width + 1. Zeroing everything behind the text leaves no
// remains of the field in the record.
void TelegramGetText(char *member, size_t size, const char *field, int width)
{
    FieldGetString(member, field, width);
    size_t n = std::strlen(member);
    std::memset(member + n, 0, size - n);
}

// On a bad length the head is already filled, while DataLength and Data stay zero. Data is one
// byte larger than the longest data, so at least one zero follows it.
int TelegramDecode(const char *wire, AWN_TELEGRAM *t)
{
    std::memset(t, 0, sizeof *t);
    t->Kind = wire[0];
    TelegramGetText(t->Version, sizeof t->Version, wire + 1, 5);
    TelegramGetText(t->Sender, sizeof t->Sender, wire + 6, 10);
    TelegramGetText(t->Receiver, sizeof t->Receiver, wire + 16, 10);
    t->Time = FieldGetTime(wire + 26);
    t->Type = wire[40];
    t->SubType = wire[41];
    TelegramGetText(t->Key1, sizeof t->Key1, wire + 42, 10);
    TelegramGetText(t->Key2, sizeof t->Key2, wire + 52, 10);
    TelegramGetText(t->Key3, sizeof t->Key3, wire + 62, 15);
    TelegramGetText(t->Key4, sizeof t->Key4, wire + 77, 25);
    TelegramGetText(t->Key5, sizeof t->Key5, wire + 102, 10);
    t->Number = FieldGetNumber(wire + 112);
    TelegramGetText(t->Text, sizeof t->Text, wire + 116, 80);
    t->DataKind = wire[196];
    // A blank, "****" or foreign length field reads negative.
    int length = FieldGetNumber(wire + 197);
    if (length < 0 || length > AWN_DATA_MAX)
        return -AWN_E_PARAM;
    t->DataLength = length;
    // The zeroed tail ends the path of data kind 'F'.
    std::memcpy(t->Data, wire + AWN_DATA_HEAD_SIZE, static_cast<size_t>(length));
    return 0;
}

// SubType is set even when the key is then refused. A NULL key empties the key member, unlike in
// AwnSendQuery, where it asks for everything with asterisks.
int TelegramSetKey(AWN_TELEGRAM *t, char subtype, const char *key)
{
    AWN_ASSERT_RET(t != nullptr, "TelegramSetKey: t != NULL", -AWN_E_PARAM);
    t->SubType = subtype;
    KeyField field = keyFieldOf(t, subtype);
    if (field.member) {
        if (key && std::strlen(key) > static_cast<size_t>(field.width))
            return -AWN_E_PARAM;
        std::snprintf(field.member, static_cast<size_t>(field.width) + 1, "%s", key ? key : "");
        return 0;
    }
    return key && oneOf(subtype, "09KLRX") ? -AWN_E_PARAM : 0;
}

int AwnSendData(int handle, AWN_TELEGRAM *t)
{
    return TelegramSend(handle, t, nullptr);
}

// Fills in kind, version, sender, receiver and perhaps the time in the caller's telegram, so `t`
// afterwards shows the head as sent. An encoding error sends nothing; file blocks follow only
// after the telegram itself went out.
int TelegramSend(int handle, AWN_TELEGRAM *t, const AWN_MEMORY_FILE *memory)
{
    AWN_SERVICE *slot = ServiceGet(handle);
    if (!slot)
        return -AWN_E_NOT_CONNECTED;
    AWN_ASSERT_RET(t != nullptr, "AwnSendData: t != NULL", -AWN_E_PARAM);
    t->Kind = 'S';
    std::strcpy(t->Version, "03.00");
    std::strcpy(t->Sender, slot->Name);
    std::strcpy(t->Receiver, slot->Id);
    // Queries and data keep the caller's time, which is how the time given to AwnSendQuery reaches
    // the wire.
    if (t->Type != 'Q' && t->Type != 'D')
        t->Time = AwnNow();
    char wire[AWN_BUFFER_SIZE];
    int rc = TelegramEncode(t, wire);
    if (rc < 0)
        return rc;
    rc = ServiceSend(slot, wire, AWN_DATA_HEAD_SIZE + t->DataLength, AWN_SEND_TIMEOUT);
    if (rc < 0)
        return rc;
    if (t->DataKind == 'F' || t->DataKind == 'E')
        return FileSendBlocks(slot, t, memory);
    return 0;
}

// Subtypes with a key member take a key up to its width, and NULL fills that width with '*', ten
// of them for subtype '1'. 'C', 'K' and 'V' go out without a key, and a given one is ignored;
// other subtypes are refused.
int AwnSendQuery(int handle, char subtype, const char *key, int number, time_t time)
{
    AWN_TELEGRAM t = {};
    t.Type = 'Q';
    t.SubType = subtype;
    t.DataKind = 'D';
    t.Number = number;
    t.Time = time;
    KeyField field = keyFieldOf(&t, subtype);
    if (field.member) {
        if (key && std::strlen(key) > static_cast<size_t>(field.width))
            return -AWN_E_PARAM;
        // Neither branch needs to end the member: strcpy does so itself, and behind the asterisks
        // the zeroed telegram supplies the terminator.
        if (key)
            std::strcpy(field.member, key);
        else
            std::memset(field.member, '*', static_cast<size_t>(field.width));
    } else if (!oneOf(subtype, "CKV")) {
        return -AWN_E_PARAM;
    }
    int rc = AwnSendData(handle, &t);
    return rc < 0 ? rc : 0;
}

int AwnSendDataQuery(int handle, char subtype, const char *key, time_t time)
{
    return AwnSendQuery(handle, subtype, key, 0, time);
}

// A zero time-out leaves `t` untouched and takes nothing, but may still send a request. With a
// longer time-out and a NULL `t`, a telegram already kept is discarded, while one that arrives now
// stays kept.
int AwnReceive(int handle, AWN_TELEGRAM *t, int timeoutSec, char requestChar, time_t requestTime)
{
    // Zeroed whatever comes, an unknown handle included: callers must never
    // take stale memory for a telegram.
    if (timeoutSec != 0 && t)
        std::memset(t, 0, sizeof *t);
    AWN_SERVICE *slot = ServiceGet(handle);
    if (!slot)
        return -AWN_E_NOT_CONNECTED;
    if (TelegramPending(slot) > 0) {
        if (timeoutSec == 0)
            return 0;
        int rc = TelegramTake(slot, t);
        return rc < 0 ? rc : 0;
    }
    // After a time-out the request is still outstanding, so polling repeatedly does not pile up
    // requests.
    if (!slot->RequestOutstanding) {
        int rc = ServiceSendRequest(slot, requestChar, requestTime);
        if (rc < 0)
            return rc;
    }
    int rc = TelegramReceiveHeader(slot, timeoutSec);
    if (rc != 0 || timeoutSec == 0)
        return rc;
    return TelegramReceiveBody(slot, t);
}

int TelegramReceiveHeader(AWN_SERVICE *slot, int timeoutSec)
{
    FieldClear(slot->Buffer, AWN_BUFFER_SIZE);
    slot->Count = 0;
    int rc = ServiceReceive(slot, slot->Buffer, AWN_HEADER_SIZE, timeoutSec);
    if (rc < 0)
        return rc;
    // A probe has read no header. Otherwise the result is the socket the bytes came from, normally
    // the slot's own.
    if (timeoutSec == 0 || rc == slot->Socket)
        return 0;
    // A transport that multiplexes its connections may deliver another
    // service's telegram: that service reads and keeps it.
    AWN_SERVICE *other = ServiceGetBySocket(rc);
    if (!other)
        return -AWN_E_FOREIGN_SOCKET;
    // The rest of the telegram is still unread on the other connection, so that service needs the
    // header in its own Buffer to continue. With no target given, its telegram stays kept until
    // its own AwnReceive.
    std::memcpy(other->Buffer, slot->Buffer, AWN_HEADER_SIZE);
    rc = TelegramReceiveBody(other, nullptr);
    // The calling service got nothing, but its request remains outstanding and the next call
    // simply waits again.
    return rc >= 0 || rc == -AWN_E_MESSAGE ? -AWN_E_OTHER_SERVICE : rc;
}

// Expects the header in slot->Buffer. Any telegram that arrives uses up the outstanding request,
// even one rejected below.
int TelegramReceiveBody(AWN_SERVICE *slot, AWN_TELEGRAM *t)
{
    slot->RequestOutstanding = 0;
    slot->Count = AWN_HEADER_SIZE;
    const char *wire = slot->Buffer;
    if (!knownVersion(wire + 1))
        return rejectBody(slot);
    // A running file reception takes only its blocks and messages.
    if (slot->FileReceive && wire[0] != 'B' && wire[0] != 'E')
        return rejectBody(slot);
    int rc;
    switch (wire[0]) {
    case 'S':
        return receiveDataBody(slot, t);
    case 'E':
        rc = ServiceReadMore(slot, kBodyLengthE);
        if (rc == 0)
            rc = MessageStore(slot, wire);
        // A stored message is reported as a negative code because `t` holds no telegram;
        // AwnGetMessage gives the text.
        return rc < 0 ? rc : -AWN_E_MESSAGE;
    case 'B':
        rc = ServiceReadMore(slot, kBodyLengthB);
        if (rc < 0)
            return rc;
        return slot->FileReceive ? FileBlockReceive(slot, wire) : dropStrayBlock(slot);
    case 'L':
        return skipBody(slot, kBodyLengthL);
    case 'R':
        return skipBody(slot, kBodyLengthR);
    default:
        return rejectBody(slot);
    }
}

int TelegramDispatch(AWN_SERVICE *slot, AWN_TELEGRAM *t)
{
    char *wire = slot->Buffer;
    const char subtype = wire[41];
    if (subtype == '0') {
        // The result returned is that of storing; the clock is set even if storing failed.
        int rc = TelegramStore(slot, t);
        // A blank, '*' or fourteen '1' time would move the clock to 1970.
        time_t when = FieldGetTime(wire + 26);
        if (when > 0)
            SetSystemTime(when);
        return rc;
    }
    if (subtype == '9') {
        if (wire[40] == 'D')
            return TelegramStore(slot, t);
        // Anything but type 'D' is answered: the telegram goes back from the same Buffer with its
        // data, changed only in type and time. It is not kept; `t` receives the answer as sent.
        wire[40] = 'D';
        FieldSetTime(wire + 26, AWN_TIME_NOW);
        int rc = ServiceSend(slot, wire, slot->Count, AWN_SEND_TIMEOUT);
        if (t)
            TelegramDecode(wire, t);
        return rc;
    }
    if (oneOf(subtype, "12345CKLMRVX"))
        return keepWithFile(slot, t);
    return -AWN_E_INVALID_DATA;
}

// A slot keeps one telegram, so storing another replaces one not yet taken. With `t` given it is
// taken again at once and nothing stays pending.
int TelegramStore(AWN_SERVICE *slot, AWN_TELEGRAM *t)
{
    if (slot->Count > AWN_BUFFER_SIZE)
        return -AWN_E_PARAM;
    if (!slot->Kept)
        return -AWN_E_NO_BUFFER;
    std::memcpy(slot->Kept, slot->Buffer, static_cast<size_t>(slot->Count));
    slot->KeptLength = slot->Count;
    if (!t)
        return 0;
    int rc = TelegramTake(slot, t);
    return rc < 0 ? rc : 0;
}

int TelegramTake(AWN_SERVICE *slot, AWN_TELEGRAM *t)
{
    int length = TelegramPending(slot);
    if (length < 0)
        return length;
    // Cleared before decoding, so a telegram that cannot be decoded is dropped instead of failing
    // again on each call.
    slot->KeptLength = 0;
    if (!t)
        return length;
    int rc = TelegramDecode(slot->Kept, t);
    return rc < 0 ? rc : length;
}

// Gives a positive length or a negative error, never 0, so callers can tell a waiting telegram by
// the sign alone.
int TelegramPending(AWN_SERVICE *slot)
{
    if (!slot->Kept)
        return -AWN_E_NO_BUFFER;
    return slot->KeptLength > 0 ? slot->KeptLength : -AWN_E_RECEIVE;
}
