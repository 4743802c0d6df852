/*
 * Opens, announces, queries and closes services at the network manager and carries the bytes of
 * their connections. An open service occupies one slot of a fixed table with its name, receiver
 * id, socket, buffers and last message; its handle is the slot's index. Opening reserves a slot,
 * sends the logon telegram over a new connection and hands the socket to the slot. Later calls
 * look the slot up by handle, build a telegram on the stack and send it. Socket -1 marks a slot
 * whose connection is gone, and a close disconnects before it frees the slot.
 */
#include "awnservice_p.h"

#include "awnerror.h"
#include "awnfield.h"
#include "awnlock.h"
#include "tcpcom.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

const int kNameMax = 10;
const int kKeyWidth = 20;
const int kDescriptionWidth = 80;
const int kCodepageWidth = 5;
const int kDrainTimeout = 2;

// Slot n is g_services[n]; entry 0 stays unused. The mutex is static and
// never destroyed, so a slot lookup that races close-all still finds a valid
// lock. It guards the table only: a service must not be closed while another
// thread sends or receives on it.
AWN_SERVICE g_services[AWN_SERVICE_COUNT + 1];
AWN_MUTEX g_tableMutex = PTHREAD_MUTEX_INITIALIZER;
bool g_tableMutexFlag;

// Holds the table lock for a scope. The mutex is a default one and not recursive, so code under a
// TableLock must not call ServiceGet, ServiceFree or anything else that locks again.
struct TableLock
{
    TableLock() { MutexLock(&g_tableMutex); }
    ~TableLock() { MutexUnlock(&g_tableMutex); }
};

bool inUse(const AWN_SERVICE &s)
{
    return s.Name[0] != '\0' && s.Id[0] != '\0';
}

// The limit of 10 is the width of the name fields in the header, and the strcpy calls into Name
// and Id rely on it.
bool validName(const char *text)
{
    return text && text[0] != '\0' && std::strlen(text) <= kNameMax;
}

bool validSeverity(char c)
{
    return (c >= '1' && c <= '9') || c == 'E' || c == 'F' || c == 'M' || c == 'W';
}

// The caller owns the buffer, NULL when memory is short; once in a slot it lives until
// ServiceFree.
char *newBlankBuffer()
{
    char *buffer = static_cast<char *>(std::malloc(AWN_BUFFER_SIZE));
    if (buffer)
        FieldClear(buffer, AWN_BUFFER_SIZE);
    return buffer;
}

// The 159-byte service telegram: header, operation and the logon fields.
void buildServiceTelegram(char *wire, const char *name, const char *id, char operation)
{
    FieldClear(wire, AWN_SERVICE_TELEGRAM_SIZE);
    TelegramSetHeader(wire, 'L', name, id, AWN_TIME_NOW);
    wire[40] = operation;
}

// Shared by announce ('I') and open ('C'). The slot is reserved before connecting, so a full table
// costs no connection. rc carries the connect error or the send result, and only an open whose
// telegram went out keeps the new socket.
int serviceLogon(const char *name, const char *id, char optionA, char optionB, int count, const char *key,
                 char flag, time_t time, const char *description, const char *codepage, char operation)
{
    g_tableMutexFlag = true;
    if (!validName(name) || !validName(id) || optionA < '0' || optionA > '2' || optionB < '0' || optionB > '3'
        || count < 0 || count > 9 || (key && std::strlen(key) > kKeyWidth))
        return -AWN_E_PARAM;

    char wire[AWN_SERVICE_TELEGRAM_SIZE];
    buildServiceTelegram(wire, name, id, operation);
    // One digit on the wire, which is why count ends at 9.
    wire[41] = static_cast<char>('0' + count);
    wire[42] = optionA;
    wire[43] = optionB;
    FieldSetString(wire + 44, key, kKeyWidth);
    wire[64] = FieldSetChar(flag);
    if (flag == '2')
        FieldSetTime(wire + 65, time);
    FieldSetString(wire + 79, description, kDescriptionWidth);
    // The description field covers bytes 79 to 158 and the code page the last five of them, so 75
    // characters of description remain. The clear removes description text that reached byte 154.
    FieldClear(wire + 154, kCodepageWidth);
    FieldSetString(wire + 154, codepage, kCodepageWidth);

    const bool open = operation == 'C';
    int handle = 0;
    if (open) {
        handle = ServiceFindOrAlloc(name, id);
        if (handle < 0)
            return handle;
    }
    int sock = CommConnect();
    int rc = sock < 0 ? sock : CommSend(sock, wire, AWN_SERVICE_TELEGRAM_SIZE, AWN_SEND_TIMEOUT);
    // An announce keeps no connection; a failed send closed it already
    // when it gave -19.
    if (sock >= 0 && (!open || rc != 0) && rc != -AWN_E_DISCONNECTED)
        CommDisconnect(sock);
    if (!open)
        return rc;
    AWN_SERVICE *slot = &g_services[handle];
    // A service opened again moves to the new connection (or, when that
    // failed, is freed): the old one would otherwise stay open unowned.
    if (slot->Socket >= 0)
        CommDisconnect(slot->Socket);
    slot->Socket = -1;
    if (rc != 0) {
        ServiceFree(handle);
        return rc;
    }
    slot->Socket = sock;
    // A reopened slot needs this too: an earlier telegram may have cleared the flag, and
    // AwnReceive would then send a request on top of the logon.
    slot->RequestOutstanding = 1;
    return handle;
}

} // namespace

