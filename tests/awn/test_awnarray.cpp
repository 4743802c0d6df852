// The pointer array, Base64 and StrUpper.
#include "array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Recognises a pointer whose bytes are all 0xAA, the pattern these tests expect in unused slots
// and in a deleted array's pointer.
bool isFill(void *slot)
{
    uintptr_t fill;
    std::memset(&fill, 0xAA, sizeof fill);
    return reinterpret_cast<uintptr_t>(slot) == fill;
}

// Only the addresses are compared; the values do not matter.
int items[8];

std::vector<int *> contents(const ARRAY *a)
{
    std::vector<int *> out;
    for (int i = 0; i < ArrayCount(a); ++i)
        out.push_back(static_cast<int *>(ArrayGet(a, i)));
    return out;
}

TEST(AwnArray, GrowsByFiveWhenFull)
{
    ARRAY *a = ArrayCreate(0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Capacity, 5);
    EXPECT_TRUE(isFill(a->Elements[0]));
    // The sixth add finds all five slots in use, so the capacity goes from 5 to 10. Adding takes
    // &a, so the array must be reached through `a` afterwards, not through an older copy of the
    // pointer.
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(ArrayAdd(&a, &items[i]), &items[i]);
    EXPECT_EQ(a->Capacity, 10);
    EXPECT_EQ(contents(a), (std::vector<int *>{&items[0], &items[1], &items[2], &items[3], &items[4], &items[5]}));
    ArrayDelete(&a, 0);
    // Deleting overwrites the caller's own pointer with the pattern, not with null.
    EXPECT_TRUE(isFill(a));
}

TEST(AwnArray, InsertFindAndDelete)
{
    ARRAY *a = ArrayCreate(3);
    for (int i = 0; i < 3; ++i)
        ArrayAdd(&a, &items[i]);
    // Inserting into a full array grows it and shifts every element up.
    EXPECT_EQ(ArrayInsert(&a, 0, &items[3]), &items[3]);
    EXPECT_EQ(contents(a), (std::vector<int *>{&items[3], &items[0], &items[1], &items[2]}));
    // After the insert the order is 3, 0, 1, 2, so items[1] is at index 2.
    EXPECT_EQ(ArrayFind(a, &items[1]), 2);
    EXPECT_EQ(ArrayFind(a, &items[7]), -1);

    EXPECT_EQ(ArrayDelByIndex(a, 3, 0), 1); // the last one: the others stay
    EXPECT_EQ(contents(a), (std::vector<int *>{&items[3], &items[0], &items[1]}));
    EXPECT_TRUE(isFill(a->Elements[3]));
    // The last argument is 0 because the items are static; 1 asks for the element to be freed,
    // which only fits heap memory. Removing the first element moves the others down and leaves
    // slot 2 with the pattern.
    EXPECT_EQ(ArrayDelByElement(a, &items[3], 0), 1);
    EXPECT_EQ(contents(a), (std::vector<int *>{&items[0], &items[1]}));
    EXPECT_TRUE(isFill(a->Elements[2]));
    EXPECT_EQ(ArrayDelByElement(a, &items[5], 0), 0);
    ArrayDelete(&a, 0);
}

TEST(AwnArray, FreesOwnedElements)
{
    // Leak detection fails this test when an owned element is not freed.
    ARRAY *a = ArrayCreate(2);
    // Four adds to a capacity of 2 also make the array grow while it owns its elements.
    for (int i = 0; i < 4; ++i)
        ArrayAdd(&a, std::malloc(16));
    // One block is freed here, the other three by ArrayDelete.
    EXPECT_EQ(ArrayDelByIndex(a, 1, 1), 1);
    ArrayDelete(&a, 1);
}

TEST(AwnArrayDeathTest, PreconditionsStopDebugBuilds)
{
#ifdef NDEBUG
    GTEST_SKIP() << "assertions report and return under NDEBUG (test_awnrelease)";
#endif
    ARRAY *a = ArrayCreate(2);
    ArrayAdd(&a, &items[0]);
    // With one element, index 1 is the first invalid one. Each EXPECT_DEATH statement runs in a
    // child process, so `a` is unchanged here and can still be deleted at the end.
    EXPECT_DEATH(ArrayGet(a, 1), "Index < array->Count");
    EXPECT_DEATH(ArrayInsert(&a, 1, &items[1]), "Index < \\(\\*array\\)->Count");
    // The pattern is matched against the assertion's text, where NULL appears expanded as __null.
    EXPECT_DEATH(ArrayAdd(&a, nullptr), "elem != __null");
    EXPECT_DEATH(ArrayCount(nullptr), "array != __null");
    ArrayDelete(&a, 0);
}

