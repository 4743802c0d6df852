#pragma once
// The order and vehicle-data records' wire layouts, for the telegram and
// stored-telegram code. Not part of the library's interface.

#include "awnorder.h"

// Writes the fields of `rec` into the data area `data` (AWN_DATA_SIZE bytes,
// blanked first; a short and a long field of one member both get it): the
// data length, 1847 for subtypes '5' and '3', 0 for any other.
int OrderEncode(const AWN_C_CUSTSERV *rec, char *data);

// `rec` zeroed, the head of `t` copied and the fields of its data decoded by
// subtype and version. The data beyond the telegram's length reads as blanks.
void OrderDecode(const AWN_TELEGRAM *t, AWN_C_CUSTSERV *rec);

// The data telegram that carries `rec`: its head, data kind 'D' and the
// encoded fields.
void OrderToTelegram(const AWN_C_CUSTSERV *rec, AWN_TELEGRAM *t);
