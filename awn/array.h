#pragma once
// Small utilities of the workshop-network library: the growable pointer
// array that holds every list of an XML node, Base64 for binary element text,
// and in-place upper-casing.

// A growable array of untyped pointers; header and slots are one allocation,
// so the operations that may grow it take the owner's pointer by address.
// Unused slots made by ArrayCreate or emptied by a delete hold 0xAA bytes.
typedef struct ARRAY
{
    int Capacity;
    int Count;
    void *Elements[];
} ARRAY;

// A new array of `n` slots (5 when `n` <= 0), empty; NULL without memory.
ARRAY *ArrayCreate(int n);

// Grows `*array` by 5 slots: 1, or 0 (array unchanged) without memory.
int IncreaseArray(ARRAY **array);

// The number of elements.
int ArrayCount(const ARRAY *array);

// The element at `Index` (< count); NULL for a bad argument.
void *ArrayGet(const ARRAY *array, int Index);

// Appends `elem` (growing when full): `elem`, or NULL when nothing was added.
void *ArrayAdd(ARRAY **array, void *elem);

// Inserts `elem` before the element at `Index` (< count; appending is
// ArrayAdd's job): `elem`, or NULL when nothing was inserted.
void *ArrayInsert(ARRAY **array, int Index, void *elem);

// The index of the first slot holding this very pointer, -1 when none does.
int ArrayFind(const ARRAY *array, const void *elem);

// Removes the element at `Index`, freeing it with free() when `FreeElem` is
// non-zero: 1, or 0 for a bad argument.
int ArrayDelByIndex(ARRAY *array, int Index, int FreeElem);

// Removes `elem` as ArrayDelByIndex does: 1, or 0 when it is not held.
int ArrayDelByElement(ARRAY *array, void *elem, int FreeElem);

// Frees the array (and its elements when `FreeElems` is non-zero) and fills
// the owner's pointer with 0xAA bytes, so a later use shows at once.
void ArrayDelete(ARRAY **array, int FreeElems);

// Writes `Length` bytes of `Data` as Base64 text to `Out` (room for `OutSize`
// characters), with a line feed after every 64 characters. Returns the number
// of characters written, or -1 when `OutSize` is too small. The text is closed
// by a 0 byte unless it ends with a line feed; close it at the returned length.
int Base64Encode(const unsigned char *Data, char *Out, int Length, int OutSize);

// Decodes the zero-terminated Base64 `Text` (white space anywhere is skipped)
// into `Out` (`OutSize` bytes; NULL only counts). Returns the number of bytes,
// or -1 for bad text or too small an output. Note that the last group needs
// room for one byte more than it yields.
int Base64Decode(const char *Text, unsigned char *Out, int OutSize);

// Upper-cases the ASCII letters of `text` in place. Returns 0.
int StrUpper(char *text);