void TelegramSetHeader(char *wire, char kind, const char *sender, const char *receiver, time_t time)
{
    FieldClear(wire, AWN_HEADER_SIZE);
    wire[0] = kind;
    std::memcpy(wire + 1, "03.00", 5);
    FieldSetString(wire + 6, sender, 10);
    FieldSetString(wire + 16, receiver, 10);
    FieldSetTime(wire + 26, time);
}

int AwnAnnounceService(const char *name, const char *id, char optionA, char optionB, int count,
                       const char *key, char flag, time_t time, const char *description, const char *codepage)
{
    return serviceLogon(name, id, optionA, optionB, count, key, flag, time, description, codepage, 'I');
}

int AwnOpenService(const char *name, const char *id, char optionA, char optionB, int count,
                   const char *key, char flag, time_t time, const char *description, const char *codepage)
{
    return serviceLogon(name, id, optionA, optionB, count, key, flag, time, description, codepage, 'C');
}

int AwnQueryService(int handle)
{
    AWN_SERVICE *slot = ServiceGet(handle);
    if (!slot)
        return -AWN_E_NOT_CONNECTED;
    char wire[AWN_SERVICE_TELEGRAM_SIZE];
    buildServiceTelegram(wire, slot->Name, slot->Id, 'Q');
    return ServiceSend(slot, wire, AWN_SERVICE_TELEGRAM_SIZE, AWN_SEND_TIMEOUT);
}

// Once the slot is found it is freed whether or not the close telegram could be sent, so the
// handle must not be used afterwards.
int AwnCloseService(int handle)
{
    AWN_SERVICE *slot = ServiceGet(handle);
    if (!slot)
        return -AWN_E_NOT_CONNECTED;
    char wire[AWN_SERVICE_TELEGRAM_SIZE];
    buildServiceTelegram(wire, slot->Name, slot->Id, 'D');
    std::memcpy(wire + 41, "911", 3);
    wire[64] = '0';
    int rc = ServiceSend(slot, wire, AWN_SERVICE_TELEGRAM_SIZE, AWN_SEND_TIMEOUT);
    // A connection that is gone has no descriptor left to close: its number
    // may belong to another file by now.
    int disconnected = 0;
    if (slot->Socket >= 0)
        disconnected = CommDisconnect(slot->Socket);
    slot->Socket = -1;
    ServiceFree(handle);
    return rc != 0 ? rc : disconnected;
}

// The lock is not held across the loop, because ServiceGet and ServiceFree take it themselves. A
// failed close does not stop the remaining ones.
int AwnCloseAllServices(void)
{
    int result = 0;
    for (int handle = 1; handle <= AWN_SERVICE_COUNT; ++handle) {
        if (!ServiceGet(handle))
            continue;
        int rc = AwnCloseService(handle);
        if (rc != 0)
            result = rc;
    }
    TableLock lock;
    g_tableMutexFlag = false;
    return result;
}

// Takes effect with the next telegram, since the headers are built from slot->Id at send time. It
// also changes the name and id pair under which ServiceFindOrAlloc finds this slot.
int AwnSetServiceId(int handle, const char *id)
{
    AWN_SERVICE *slot = ServiceGet(handle);
    if (!slot)
        return -AWN_E_NOT_CONNECTED;
    if (!validName(id))
        return -AWN_E_PARAM;
    TableLock lock;
    std::strcpy(slot->Id, id);
    return 0;
}