std::string encode(const std::string &data, int outSize, int *result = nullptr)
{
    // The extra character keeps the string non-empty for &out[0] even when outSize is 0; the
    // encoder is told only outSize. A failure comes back as an empty string, so `result` is what
    // tells it from empty output.
    std::string out(static_cast<size_t>(outSize) + 1, '#');
    int n = Base64Encode(reinterpret_cast<const unsigned char *>(data.data()), &out[0],
                         static_cast<int>(data.size()), outSize);
    if (result)
        *result = n;
    return n < 0 ? std::string() : out.substr(0, static_cast<size_t>(n));
}

TEST(AwnBase64, Encode)
{
    EXPECT_EQ(encode("abc", 16), "YWJj");
    EXPECT_EQ(encode("ab", 16), "YWI=");
    EXPECT_EQ(encode("a", 16), "YQ==");
    // The length is given because the leading zero byte would otherwise end the text.
    EXPECT_EQ(encode(std::string("\0\xff\x10", 3), 16), "AP8Q");

    // 48 bytes fill a line of 64 characters, and the line break is the 65th.
    std::string b48(48, 'x');
    std::string line = encode(b48, 100);
    ASSERT_EQ(line.size(), 65u);
    EXPECT_EQ(line.substr(0, 8), "eHh4eHh4");
    EXPECT_EQ(line.back(), '\n');

    // The 49th byte starts a second line: 64 + 1 + 4 = 69 characters, with no break after the
    // short last line.
    std::string two = encode(b48 + "y", 100);
    ASSERT_EQ(two.size(), 69u);
    EXPECT_EQ(two.substr(64), "\neQ==");

    int result = 0;
    encode("abc", 5, &result); // four characters need room for six
    EXPECT_EQ(result, -1);
    EXPECT_EQ(encode("abc", 6), "YWJj");
}

TEST(AwnBase64, EncodeTerminatesUnlessLineEnds)
{
    char out[8];
    // The filler proves that the terminator at out[4] was written by the encoder.
    std::memset(out, '#', sizeof out);
    ASSERT_EQ(Base64Encode(reinterpret_cast<const unsigned char *>("abc"), out, 3, 8), 4);
    EXPECT_EQ(out[4], '\0');
}

// `result` is the byte count, or -1 for rejected text; `bytes` is compared only when the count is
// above 0.
struct DecodeCase
{
    const char *text;
    int outSize;
    int result;
    const char *bytes;
};

TEST(AwnBase64, Decode)
{
    const DecodeCase cases[] = {
        {"YWJj", 3, 3, "abc"},
        {" Y W\nJj\t", 3, 3, "abc"},
        {"YWI=", 3, 2, "ab"},
        {"YQ==", 2, 1, "a"},
        {"YQ = =  ", 2, 1, "a"},
        {"YQ==", 1, -1, ""},   // the padded group needs a byte more
        {"YWJj", 2, -1, ""},   // output too small
        {"YW*j", 8, -1, ""},   // outside the alphabet
        {"YWJ", 8, -1, ""},    // no padding, not at a group boundary
        {"Y===", 8, -1, ""},   // one character before '='
        {"=", 8, -1, ""},
        {"YQ=x", 8, -1, ""},   // two characters need a second '='
        {"YWI= x", 8, -1, ""}, // nothing but blanks after padding
        {"YR==", 8, -1, ""},   // leftover bits not zero
        {"", 8, 0, ""},
    };
    for (const DecodeCase &c : cases) {
        unsigned char out[16] = {};
        int n = Base64Decode(c.text, out, c.outSize);
        EXPECT_EQ(n, c.result) << c.text;
        if (n > 0) {
            EXPECT_EQ(std::string(reinterpret_cast<char *>(out), static_cast<size_t>(n)), c.bytes) << c.text;
        }
        // Counting without an output gives the same figure for good text.
        if (c.result >= 0) {
            EXPECT_EQ(Base64Decode(c.text, nullptr, 0), c.result) << c.text;
        }
    }
}

TEST(AwnBase64, RoundTripAllByteValuesAcrossLines)
{
    std::string data;
    // The values wrap after 255, so 0 to 43 occur twice. The 300 bytes make 400 characters on
    // seven lines, so decoding has to pass over six line breaks.
    for (int i = 0; i < 300; ++i)
        data.push_back(static_cast<char>(i & 0xFF));
    std::string text = encode(data, 500);
    std::vector<unsigned char> out(data.size() + 2);
    ASSERT_EQ(Base64Decode(text.c_str(), out.data(), static_cast<int>(out.size())), 300);
    EXPECT_EQ(std::memcmp(out.data(), data.data(), data.size()), 0);
}

TEST(AwnStrUpper, OnlyAsciiLetters)
{
    // '{' directly follows 'z' in ASCII and \xe4 lies outside it, so both must stay as they are.
    char text[] = "utf-8 \xe4z{";
    EXPECT_EQ(StrUpper(text), 0);
    EXPECT_STREQ(text, "UTF-8 \xe4Z{");
}

} // namespace
