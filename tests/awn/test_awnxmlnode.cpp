// The XML document model: sub-node lists, text joining, comments,
// attributes, lookups and binary data.
#include "awnxnode_p.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds small XML trees in memory, changes them through the node functions and compares the
// result with a short text form. Tree owns a root and frees it with its sub-nodes through
// NodeDelete, so raw AWN_XML_NODE pointers into a tree are borrowed and end with it. shape()
// prints the sub-nodes in document order and kindList() prints one of the separate lists for
// texts, comments and child elements; both views must agree after an edit. Several tests run a
// table of cases, each on a fresh element.
struct NodeFree
{
    void operator()(AWN_XML_NODE *node) const { NodeDelete(node); }
};
using Tree = std::unique_ptr<AWN_XML_NODE, NodeFree>;

Tree element(const char *name = "E") { return Tree(NodeCreate(name, T_ELEMENT)); }

// The sub-nodes of `node` in document order: T(text), C(comment), E(name).
std::string shape(const AWN_XML_NODE *node)
{
    std::string out;
    for (int i = 0; i < NodeGetNodeCount(node); ++i) {
        const AWN_XML_NODE *sub = NodeGetNodeByIndex(node, i);
        if (!out.empty())
            out += ' ';
        if (sub->Type == T_CONTENT)
            out += "T(" + std::string(sub->Text) + ")";
        else if (sub->Type == T_COMMENT)
            out += "C(" + std::string(sub->Text) + ")";
        else
            out += "E(" + std::string(sub->Name) + ")";
    }
    return out;
}

// The names or texts of one kind list, joined by blanks.
std::string kindList(const ARRAY *list)
{
    std::string out;
    // A list that does not exist is null and counts as empty.
    for (int i = 0; list && i < list->Count; ++i) {
        const AWN_XML_NODE *sub = static_cast<const AWN_XML_NODE *>(list->Elements[i]);
        // Types from T_ELEMENT upwards carry a name, the others a text; T_ELEMENT + 1 is still an
        // element.
        out += (out.empty() ? "" : " ") + std::string(sub->Type >= T_ELEMENT ? sub->Name : sub->Text);
    }
    return out;
}

using Step = std::function<void(AWN_XML_NODE *)>;

// ASSERT in a void helper leaves only the helper, so after a failure the calling test goes on and
// may report a wrong shape as well.
void data(AWN_XML_NODE *e, const char *text) { ASSERT_EQ(NodeAddData(e, text), 0); }
void child(AWN_XML_NODE *e, const char *name) { ASSERT_NE(NodeAddChildElement(e, name), nullptr); }