// SavedId is written only when the slot is allocated, so this undoes several AwnSetServiceId calls
// at once.
int AwnRestoreServiceId(int handle)
{
    AWN_SERVICE *slot = ServiceGet(handle);
    if (!slot)
        return -AWN_E_NOT_CONNECTED;
    TableLock lock;
    std::strcpy(slot->Id, slot->SavedId);
    return 0;
}

int AwnSendRequest(int handle, char requestChar, time_t time)
{
    AWN_SERVICE *slot = ServiceGet(handle);
    return slot ? ServiceSendRequest(slot, requestChar, time) : -AWN_E_NOT_CONNECTED;
}

int AwnSendMessage(int handle, const char *text, char severity, int number)
{
    AWN_SERVICE *slot = ServiceGet(handle);
    if (!slot)
        return -AWN_E_NOT_CONNECTED;
    if (!validSeverity(severity))
        return -AWN_E_PARAM;
    char wire[AWN_MESSAGE_SIZE];
    FieldClear(wire, AWN_MESSAGE_SIZE);
    TelegramSetHeader(wire, 'E', slot->Name, slot->Id, AWN_TIME_NOW);
    FieldSetNumber(wire + 40, number);
    wire[44] = severity;
    FieldSetString(wire + 45, text, 80);
    return ServiceSend(slot, wire, AWN_MESSAGE_SIZE, AWN_SEND_TIMEOUT);
}

// The slot keeps ownership. MessageStore reuses the same block, so the next message overwrites
// what the pointer shows.
AWN_MESSAGE *AwnGetMessage(int handle)
{
    AWN_SERVICE *slot = ServiceGet(handle);
    return slot ? slot->Message : nullptr;
}

// Pointers from AwnGetMessage are invalid after this. Without a stored message it does nothing and
// still returns 0.
int AwnFreeMessage(int handle)
{
    AWN_SERVICE *slot = ServiceGet(handle);
    if (!slot)
        return -AWN_E_NOT_CONNECTED;
    std::free(slot->Message);
    slot->Message = nullptr;
    return 0;
}

// The lock covers the lookup only; the returned pointer stays usable until the service is closed.
AWN_SERVICE *ServiceGet(int handle)
{
    if (handle < 1 || handle > AWN_SERVICE_COUNT)
        return nullptr;
    TableLock lock;
    return inUse(g_services[handle]) ? &g_services[handle] : nullptr;
}

// Searches the whole table for a match before taking a free slot: with slot 1 free and the service
// open in slot 3, the result is 3, not a second entry in slot 1. A new slot has no connection
// until the caller sets Socket.
int ServiceFindOrAlloc(const char *name, const char *id)
{
    if (!validName(name) || !validName(id))
        return -AWN_E_PARAM;
    TableLock lock;
    for (int handle = 1; handle <= AWN_SERVICE_COUNT; ++handle) {
        const AWN_SERVICE &s = g_services[handle];
        if (inUse(s) && std::strcmp(s.Name, name) == 0 && std::strcmp(s.Id, id) == 0)
            return handle;
    }
    for (int handle = 1; handle <= AWN_SERVICE_COUNT; ++handle) {
        AWN_SERVICE &s = g_services[handle];
        if (inUse(s))
            continue;
        // Both buffers are obtained before the slot is touched, so a shortage of memory leaves it
        // free.
        char *kept = newBlankBuffer();
        char *buffer = newBlankBuffer();
        if (!kept || !buffer) {
            std::free(kept);
            std::free(buffer);
            return -AWN_E_NO_MEMORY;
        }
        s = AWN_SERVICE();
        std::strcpy(s.Name, name);
        std::strcpy(s.Id, id);
        std::strcpy(s.SavedId, id);
        s.Kept = kept;
        s.Buffer = buffer;
        s.RequestOutstanding = 1; // the open telegram counts as the first
        s.Socket = -1;
        return handle;
    }
    return -AWN_E_NO_SERVICE;
}

// Does not disconnect: the caller closes the socket first. An unfinished received file is deleted
// on the way, and the emptied name and id make the slot free again.
int ServiceFree(int index)
{
    if (index < 1 || index > AWN_SERVICE_COUNT)
        return -AWN_E_PARAM;
    TableLock lock;
    AWN_SERVICE &s = g_services[index];
    ServiceCloseFile(&s);
    s.Name[0] = '\0';
    s.Id[0] = '\0';
    std::free(s.Kept);
    std::free(s.Buffer);
    std::free(s.Message);
    s.Kept = nullptr;
    s.Buffer = nullptr;
    s.Message = nullptr;
    s.KeptLength = 0;
    s.Count = 0;
    return 0;
}

