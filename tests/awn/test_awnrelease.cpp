// Release builds (NDEBUG): a violated precondition must not stop the
// program; the function logs the text and gives its defined result.
#include "array.h"
#include "awnxnode.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Calls the array and XML node functions with arguments that break their preconditions and checks
// the result each call gives back. The first test breaks rules of one small array and looks in the
// captured stderr for the text of the failed assertions. The second runs a table of lambdas over
// one small tree and reads the last error straight after each call that defines one. Both then
// check that the array or tree still holds what was put in.
int item;

TEST(AwnReleaseAssert, ViolationsGiveTheirDefinedResults)
{
    ARRAY *a = ArrayCreate(2);
    ArrayAdd(&a, &item);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ArrayGet(a, 1), nullptr);
    // The array holds one element, so index 1 is the first one out of range, for inserting too:
    // ArrayInsert does not append.
    EXPECT_EQ(ArrayInsert(&a, 1, &item), nullptr);
    EXPECT_EQ(ArrayAdd(&a, nullptr), nullptr);
    EXPECT_EQ(ArrayFind(nullptr, &item), -1);
    EXPECT_EQ(ArrayDelByIndex(a, 5, 0), 0);
    EXPECT_EQ(IncreaseArray(nullptr), 0);
    EXPECT_EQ(Base64Decode(nullptr, nullptr, 0), -1);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Assertion failed: Index < array->Count"), std::string::npos);
    // GCC defines NULL as __null, and the logged condition shows it after macro expansion, so this
    // text depends on the compiler.
    EXPECT_NE(log.find("Assertion failed: elem != __null"), std::string::npos);
    EXPECT_EQ(ArrayCount(a), 1);
    ArrayDelete(&a, 0);
}

// Wrong kinds and indexes: each call gives its error result, sets the last
// error and leaves the tree as it was.
TEST(AwnReleaseAssert, XmlViolationsGiveTheirErrorResults)
{
    AWN_XML_NODE *e = NodeCreate("E", T_ELEMENT);
    NodeAddData(e, "t");
    // Node indexes count both kinds, the text at 0 and X at 1, while child and text indexes count
    // their own kind. Index 1 is therefore beyond for a child or a text of e.
    NodeAddChildElement(e, "X");
    AWN_XML_NODE *text = NodeGetNodeByIndex(e, 0);
    AWN_XML_NODE *prolog = NodeCreate("", T_PROCINST);
    NodeAddComment(prolog, "<?xml version=\"1.0\" ?>");
    AWN_XML_NODE *loose = NodeCreate("", T_CONTENT);

    struct Case
    {
        const char *what;
        std::function<bool()> call; // true when the error result came back
        int lastError; // 1: none defined
    };
    const Case cases[] = {
        {"child index beyond", [&] { return NodeGetChildByIndex(e, 1) == nullptr; }, -1},
        {"children of a text", [&] { return NodeGetChildByIndex(text, 0) == nullptr; }, -1},
        {"text of a text beyond 0", [&] { return NodeGetDataByIndex(text, 1) == nullptr; }, -1},
        {"set text beyond", [&] { return NodeSetDataByIndex(e, "x", 1) == -1; }, -1},
        {"delete text beyond", [&] { return NodeDelDataByIndex(e, 1) == -1; }, -1},
        {"text into a prolog holder", [&] { return NodeAddData(prolog, "x") == -1; }, -1},
        {"comment into a text", [&] { return NodeAddComment(text, "c") == -1; }, -1},
        {"comment of a prolog holder deleted", [&] { return NodeDelCommentByIndex(prolog, 0) == -1; }, -1},
        {"a text node as child", [&] { return NodeAddChild(e, loose) == -1; }, -1},
        {"insert beyond", [&] { return NodeInsertChildElement(e, "Y", 2) == nullptr; }, -1},
        {"attribute beyond", [&] { return NodeGetAttrByIndex(e, 0) == nullptr; }, -1},
        {"attribute of no node", [&] { return NodeAddAttr(nullptr, "a", "b") == nullptr; }, -33},
        {"node without a name", [&] { return NodeCreate(nullptr, T_ELEMENT) == nullptr; }, 1},
    };
    testing::internal::CaptureStderr();
    for (const Case &c : cases) {
        EXPECT_TRUE(c.call()) << c.what;
        if (c.lastError != 1) {
            EXPECT_EQ(NodeGetLastError(), c.lastError) << c.what;
        }
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(NodeGetNodeCount(e), 2);
    EXPECT_STREQ(NodeGetDataByIndex(e, 0), "t");
    EXPECT_EQ(NodeGetCommentCount(prolog), 1);
    EXPECT_EQ(NodeGetParent(loose), nullptr);
    // The refused NodeAddChild left loose without a parent, so deleting e would not reach it.
    NodeDelete(loose);
    NodeDelete(prolog);
    NodeDelete(e);
}

} // namespace