TEST(XmlNode, TextJoinAfterTheJoiningOperationsOnly)
{
    struct Case
    {
        const char *what;
        Step build;
        const char *expected;
    };
    const Case cases[] = {
        {"two adds join", [](AWN_XML_NODE *e) { data(e, "a"); data(e, "b"); }, "T(ab)"},
        {"a child separates",
         [](AWN_XML_NODE *e) { data(e, "a"); child(e, "X"); data(e, "b"); }, "T(a) E(X) T(b)"},
        {"delete node joins",
         [](AWN_XML_NODE *e) { data(e, "a"); child(e, "X"); data(e, "b"); ASSERT_EQ(NodeDelNodeByIndex(e, 1), 0); },
         "T(ab)"},
        {"delete child keeps both",
         [](AWN_XML_NODE *e) { data(e, "a"); child(e, "X"); data(e, "b"); ASSERT_EQ(NodeDelChildByIndex(e, 0), 0); },
         "T(a) T(b)"},
        {"delete child by name keeps both",
         [](AWN_XML_NODE *e) { data(e, "a"); child(e, "X"); data(e, "b"); ASSERT_EQ(NodeDelChildByName(e, "X", 0), 0); },
         "T(a) T(b)"},
        {"delete comment keeps both",
         [](AWN_XML_NODE *e) { data(e, "a"); NodeAddComment(e, "c"); data(e, "b"); NodeDelCommentByIndex(e, 0); },
         "T(a) T(b)"},
        {"a later add joins what a delete left",
         [](AWN_XML_NODE *e) { data(e, "a"); child(e, "X"); data(e, "b"); NodeDelChildByIndex(e, 0); child(e, "Y"); },
         "T(ab) E(Y)"},
        {"insert child does not join",
         [](AWN_XML_NODE *e) {
             // Deleting X leaves T(a) and T(b) side by side. The insert at 0 does not touch them,
             // whereas adding Y at the end, in the case above, joins them first.
             data(e, "a"); child(e, "X"); data(e, "b"); NodeDelChildByIndex(e, 0);
             ASSERT_NE(NodeInsertChildElement(e, "Y", 0), nullptr);
         },
         "E(Y) T(a) T(b)"},
        {"insert data before a text joins",
         [](AWN_XML_NODE *e) { data(e, "b"); ASSERT_EQ(NodeInsertData(e, "a", 0), 0); }, "T(ab)"},
        {"insert data after a text joins",
         [](AWN_XML_NODE *e) { data(e, "a"); child(e, "X"); ASSERT_EQ(NodeInsertData(e, "b", 1), 0); },
         "T(ab) E(X)"},
        {"set data does not join",
         [](AWN_XML_NODE *e) {
             data(e, "a"); child(e, "X"); data(e, "b"); NodeDelChildByIndex(e, 0); NodeSetDataByIndex(e, "c", 1);
         },
         "T(a) T(c)"},
        {"delete the middle of three texts",
         [](AWN_XML_NODE *e) {
             // Child indexes close up after a delete: the first call removes X, the second removes
             // Y, which is then child 0. Three separate texts remain and data index 1 takes out b.
             data(e, "a"); child(e, "X"); data(e, "b"); child(e, "Y"); data(e, "c");
             NodeDelChildByIndex(e, 0); NodeDelChildByIndex(e, 0); NodeDelDataByIndex(e, 1);
         },
         "T(a) T(c)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Tree e = element();
        c.build(e.get());
        EXPECT_EQ(shape(e.get()), c.expected);
        EXPECT_TRUE(NodeCheckLists(e.get()));
    }
}

TEST(XmlNode, CommentRule)
{
    // Longer than the limit: plain text is cut to 100 characters before it is wrapped, which makes
    // 5 + 100 + 4 = 109 stored characters. Texts that already come as a declaration, DOCTYPE or
    // comment are stored unchanged.
    const std::string longText(150, 'x');
    struct Case
    {
        std::string given;
        std::string stored;
    };
    const Case cases[] = {
        {"note", "<!-- note -->"},
        {longText, "<!-- " + longText.substr(0, 100) + " -->"},
        {"<!DOCTYPE RESULTS SYSTEM \"awnres.dtd\">", "<!DOCTYPE RESULTS SYSTEM \"awnres.dtd\">"},
        {"<?xml version=\"1.0\" ?>", "<?xml version=\"1.0\" ?>"},
        {"<!-- kept -->", "<!-- kept -->"},
        {"", "<!--  -->"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.given);
        Tree e = element();
        ASSERT_EQ(NodeAddComment(e.get(), c.given.c_str()), 0);
        EXPECT_STREQ(NodeGetCommentByIndex(e.get(), 0), c.stored.c_str());
        // The same rule when setting the text of an existing comment.
        AWN_XML_NODE *comment = NodeGetNodeByIndex(e.get(), 0);
        // On a comment node the add call replaces the node's own text; it does not nest a second
        // comment.
        ASSERT_EQ(NodeAddComment(comment, c.given.c_str()), 0);
        EXPECT_STREQ(NodeGetCommentByIndex(comment, 0), c.stored.c_str());
        ASSERT_EQ(NodeSetCommentByIndex(e.get(), c.given.c_str(), 0), 0);
        EXPECT_STREQ(NodeGetCommentByIndex(e.get(), 0), c.stored.c_str());
    }
}

TEST(XmlNode, CountsOfTextAndCommentNodesThemselves)
{
    Tree e = element();
    data(e.get(), "t");
    NodeAddComment(e.get(), "c");
    AWN_XML_NODE *text = NodeGetNodeByIndex(e.get(), 0);
    AWN_XML_NODE *comment = NodeGetNodeByIndex(e.get(), 1);
    // A text node counts no texts below it, yet index 0 gives its own text. A loop that runs up to
    // the count therefore skips it.
    EXPECT_EQ(NodeGetDataCount(text), 0);
    EXPECT_STREQ(NodeGetDataByIndex(text, 0), "t");
    EXPECT_EQ(NodeGetCommentCount(comment), 0);
    EXPECT_STREQ(NodeGetCommentByIndex(comment, 0), "<!-- c -->");
    ASSERT_EQ(NodeAddData(text, "u"), 0); // replaces, creates nothing
    EXPECT_EQ(shape(e.get()), "T(u) C(<!-- c -->)");
    EXPECT_EQ(NodeGetParent(text), e.get());
}

TEST(XmlNode, AttributesByNameValueAndIndex)
{
    Tree e = element();
    ASSERT_NE(NodeAddAttr(e.get(), "id", "1"), nullptr);
    // Names may repeat: this adds a second id and does not overwrite the first. A lookup by name
    // gives the earliest, here 1.
    ASSERT_NE(NodeAddAttr(e.get(), "id", "2"), nullptr);
    ASSERT_NE(NodeAddAttr(e.get(), "unit", "mm"), nullptr);
    EXPECT_EQ(NodeGetAttrCount(e.get()), 3);
    EXPECT_STREQ(AttrGetValue(NodeGetAttrByName(e.get(), "id")), "1");
    EXPECT_STREQ(AttrGetName(NodeGetAttrByValue(e.get(), "mm")), "unit");
    EXPECT_STREQ(AttrGetValue(NodeGetAttrByIndex(e.get(), 1)), "2");
    EXPECT_EQ(NodeGetAttrByName(e.get(), "none"), nullptr);
    EXPECT_EQ(NodeGetLastError(), 0);

    // Deleting an attribute that is not there succeeds and changes nothing; for child elements the
    // same case gives -1.
    EXPECT_EQ(NodeDelAttrByName(e.get(), "none"), 0);
    EXPECT_EQ(NodeDelAttrByValue(e.get(), "none"), 0);
    EXPECT_EQ(NodeGetAttrCount(e.get()), 3);
    EXPECT_EQ(NodeDelAttrByName(e.get(), "id"), 0);
    EXPECT_STREQ(AttrGetValue(NodeGetAttrByName(e.get(), "id")), "2");
    EXPECT_EQ(NodeDelAttrByIndex(e.get(), 0), 0);
    EXPECT_EQ(NodeDelAttrByValue(e.get(), "mm"), 0);
    EXPECT_EQ(NodeGetAttrCount(e.get()), 0);

    AWN_XML_ATTR *attr = NodeAddAttr(e.get(), "a", "b");
    EXPECT_EQ(AttrSetName(attr, "c"), 0);
    EXPECT_EQ(AttrSetValue(attr, "d"), 0);
    EXPECT_STREQ(AttrGetValue(NodeGetAttrByName(e.get(), "c")), "d");
}

TEST(XmlNode, InsertsKeepEachKindListInDocumentOrder)
{
    // Base: T(a) E(X) C(c) E(Y); each case inserts one node at an index.
    struct Case
    {
        const char *what;
        // The index counts sub-nodes of all kinds, so the place in the kind list must be worked
        // out: inserting Z at 2 puts it before the comment, which makes it the second of three
        // children.
        Step insert;
        const char *nodes;
        const char *texts, *comments, *children;
    };
    const Case cases[] = {
        {"child first", [](AWN_XML_NODE *e) { NodeInsertChildElement(e, "Z", 0); },
         "E(Z) T(a) E(X) C(<!-- c -->) E(Y)", "a", "<!-- c -->", "Z X Y"},
        {"child before a comment", [](AWN_XML_NODE *e) { NodeInsertChildElement(e, "Z", 2); },
         "T(a) E(X) E(Z) C(<!-- c -->) E(Y)", "a", "<!-- c -->", "X Z Y"},
        {"child before the last", [](AWN_XML_NODE *e) { NodeInsertChildElement(e, "Z", 3); },
         "T(a) E(X) C(<!-- c -->) E(Z) E(Y)", "a", "<!-- c -->", "X Z Y"},
        {"comment first", [](AWN_XML_NODE *e) { NodeInsertComment(e, "d", 0); },
         "C(<!-- d -->) T(a) E(X) C(<!-- c -->) E(Y)", "a", "<!-- d --> <!-- c -->", "X Y"},
        {"comment with none after it", [](AWN_XML_NODE *e) { NodeInsertComment(e, "d", 3); },
         "T(a) E(X) C(<!-- c -->) C(<!-- d -->) E(Y)", "a", "<!-- c --> <!-- d -->", "X Y"},
        {"text with none after it", [](AWN_XML_NODE *e) { NodeInsertData(e, "b", 3); },
         "T(a) E(X) C(<!-- c -->) T(b) E(Y)", "a b", "<!-- c -->", "X Y"},
        {"text before a text", [](AWN_XML_NODE *e) { NodeInsertData(e, "b", 2); NodeInsertData(e, "z", 0); },
         "T(za) E(X) T(b) C(<!-- c -->) E(Y)", "za b", "<!-- c -->", "X Y"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Tree e = element();
        data(e.get(), "a");
        child(e.get(), "X");
        NodeAddComment(e.get(), "c");
        child(e.get(), "Y");
        c.insert(e.get());
        EXPECT_EQ(NodeGetLastError(), 0);
        EXPECT_EQ(shape(e.get()), c.nodes);
        // A text put in front of a text grows it: after b at 2 and z at 0 the element has five
        // sub-nodes, not six, and the texts read za b.
        EXPECT_EQ(kindList(e->DataNodes), c.texts);
        EXPECT_EQ(kindList(e->CommentNodes), c.comments);
        EXPECT_EQ(kindList(e->ChildNodes), c.children);
        EXPECT_TRUE(NodeCheckLists(e.get()));
    }
}

TEST(XmlNode, InsertIntoAnEmptyElementAppends)
{
    // Without sub-nodes any index appends, as the add operations do; so in
    // an element whose sub-nodes were all deleted again.
    auto emptied = [](bool hadSubNodes) {
        Tree t = element();
        if (hadSubNodes) {
            // Adding and deleting one text gives an element that is empty again but has had
            // sub-nodes, which must behave like a new one.
            data(t.get(), "old");
            NodeDelNodeByIndex(t.get(), 0);
        }
        return t;
    };
    for (int index : {0, 7}) {
        for (bool hadSubNodes : {false, true}) {
            SCOPED_TRACE(hadSubNodes);
            Tree e = emptied(hadSubNodes);
            EXPECT_EQ(NodeInsertData(e.get(), "t", index), 0);
            Tree f = emptied(hadSubNodes);
            EXPECT_EQ(NodeInsertComment(f.get(), "c", index), 0);
            Tree g = emptied(hadSubNodes);
            EXPECT_NE(NodeInsertChildElement(g.get(), "X", index), nullptr);
            EXPECT_EQ(shape(e.get()) + shape(f.get()) + shape(g.get()), "T(t)C(<!-- c -->)E(X)");
            EXPECT_TRUE(NodeCheckLists(e.get()) && NodeCheckLists(f.get()) && NodeCheckLists(g.get()));
        }
    }
}

// Taking one of these nodes would give a node two owners or make a ring, and deleting the tree
// could then free a node twice. Both calls must refuse before they change anything.
TEST(XmlNode, AddingANodeThatCannotBecomeThisChildIsRefused)
{
    Tree root = element("R");
    AWN_XML_NODE *a = NodeAddChildElement(root.get(), "A");
    AWN_XML_NODE *b = NodeAddChildElement(a, "B");
    Tree other = element("O");
    struct Case
    {
        const char *what;
        AWN_XML_NODE *node, *child;
    };
    // The tree is R, A below it and B below A. The root has no parent, so a check for a parent
    // does not catch it: the ancestors of B have to be looked at.
    const Case cases[] = {
        {"already has a parent", other.get(), b},
        {"itself", a, a},
        {"its own root", b, root.get()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NodeAddChild(c.node, c.child), -1);
        EXPECT_EQ(NodeInsertChild(c.node, c.child, 0), -1);
        EXPECT_EQ(NodeGetLastError(), -1);
    }
    EXPECT_EQ(shape(root.get()), "E(A)");
    EXPECT_EQ(shape(a), "E(B)");
    EXPECT_EQ(NodeGetNodeCount(other.get()), 0);
    EXPECT_TRUE(NodeCheckLists(root.get()));
}

TEST(XmlNode, NodeSetTypeKeepsASubNodeInItsKindList)
{
    Tree e = element();
    AWN_XML_NODE *x = NodeAddChildElement(e.get(), "X");
    // x stands in the child list of e, so turning it into a text would leave it in the wrong list.
    EXPECT_EQ(NodeSetType(x, T_CONTENT), -1);
    EXPECT_EQ(NodeSetType(x, T_ELEMENT + 1), 0); // still an element
    EXPECT_TRUE(NodeCheckLists(e.get()));
    Tree free = element();
    // A node without a parent is in no kind list and may take another type.
    EXPECT_EQ(NodeSetType(free.get(), T_COMMENT), 0);
}

Tree order()
{
    // <ORDER><ITEM><CODE/></ITEM>text<ITEM><CODE>2</CODE></ITEM><NOTE>n</NOTE></ORDER>
    Tree root = element("ROOT");
    AWN_XML_NODE *order = NodeAddChildElement(root.get(), "ORDER");
    // NodeAddChildElement returns the new element, so nested calls build downwards. This first
    // CODE stays empty, which lets the lookups tell it from the second one.
    NodeAddChildElement(NodeAddChildElement(order, "ITEM"), "CODE");
    NodeAddData(order, "text");
    AWN_XML_NODE *code = NodeAddChildElement(NodeAddChildElement(order, "ITEM"), "CODE");
    NodeAddData(code, "2");
    NodeAddData(NodeAddChildElement(order, "NOTE"), "n");
    return root;
}

TEST(XmlNode, LookupsByNamePositionAndPath)
{
    Tree root = order();
    AWN_XML_NODE *orderNode = NodeGetChildByName(root.get(), "ORDER", 0);
    ASSERT_NE(orderNode, nullptr);
    struct Case
    {
        // Names separated by dots, each with an optional position counted from 0:
        // ORDER.ITEM(1).CODE takes the second ITEM. A number too large for an int must find
        // nothing, not wrap round to some ITEM.
        const char *path;
        const char *found; // text of the node found, "(none)" when none is
    };
    const Case cases[] = {
        {"ORDER.ITEM(1).CODE", "2"},
        {"ORDER.NOTE", "n"},
        {"ORDER.ITEM(x).CODE", ""}, // no digits: position 0, whose CODE is empty
        {"ORDER.ITEM(2).CODE", "(none)"},
        {"ORDER.MISSING", "(none)"},
        {"ORDER.NOTE.DEEPER", "(none)"}, // below a text-only element
        {"ORDER.ITEM(99999999999999999999)", "(none)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        AWN_XML_NODE *found = NodeFindNodeByName(root.get(), c.path);
        // Keeps apart a missing node, "(none)", and an element that was found but has no text,
        // which gives an empty string.
        std::string text = !found ? "(none)" : NodeGetDataCount(found) ? NodeGetDataByIndex(found, 0) : "";
        EXPECT_EQ(text, c.found);
        EXPECT_EQ(NodeGetLastError(), 0);
    }

    // Positions count among the children of that name only; one beyond
    // them finds nothing, without an error.
    EXPECT_EQ(NodeGetChildByName(orderNode, "ITEM", 1), NodeGetChildByIndex(orderNode, 1));
    EXPECT_EQ(NodeGetChildByName(orderNode, "ITEM", 2), nullptr);
    // The sub-nodes are ITEM, text, ITEM, NOTE; an empty name finds the one without a name.
    EXPECT_EQ(NodeGetNodeByName(orderNode, "", 0), NodeGetNodeByIndex(orderNode, 1)); // the text
    EXPECT_EQ(NodeGetNodeByName(orderNode, "NOTE", 5), nullptr);
    EXPECT_EQ(NodeGetLastError(), 0);
    // A lookup beyond the last match is silent, but a delete that finds nothing returns -1.
    EXPECT_EQ(NodeDelChildByName(orderNode, "ITEM", 2), -1);
    EXPECT_EQ(NodeDelNodeByName(orderNode, "MISSING"), -1);
    EXPECT_EQ(NodeDelNodeByName(orderNode, "ITEM"), 0);
    EXPECT_EQ(shape(orderNode), "T(text) E(ITEM) E(NOTE)");
    EXPECT_TRUE(NodeCheckLists(root.get()));
}

TEST(XmlNode, SiblingsAndWalk)
{
    Tree root = order();
    AWN_XML_NODE *o = NodeGetChildByIndex(root.get(), 0);
    AWN_XML_NODE *first = NodeGetChildByIndex(o, 0);
    AWN_XML_NODE *second = NodeGetNextSibling(first);
    EXPECT_EQ(second, NodeGetChildByIndex(o, 1)); // the text between is skipped
    EXPECT_EQ(NodeGetPreviousSibling(second), first);
    EXPECT_EQ(NodeGetPreviousSibling(first), nullptr);
    EXPECT_EQ(NodeGetNextSibling(NodeGetChildByIndex(o, 2)), nullptr);
    // Only elements have siblings here: a text node gets null although an ITEM and NOTE follow it.
    EXPECT_EQ(NodeGetNextSibling(NodeGetNodeByIndex(o, 1)), nullptr); // a text node

    std::vector<AWN_XML_NODE *> walked;
    // NodeGetFirstNode rewinds and NodeGetNextNode moves on. The caller passes no position, only
    // the parent, so two walks over the same element at once would disturb each other. The four
    // nodes are ITEM, text, ITEM and NOTE.
    for (AWN_XML_NODE *n = NodeGetFirstNode(o); n; n = NodeGetNextNode(o))
        walked.push_back(n);
    EXPECT_EQ(walked.size(), 4u);
    EXPECT_EQ(NodeGetNextNode(o), nullptr); // stays past the end
    EXPECT_EQ(NodeGetFirstNode(o), walked[0]);
    EXPECT_EQ(NodeGetFirstNode(NodeGetChildByIndex(first, 0)), nullptr);
}

TEST(XmlNode, TrimData)
{
    struct Case
    {
        const char *text;
        const char *trimmed;
        // 1 when blanks were cut off, 0 when the text stayed as it was; blanks inside the text are
        // kept.
        int result;
    };
    const Case cases[] = {
        {" \t\na b\r\n\v\f", "a b", 1},
        {"a b", "a b", 0},
        {"   ", "", 1},
    };
    for (const Case &c : cases) {
        Tree e = element();
        data(e.get(), c.text);
        // A text of blanks only becomes empty, but its node stays and can still be read.
        EXPECT_EQ(NodeTrimData(e.get(), 0), c.result);
        EXPECT_STREQ(NodeGetDataByIndex(e.get(), 0), c.trimmed);
    }
    Tree empty = element();
    EXPECT_EQ(NodeTrimData(empty.get(), 0), 0);
}

TEST(XmlNode, BinaryDataRoundTrip)
{
    // 1, 2 and 3 cover both kinds of Base64 padding and none. 47 to 49 lie around 48 bytes, which
    // make 64 characters.
    for (int length : {1, 2, 3, 47, 48, 49, 1000}) {
        SCOPED_TRACE(length);
        std::vector<unsigned char> bytes(static_cast<size_t>(length));
        // 37 is odd, so the bytes run through all 256 values before they repeat; i = 7 gives 270,
        // stored as 14.
        for (int i = 0; i < length; ++i)
            bytes[static_cast<size_t>(i)] = static_cast<unsigned char>(i * 37 + 11);
        Tree e = element();
        ASSERT_EQ(NodeAddBinaryData(e.get(), bytes.data(), length), 0);
        int got = -1;
        unsigned char *decoded = NodeGetBinaryData(e.get(), 0, &got);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(std::vector<unsigned char>(decoded, decoded + got), bytes);
        // The caller owns the decoded buffer and must release it with free, not delete.
        std::free(decoded);
    }
    Tree e = element();
    EXPECT_EQ(NodeAddBinaryData(e.get(), reinterpret_cast<const unsigned char *>("abc"), 0), -30);
    EXPECT_EQ(NodeGetNodeCount(e.get()), 0);
    ASSERT_EQ(NodeAddBinaryData(e.get(), reinterpret_cast<const unsigned char *>("abc"), 3), 0);
    EXPECT_STREQ(NodeGetDataByIndex(e.get(), 0), "YWJj");

    Tree bad = element();
    data(bad.get(), "YW*j");
    int length = -1;
    // The * is outside the Base64 alphabet: the whole text is refused, and the length is set to 0
    // rather than left at -1.
    EXPECT_EQ(NodeGetBinaryData(bad.get(), 0, &length), nullptr);
    EXPECT_EQ(length, 0);
}

TEST(XmlNode, DeleteOfABigTreeFreesEverything)
{
    // LeakSanitizer reports anything left behind when the test binary ends.
    Tree root = element("ROOT");
    for (int i = 0; i < 200; ++i) {
        AWN_XML_NODE *entry = NodeAddChildElement(root.get(), "ENTRY");
        NodeAddAttr(entry, "n", std::to_string(i).c_str());
        NodeAddComment(entry, "entry");
        // A VALUE stands between two "between" texts, so they do not join: each ENTRY gets 1
        // comment + 20 * 2 = 41 sub-nodes.
        for (int j = 0; j < 20; ++j) {
            AWN_XML_NODE *value = NodeAddChildElement(entry, "VALUE");
            NodeAddAttr(value, "unit", "mm");
            NodeAddData(value, "12.5");
            NodeAddData(entry, "between");
        }
    }
    EXPECT_TRUE(NodeCheckLists(root.get()));
    // release() gives up ownership first; otherwise the Tree would delete the root a second time.
    NodeDelete(root.release());
    EXPECT_EQ(NodeGetLastError(), 0);
}

} // namespace
