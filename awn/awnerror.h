#pragma once
// Error numbers of the workshop-network library and their texts. Operations
// return the negated number (-AWN_E_TIMEOUT); the texts belong to the
// positive ones.

enum AWN_ERROR
{
    AWN_E_NONE = 0,
    AWN_E_PARAM = 1,           // parameter not valid
    AWN_E_SOCKET = 2,          // can't create socket or file
    AWN_E_SEND = 5,            // can't send data (not writable at once)
    AWN_E_TIMEOUT = 6,
    AWN_E_READ_BROADCAST = 7,
    AWN_E_LINGER = 8,
    AWN_E_CONNECT = 9,
    AWN_E_DISCONNECT = 10,     // close failed
    AWN_E_NO_SERVICE = 12,     // no free service slot
    AWN_E_NOT_CONNECTED = 13,  // unknown service or socket -1
    AWN_E_NO_BUFFER = 14,
    AWN_E_FILE_NOT_FOUND = 15,
    AWN_E_FILE_READ = 16,
    AWN_E_TOO_BIG = 17,
    AWN_E_RECEIVE = 18,        // nothing waiting
    AWN_E_DISCONNECTED = 19,   // the connection is closed
    AWN_E_INVALID_DATA = 20,
    AWN_E_FILE_WRITE = 21,
    AWN_E_INCOMPLETE = 22,
    AWN_E_NOT_INITIALIZED = 23,
    AWN_E_FOREIGN_SOCKET = 25, // data for a socket no service owns
    AWN_E_UNKNOWN = 30,
    AWN_E_NO_MEMORY = 33,
    AWN_E_NOT_COMPILED = 35,
    AWN_E_MESSAGE = 37,        // a message telegram was stored
    AWN_E_NO_NUMBER = 38,
    AWN_E_NO_TIME = 39,
    AWN_E_OTHER_SERVICE = 42,
    AWN_E_SHUTDOWN = 43,
    AWN_E_PARSE = 44,
    AWN_E_UNICODE = 46,
    AWN_E_OUTDATED = 47,       // manager older than 5.0
    AWN_E_INVALID_OPERATION = 54,
    AWN_E_LAST = 64
};

// The text of error number `code`, whose sign is ignored; "undefined error
// code" for numbers beyond the table.
const char *AwnGetErrorText(int code);
