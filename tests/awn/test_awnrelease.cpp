// Release builds (NDEBUG): a violated precondition must not stop the
// program; the function logs the text and gives its defined result.
#include "array.h"

#include <gtest/gtest.h>

namespace {

int item;

TEST(AwnReleaseAssert, ViolationsGiveTheirDefinedResults)
{
    ARRAY *a = ArrayCreate(2);
    ArrayAdd(&a, &item);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ArrayGet(a, 1), nullptr);
    EXPECT_EQ(ArrayInsert(&a, 1, &item), nullptr);
    EXPECT_EQ(ArrayAdd(&a, nullptr), nullptr);
    EXPECT_EQ(ArrayFind(nullptr, &item), -1);
    EXPECT_EQ(ArrayDelByIndex(a, 5, 0), 0);
    EXPECT_EQ(IncreaseArray(nullptr), 0);
    EXPECT_EQ(Base64Decode(nullptr, nullptr, 0), -1);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Assertion failed: Index < array->Count"), std::string::npos);
    EXPECT_NE(log.find("Assertion failed: elem != __null"), std::string::npos);
    EXPECT_EQ(ArrayCount(a), 1);
    ArrayDelete(&a, 0);
}

} // namespace
