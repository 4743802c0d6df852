/*
 * Keeps a growable list of untyped pointers in one malloc block, and converts bytes to and from
 * Base64 text. Adding and inserting go through ensureRoom, which calls IncreaseArray once the
 * slots are used up; realloc may move the block, so a plain ARRAY pointer copied before such a
 * call must not be used after it. Elements 0 to Count - 1 are in use without gaps, and deleting
 * closes the hole. Encoder and decoder share kAlphabet, where a character's position is its 6-bit
 * value.
 */
#include "array.h"

#include "awnassert.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

// The byte that marks unused slots and deleted owners' pointers.
const int kFill = 0xAA;
const int kGrowth = 5;

size_t arrayBytes(int capacity)
{
    // The flexible member Elements has no size of its own, so the slots are counted from its
    // offset. With 4-byte ints and 8-byte pointers, 5 slots take 8 + 40 = 48 bytes.
    return offsetof(ARRAY, Elements) + static_cast<size_t>(capacity) * sizeof(void *);
}

// Makes room for one more element; false when growing failed.
bool ensureRoom(ARRAY **array)
{
    return (*array)->Count < (*array)->Capacity || IncreaseArray(array);
}

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char kPad = '=';

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int base64Value(char c)
{
    // strchr also finds the closing 0 byte of kAlphabet and would give 64 for it.
    if (c == '\0')
        return -1;
    const char *p = std::strchr(kAlphabet, c);
    return p ? static_cast<int>(p - kAlphabet) : -1;
}

// Skips white space from `p`; the first other character, or NUL.
const char *skipBlanks(const char *p)
{
    while (isBlank(*p))
        ++p;
    return p;
}

} // namespace

ARRAY *ArrayCreate(int n)
{
    if (n <= 0)
        n = kGrowth;
    ARRAY *array = static_cast<ARRAY *>(std::malloc(arrayBytes(n)));
    if (!array)
        return nullptr;
    std::memset(array->Elements, kFill, static_cast<size_t>(n) * sizeof(void *));
    array->Capacity = n;
    array->Count = 0;
    return array;
}

int IncreaseArray(ARRAY **array)
{
    AWN_ASSERT_RET(array != nullptr && *array != nullptr, "array != __null", 0);
    // Kept apart from *array until it is known to be good: when realloc fails, the old block stays
    // valid and the owner still points to it.
    ARRAY *grown = static_cast<ARRAY *>(std::realloc(*array, arrayBytes((*array)->Capacity + kGrowth)));
    if (!grown)
        return 0;
    // realloc has carried the header over, so this adds to the old capacity. The new slots are not
    // filled with kFill.
    grown->Capacity += kGrowth;
    *array = grown;
    return 1;
}

int ArrayCount(const ARRAY *array)
{
    AWN_ASSERT_RET(array != nullptr, "array != __null", 0);
    return array->Count;
}

void *ArrayGet(const ARRAY *array, int Index)
{
    AWN_ASSERT_RET(array != nullptr, "array != __null", nullptr);
    AWN_ASSERT_RET(Index < array->Count, "Index < array->Count", nullptr);
    return array->Elements[Index];
}

void *ArrayAdd(ARRAY **array, void *elem)
{
    AWN_ASSERT_RET(array != nullptr && *array != nullptr, "array != __null", nullptr);
    AWN_ASSERT_RET(elem != nullptr, "elem != __null", nullptr);
    if (!ensureRoom(array))
        return nullptr;
    // Read only after ensureRoom, which may have replaced *array.
    ARRAY *a = *array;
    a->Elements[a->Count++] = elem;
    return elem;
}

void *ArrayInsert(ARRAY **array, int Index, void *elem)
{
    AWN_ASSERT_RET(array != nullptr && *array != nullptr, "array != __null", nullptr);
    AWN_ASSERT_RET(elem != nullptr, "elem != __null", nullptr);
    // This also refuses index 0 of an empty array.
    AWN_ASSERT_RET(Index < (*array)->Count, "Index < (*array)->Count", nullptr);
    if (!ensureRoom(array))
        return nullptr;
    ARRAY *a = *array;
    // The ranges overlap, hence memmove. With Count 4 and Index 1, three pointers move from slots
    // 1-3 to slots 2-4.
    std::memmove(&a->Elements[Index + 1], &a->Elements[Index],
                 static_cast<size_t>(a->Count - Index) * sizeof(void *));
    a->Elements[Index] = elem;
    ++a->Count;
    return elem;
}

int ArrayFind(const ARRAY *array, const void *elem)
{
    AWN_ASSERT_RET(array != nullptr, "array != __null", -1);
    AWN_ASSERT_RET(elem != nullptr, "elem != __null", -1);
    for (int i = 0; i < array->Count; ++i) {
        // Compares addresses, not what they point to.
        if (array->Elements[i] == elem)
            return i;
    }
    return -1;
}

int ArrayDelByIndex(ARRAY *array, int Index, int FreeElem)
{
    AWN_ASSERT_RET(array != nullptr, "array != __null", 0);
    AWN_ASSERT_RET(Index < array->Count, "Index < array->Count", 0);
    // Must come before the move below, which overwrites the slot.
    if (FreeElem)
        std::free(array->Elements[Index]);
    // Lowered first so that Count - Index is the number of elements behind the removed one: from
    // Count 5 and Index 1, Count becomes 4 and three pointers move down.
    --array->Count;
    std::memmove(&array->Elements[Index], &array->Elements[Index + 1],
                 static_cast<size_t>(array->Count - Index) * sizeof(void *));
    std::memset(&array->Elements[array->Count], kFill, sizeof(void *));
    return 1;
}

