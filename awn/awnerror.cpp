/*
 * Turns an error number of either sign into a constant English text. The lookup folds the number
 * to its negative form, checks it against AWN_E_LAST and uses it as an index into one table. The
 * returned strings are static, so the caller must not free them.
 */
#include "awnerror.h"

namespace {

// The position in the table is the error number, so entries must keep their order: entry 6 is the
// text of AWN_E_TIMEOUT. The table must also grow together with AWN_E_LAST, since a number without
// an initializer would give a null pointer.
const char *const kTexts[AWN_E_LAST + 1] = {
    "no error, successful",
    "parameter not valid",
    "can't create socket or file",
    "can't set socket to broadcast mode",
    "can't bind socket",
    "can't send data",
    "Timeout reached",
    "can't read broadcast",
    "can't set socket to dontlinger",
    "can't connect socket",
    "can't disconnect socket",
    "can't load winsock.dll",
    "no more service(s) available",
    "service is not connected",
    "service has no buffer space",
    "file not found",
    "read error in file or size = 0",
    "Data size too big for send structure or buffer",
    "can't receive data",
    "disconnect from network manager",
    "received invalid data",
    "can't write data to file",
    "incomplete receive / transmit",
    "communication was not initialized",
    "can't open serial device",
    "got data for non connected service",
    "can't set socket to nonblocking",
    "no such serial device",
    "serial device is in use",
    "internal serial error (supercom)",
    "unknown error",
    "collision on serial communication",
    "not last block in 3964 protocol",
    "no more memory available",
    "new data for service, but no read",
    "function not compiled (small lib)",
    "function not implemented",
    "message received",
    "field contains no number",
    "field contains no time",
    "call to select() failed",
    "no more communication channels",
    "data for other service received",
    "can't shutdown socket",
    "parse error",
    "buffer size is invalid (too small)",
    "invalid unicode format to load data, only UTF - 16 supported",
    "Network manager is outdated, version 5.0 or later is required",
    "Reference ID is invalid",
    "Header ID is invalid",
    "Header DId is invalid",
    "Header DLoc is invalid",
    "Header version is invalid",
    "Referenced field is empty for non query",
    "Operation is invalid",
    "Data type is not an encrypted file",
    "Public key not loaded or invalid",
    "Random number provider failed",
    "AES De/Encryption failed",
    "Failed to calculate HMAC",
    "RSA De/Encryption failed",
    "Base 64 encode/decode failed",
    "Private key not loaded or invalid",
    "HMAC of encrypted data is invalid",
    "Failed to decrypt session key",
};

} // namespace

const char *AwnGetErrorText(int code)
{
    // Compared on the negative side, where every int has a place: -INT_MIN
    // does not exist.
    int negative = code > 0 ? -code : code;
    // With AWN_E_LAST at 64, both 65 and -65 end here, as does INT_MIN.
    if (negative < -AWN_E_LAST)
        return "undefined error code";
    // The range check has left -64 to 0, so the negation cannot overflow: 6 and -6 both read entry
    // 6.
    return kTexts[-negative];
}