// Whoever completes a reception must clear FileReceive before calling this, or the finished file
// is deleted as well. Takes no lock, since ServiceFree calls it while holding one.
void ServiceCloseFile(AWN_SERVICE *slot)
{
    if (slot->File) {
        std::fclose(slot->File);
        slot->File = nullptr;
    }
    // A file that did not arrive whole is deleted, so that nobody mistakes
    // it for a received one.
    if (slot->FileReceive)
        unlink(slot->FilePath);
    slot->FileReceive = 0;
}

// `sock` must not be negative, because -1 would match an open service that has lost its
// connection.
AWN_SERVICE *ServiceGetBySocket(int sock)
{
    TableLock lock;
    for (int handle = 1; handle <= AWN_SERVICE_COUNT; ++handle) {
        if (inUse(g_services[handle]) && g_services[handle].Socket == sock)
            return &g_services[handle];
    }
    return nullptr;
}

// On -19 the transport has already closed the descriptor, so the slot forgets it and later calls
// fail at once. After other errors the socket stays with the slot and still has to be closed.
int ServiceSend(AWN_SERVICE *slot, const void *bytes, int length, int timeoutSec)
{
    if (slot->Socket < 0)
        return -AWN_E_DISCONNECTED;
    int rc = CommSend(slot->Socket, bytes, length, timeoutSec);
    if (rc == -AWN_E_DISCONNECTED)
        slot->Socket = -1;
    return rc;
}

int ServiceReceive(AWN_SERVICE *slot, void *bytes, int length, int timeoutSec)
{
    if (slot->Socket < 0)
        return -AWN_E_DISCONNECTED;
    int rc = CommReceive(slot->Socket, bytes, length, timeoutSec);
    if (rc == -AWN_E_DISCONNECTED)
        slot->Socket = -1;
    return rc;
}

// Appends n bytes behind the Count bytes already read; Count moves only on success. The largest
// data telegram just fits: 201 bytes of head and 1847 of data make 2048.
int ServiceReadMore(AWN_SERVICE *slot, int n)
{
    if (n < 0 || slot->Count + n > AWN_BUFFER_SIZE)
        return -AWN_E_TOO_BIG;
    if (n == 0)
        return 0;
    int rc = ServiceReceive(slot, slot->Buffer + slot->Count, n, AWN_SEND_TIMEOUT);
    if (rc < 0)
        return rc;
    slot->Count += n;
    return 0;
}

// Discards at most one buffer's worth of input within the short time-out. The result is ignored,
// though a lost connection still shows as Socket -1.
void ServiceDrain(AWN_SERVICE *slot)
{
    // Its own buffer: the receive buffer still holds what the caller reads.
    char scratch[AWN_BUFFER_SIZE];
    ServiceReceive(slot, scratch, sizeof scratch, kDrainTimeout);
}

int ServiceSendRequest(AWN_SERVICE *slot, char requestChar, time_t time)
{
    char wire[AWN_REQUEST_SIZE];
    FieldClear(wire, AWN_REQUEST_SIZE);
    TelegramSetHeader(wire, 'R', slot->Name, slot->Id, AWN_TIME_NOW);
    wire[40] = requestChar;
    if (requestChar == '2')
        FieldSetTime(wire + 41, time);
    int rc = ServiceSend(slot, wire, AWN_REQUEST_SIZE, AWN_SEND_TIMEOUT);
    // Set only after a successful send, so that a failed request is sent again by the next
    // AwnReceive.
    if (rc == 0)
        slot->RequestOutstanding = 1;
    return rc;
}

// One message is kept per service. The block is allocated with the first message and overwritten
// by later ones, so an unread message is lost when the next arrives.
int MessageStore(AWN_SERVICE *slot, const char *wire)
{
    if (!slot->Message) {
        slot->Message = static_cast<AWN_MESSAGE *>(std::calloc(1, sizeof(AWN_MESSAGE)));
        if (!slot->Message)
            return -AWN_E_NO_MEMORY;
    }
    AWN_MESSAGE *m = slot->Message;
    m->Kind = wire[0];
    FieldGetString(m->Version, wire + 1, 5);
    FieldGetString(m->Sender, wire + 6, 10);
    FieldGetString(m->Receiver, wire + 16, 10);
    m->Time = FieldGetTime(wire + 26);
    m->Number = FieldGetNumber(wire + 40);
    m->Severity = wire[44];
    FieldGetString(m->Text, wire + 45, 80);
    return 0;
}