int ArrayDelByElement(ARRAY *array, void *elem, int FreeElem)
{
    // Only the first match goes; a pointer held twice stays in its later slot.
    int index = ArrayFind(array, elem);
    return index < 0 ? 0 : ArrayDelByIndex(array, index, FreeElem);
}

void ArrayDelete(ARRAY **array, int FreeElems)
{
    AWN_ASSERT_VOID(array != nullptr && *array != nullptr, "array != __null");
    ARRAY *a = *array;
    if (FreeElems) {
        // Elements are released with free(), so they must come from malloc or its relatives, and
        // none may be held twice.
        for (int i = 0; i < a->Count; ++i) {
            std::free(a->Elements[i]);
            std::memset(&a->Elements[i], kFill, sizeof(void *));
        }
    }
    std::free(a);
    std::memset(array, kFill, sizeof(*array));
}

int Base64Encode(const unsigned char *Data, char *Out, int Length, int OutSize)
{
    int pos = 0;
    int i = 0;
    auto sextet = [](unsigned bits, int shift) { return kAlphabet[(bits >> shift) & 0x3F]; };
    for (; Length - 3 * i >= 3; ++i) {
        // Four characters, a possible line feed and the closing 0 byte make six. Every group asks
        // for all of them, so three bytes need an OutSize of 6 although 4 is returned.
        if (pos + 6 > OutSize)
            return -1;
        const unsigned char *g = Data + 3 * i;
        unsigned bits = (unsigned(g[0]) << 16) | (unsigned(g[1]) << 8) | g[2];
        Out[pos++] = sextet(bits, 18);
        Out[pos++] = sextet(bits, 12);
        Out[pos++] = sextet(bits, 6);
        Out[pos++] = sextet(bits, 0);
        // Sixteen groups of four characters fill a line of 64.
        if ((i + 1) % 16 == 0)
            Out[pos++] = '\n';
    }
    int rest = Length - 3 * i;
    if (rest > 0) {
        if (pos + 6 > OutSize)
            return -1;
        const unsigned char *g = Data + 3 * i;
        // Missing bytes count as zero bits. The single byte 0x4D gives the sextets 19 and 16, so
        // the text is "TQ==".
        unsigned bits = (unsigned(g[0]) << 16) | (rest == 2 ? unsigned(g[1]) << 8 : 0u);
        Out[pos++] = sextet(bits, 18);
        Out[pos++] = sextet(bits, 12);
        Out[pos++] = rest == 2 ? sextet(bits, 6) : kPad;
        Out[pos++] = kPad;
    }
    if (pos < OutSize && (pos == 0 || Out[pos - 1] != '\n'))
        Out[pos] = '\0';
    return pos;
}

// Each character brings six bits. A byte is begun with the high bits from one character and
// completed by OR with bits from the next, so the leftover bits are stored in Out[pos + 1] ahead
// of time. For "TWFu" the values 19, 22, 5 and 46 give 0x4D, 0x61 and 0x6E. With a NULL Out the
// same states run, but only pos advances.
int Base64Decode(const char *Text, unsigned char *Out, int OutSize)
{
    AWN_ASSERT_RET(Text != nullptr, "Text != __null", -1);
    int pos = 0;   // output byte being built
    int state = 0; // characters of the current group taken
    const char *p = Text;
    for (; *p != '\0'; ++p) {
        if (isBlank(*p))
            continue;
        if (*p == kPad)
            break;
        int v = base64Value(*p);
        if (v < 0)
            return -1;
        switch (state) {
        case 0:
            if (Out) {
                if (pos >= OutSize)
                    return -1;
                Out[pos] = static_cast<unsigned char>(v << 2);
            }
            break;
        case 1:
            if (Out) {
                // The leftover bits need a place even if padding follows: "TQ==" yields one byte
                // but takes an OutSize of 2.
                if (pos + 1 >= OutSize)
                    return -1;
                Out[pos] |= static_cast<unsigned char>(v >> 4);
                Out[pos + 1] = static_cast<unsigned char>((v & 0x0F) << 4);
            }
            ++pos;
            break;
        case 2:
            if (Out) {
                if (pos + 1 >= OutSize)
                    return -1;
                Out[pos] |= static_cast<unsigned char>(v >> 2);
                Out[pos + 1] = static_cast<unsigned char>((v & 0x03) << 6);
            }
            ++pos;
            break;
        default:
            if (Out) {
                if (pos >= OutSize)
                    return -1;
                Out[pos] |= static_cast<unsigned char>(v);
            }
            ++pos;
            break;
        }
        state = (state + 1) % 4;
    }
    // Text without padding must end on a whole group.
    if (*p != kPad)
        return state == 0 ? pos : -1;

    // Padding: one '=' after three characters of a group, two after two.
    if (state < 2)
        return -1;
    p = skipBlanks(p + 1);
    if (state == 2) {
        if (*p != kPad)
            return -1;
        p = skipBlanks(p + 1);
    }
    // Only white space may follow the padding.
    if (*p != '\0')
        return -1;
    // The bits of the padded group that make no whole byte must be zero.
    if (Out && Out[pos] != 0)
        return -1;
    // pos counts completed bytes; the leftover byte at Out[pos] is not part of the result.
    return pos;
}

int StrUpper(char *text)
{
    // Touches only a to z, whatever the locale; a NULL text is left alone.
    for (char *p = text; p && *p; ++p) {
        if (*p >= 'a' && *p <= 'z')
            *p = static_cast<char>(*p - 'a' + 'A');
    }
    return 0;
}
