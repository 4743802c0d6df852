/*
 * Keeps an XML document as a tree of nodes that can be built, searched, edited and written out. A
 * node lists its sub-nodes twice, in Nodes in document order and in a kind list for texts,
 * comments or elements; edits go through attach and detach to keep both in step. Memory comes from
 * the heap or an arena, and flag bits tell which texts and lists are freed singly. Results also go
 * into one shared last-error value, which NodeDelete resets, so clean-up code has to save it. The
 * writer sends one traversal to a counter, a stream or a buffer.
 */
#include "awnxnode_p.h"

#include "awnassert.h"
#include "awnxalloc.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// One value for all trees, overwritten by the next call that ends in ok or fail. Plain getters
// such as NodeGetNodeCount and NodeGetParent leave it alone, so it may still tell of an earlier
// call.
int g_LastError = 0;

// The writer's nesting depth and indent width.
int g_Depth = 0;
// Spaces per level. 0 still gives line feeds but no indentation; a negative value drops the line
// feeds as well.
int g_Indent = 0;

const int kNodesRoom = 5;
const int kKindRoom = 3;
const int kAttrRoom = 3;
const int kCommentKeep = 100; // characters of a plain comment text kept

// Returns its argument so that an error is recorded and returned in one expression; for pointer
// results the form (fail(-1), nullptr) does the same.
int fail(int code)
{
    g_LastError = code;
    return code;
}

int ok(int result = 0)
{
    g_LastError = 0;
    return result;
}

bool isElement(const AWN_XML_NODE *node) { return node->Type >= T_ELEMENT; }
bool isTextKind(const AWN_XML_NODE *node) { return node->Type == T_CONTENT || isElement(node); }
bool isCommentKind(const AWN_XML_NODE *node)
{
    return node->Type == T_COMMENT || isElement(node) || node->Type == T_PROCINST;
}

// A list is created on first use, so a null pointer is the normal form of an empty list.
int count(const ARRAY *list) { return list ? list->Count : 0; }

template <typename T> T *at(const ARRAY *list, int i) { return static_cast<T *>(list->Elements[i]); }
AWN_XML_NODE *nodeAt(const ARRAY *list, int i) { return at<AWN_XML_NODE>(list, i); }

// The kind list that holds sub-nodes of `type`.
ARRAY **kindList(AWN_XML_NODE *node, AWN_XML_TYPE type)
{
    // Has to sort types the same way as kindOf: what is neither text nor comment, T_PROCINST
    // included, lands in ChildNodes.
    if (type == T_CONTENT)
        return &node->DataNodes;
    if (type == T_COMMENT)
        return &node->CommentNodes;
    return &node->ChildNodes;
}

// Which kind list a type belongs to: 0 text, 1 comment, 2 element or other.
int kindOf(AWN_XML_TYPE type) { return type == T_CONTENT ? 0 : type == T_COMMENT ? 1 : 2; }

// The flag saying that `list`, one of the lists of `node`, lives in an arena.
uint32_t arenaBit(const AWN_XML_NODE *node, ARRAY *const *list)
{
    // The order here fixes the bit of each list: DataNodes at index 2 uses bit kAwnxArenaLists +
    // 2. The search has no end test, so `list` must be the address of one of these five fields,
    // not of a copy.
    ARRAY *const *const lists[] = {&node->Attributes, &node->Nodes, &node->DataNodes, &node->CommentNodes,
                                   &node->ChildNodes};
    int i = 0;
    while (lists[i] != list)
        ++i;
    return 1u << (kAwnxArenaLists + i);
}

// Makes sure that `list` of `node` exists (with room for `room`) and can take
// one more element: a full list in an arena moves to the heap, as the array
// operations grow only lists of their own. false without memory.
bool ensureList(AWN_XML_NODE *node, ARRAY **list, int room)
{
    if (!*list) {
        *list = ArrayCreate(room);
        return *list != nullptr;
    }
    uint32_t bit = arenaBit(node, list);
    if (!(AwnxFlags(node) & bit) || (*list)->Count < (*list)->Capacity)
        return true;
    // An arena list full with 3 of 3 and `room` 3 becomes a heap list with 3 of 6 used. The old
    // one is not freed, since its memory belongs to the arena.
    ARRAY *grown = ArrayCreate((*list)->Capacity + room);
    if (!grown)
        return false;
    std::memcpy(grown->Elements, (*list)->Elements, static_cast<size_t>((*list)->Count) * sizeof(void *));
    grown->Count = (*list)->Count;
    *list = grown;
    // With the bit cleared NodeDelete frees the new list; left set, it would take the list for
    // arena memory and skip it.
    AwnxFlags(node) &= ~bit;
    return true;
}

// Puts the free node `sub` into the lists of `node`: at the end of Nodes, or
// before the sub-node at `index` when it is 0 or more; its kind list keeps
// the order of Nodes. false (nothing changed) without memory.
bool attach(AWN_XML_NODE *node, AWN_XML_NODE *sub, int index)
{
    // Both lists are made ready before either is changed. The failure paths below take the node
    // out of the kind list again when Nodes cannot take it, so the two never disagree.
    ARRAY **kinds = kindList(node, sub->Type);
    if (!ensureList(node, &node->Nodes, kNodesRoom) || !ensureList(node, kinds, kKindRoom))
        return false;
    if (index < 0) {
        if (!ArrayAdd(kinds, sub))
            return false;
        if (!ArrayAdd(&node->Nodes, sub)) {
            ArrayDelByIndex(*kinds, (*kinds)->Count - 1, 0);
            return false;
        }
    } else {
        // The new node goes in front of the next node of its kind.
        int kindPos = (*kinds)->Count;
        // With Nodes = text, e1, comment, e2 and a new element at index 2, the scan passes the
        // comment and stops at e2. That is position 1 in ChildNodes, which becomes e1, new, e2.
        // When no node of the kind follows, kindPos stays at Count and the node is appended.
        for (int i = index; i < node->Nodes->Count; ++i) {
            AWN_XML_NODE *next = nodeAt(node->Nodes, i);
            if (kindOf(next->Type) == kindOf(sub->Type)) {
                kindPos = ArrayFind(*kinds, next);
                AWN_ASSERT_RET(kindPos >= 0, "i >= 0", false);
                break;
            }
        }
        void *added = kindPos < (*kinds)->Count ? ArrayInsert(kinds, kindPos, sub) : ArrayAdd(kinds, sub);
        if (!added)
            return false;
        if (!ArrayInsert(&node->Nodes, index, sub)) {
            ArrayDelByIndex(*kinds, kindPos, 0);
            return false;
        }
    }
    sub->Parent = node;
    return true;
}

// Takes `sub` out of the lists of `node` without freeing it.
void detach(AWN_XML_NODE *node, AWN_XML_NODE *sub)
{
    // The type picks the kind list further down, so it must still be of the kind under which the
    // node was attached; NodeSetType guards that for nodes with a parent.
    int i = ArrayFind(node->Nodes, sub);
    AWN_ASSERT_VOID(i >= 0, "i >= 0");
    ArrayDelByIndex(node->Nodes, i, 0);
    ARRAY *kinds = *kindList(node, sub->Type);
    int k = kinds ? ArrayFind(kinds, sub) : -1;
    AWN_ASSERT_VOID(k >= 0, "i >= 0");
    ArrayDelByIndex(kinds, k, 0);
    sub->Parent = nullptr;
}

// Detaches and frees the sub-node `sub`.
void removeSub(AWN_XML_NODE *node, AWN_XML_NODE *sub)
{
    // Order matters: NodeDelete leaves the parent's lists alone, so freeing first would leave
    // dangling pointers in them.
    detach(node, sub);
    NodeDelete(sub);
}

// A new free node on the heap, with copies of `name` and `text` (when given).
AWN_XML_NODE *newNode(const char *name, AWN_XML_TYPE type, const char *text)
{
    return AwnxNewNode(nullptr, type, name, std::strlen(name), text, text ? std::strlen(text) : 0);
}

// Replaces the Text of `node` by a copy of `text`: 0, or -33.
int setText(AWN_XML_NODE *node, const char *text)
{
    return AwnxReplaceText(node, kAwnxOwnText, &node->Text, text) ? ok() : fail(-33);
}

// A new text or comment node holding a copy of `text`, placed into `node` at
// `index` (-1 appends). -33 without memory.
int addTextNode(AWN_XML_NODE *node, AWN_XML_TYPE type, const char *text, int index)
{
    AWN_XML_NODE *sub = newNode("", type, text);
    if (!sub)
        return fail(-33);
    // Until attach succeeds the new node is this function's to free. NodeDelete sets the last
    // error to 0, so -33 is recorded after it.
    if (!attach(node, sub, index)) {
        NodeDelete(sub);
        return fail(-33);
    }
    return ok();
}

// Joins every two text nodes that stand side by side in Nodes, so an element
// never holds two neighbouring texts after the operations that call this.
void joinTexts(AWN_XML_NODE *node)
{
    if (count(node->DataNodes) < 2)
        return;
    ARRAY *nodes = node->Nodes;
    // After a join `i` stays where it is, so a run collapses into its first node: "a", "b", "c"
    // becomes "ab", "c" and then "abc". The other nodes are freed, and text pointers fetched
    // earlier for the run are stale.
    for (int i = 0; i + 1 < nodes->Count;) {
        AWN_XML_NODE *first = nodeAt(nodes, i);
        AWN_XML_NODE *second = nodeAt(nodes, i + 1);
        if (first->Type != T_CONTENT || second->Type != T_CONTENT) {
            ++i;
            continue;
        }
        size_t a = std::strlen(first->Text);
        size_t b = std::strlen(second->Text);
        // Without the flag the text is no heap block of its own, for example because it lies
        // inside the node's record, so realloc must not see it; a new block is filled instead and
        // marked as owned.
        bool own = AwnxFlags(first) & kAwnxOwnText;
        char *joined = static_cast<char *>(own ? std::realloc(first->Text, a + b + 1) : std::malloc(a + b + 1));
        if (!joined)
            return; // both texts stay as they are
        if (!own)
            std::memcpy(joined, first->Text, a);
        std::memcpy(joined + a, second->Text, b + 1);
        first->Text = joined;
        AwnxFlags(first) |= kAwnxOwnText;
        removeSub(node, second);
    }
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// True when `ancestor` is `node` or stands above it.
bool isSelfOrAncestor(const AWN_XML_NODE *ancestor, const AWN_XML_NODE *node)
{
    for (; node; node = node->Parent)
        if (node == ancestor)
            return true;
    return false;
}

// The text node addressed by `Index`: an element's text item, or a T_CONTENT
// node itself (Index 0). Null with -1 for a bad address.
AWN_XML_NODE *textNodeAt(const AWN_XML_NODE *Node, int Index)
{
    // The error is set inside the macro's return argument, so callers that see null can pass on
    // g_LastError.
    AWN_ASSERT_RET(Node, "Node", (fail(-1), nullptr));
    AWN_ASSERT_RET(isTextKind(Node), "Node->Type == T_CONTENT || Node->Type >= T_ELEMENT", (fail(-1), nullptr));
    if (Node->Type == T_CONTENT) {
        AWN_ASSERT_RET(Index == 0, "Index == 0", (fail(-1), nullptr));
        return const_cast<AWN_XML_NODE *>(Node);
    }
    AWN_ASSERT_RET(Index >= 0 && Index < NodeGetDataCount(Node), "Index >= 0 && Index < NodeGetDataCount(Node)",
                   (fail(-1), nullptr));
    return nodeAt(Node->DataNodes, Index);
}

// The comment node addressed by `Index`, as textNodeAt for comments.
AWN_XML_NODE *commentNodeAt(const AWN_XML_NODE *Node, int Index)
{
    AWN_ASSERT_RET(Node, "Node", (fail(-1), nullptr));
    AWN_ASSERT_RET(isCommentKind(Node),
                   "Node->Type == T_COMMENT || Node->Type >= T_ELEMENT || Node->Type == T_PROCINST",
                   (fail(-1), nullptr));
    if (Node->Type == T_COMMENT) {
        AWN_ASSERT_RET(Index == 0, "Index == 0", (fail(-1), nullptr));
        return const_cast<AWN_XML_NODE *>(Node);
    }
    AWN_ASSERT_RET(Index >= 0 && Index < NodeGetCommentCount(Node),
                   "Index >= 0 && Index < NodeGetCommentCount(Node)", (fail(-1), nullptr));
    return nodeAt(Node->CommentNodes, Index);
}

} // namespace

// ---- Lifecycle and plain fields ----

AWN_XML_NODE *NodeCreate(const char *Name, AWN_XML_TYPE Type)
{
    AWN_ASSERT_RET(Name != nullptr, "Name != __null", nullptr);
    AWN_XML_NODE *node = newNode(Name, Type, nullptr);
    if (!node)
        fail(-33);
    else
        ok();
    return node;
}

// Frees the whole subtree but does not unlink `Node` from its parent; a node inside a tree has to
// go through removeSub. On success the last error is 0, whatever it was before.
void NodeDelete(AWN_XML_NODE *Node)
{
    AWN_ASSERT_VOID(Node != nullptr, "Node != __null");
    // The kind lists hold the same nodes as Nodes, so going through Nodes alone frees each
    // sub-node once.
    for (int i = 0; i < count(Node->Nodes); ++i)
        NodeDelete(nodeAt(Node->Nodes, i));
    for (int i = 0; i < count(Node->Attributes); ++i)
        AttrDelete(at<AWN_XML_ATTR>(Node->Attributes, i));
    AwnxFreeText(Node, kAwnxOwnName, Node->Name);
    AwnxFreeText(Node, kAwnxOwnText, Node->Text);
    // Lists in the arena are skipped, as their memory goes with it; a list that ensureList moved
    // to the heap has its bit cleared and is freed here.
    for (ARRAY **list : {&Node->Attributes, &Node->Nodes, &Node->DataNodes, &Node->CommentNodes, &Node->ChildNodes})
        if (*list && !(AwnxFlags(Node) & arenaBit(Node, list)))
            ArrayDelete(list, 0);
    AwnxFreeRecord(Node);
    ok();
}

AWN_XML_TYPE NodeGetType(const AWN_XML_NODE *Node)
{
    AWN_ASSERT_RET(Node != nullptr, "Node != __null", 0);
    return Node->Type;
}

const char *NodeGetName(const AWN_XML_NODE *Node)
{
    AWN_ASSERT_RET(Node != nullptr, "Node != __null", "");
    return Node->Name;
}

int NodeSetName(AWN_XML_NODE *Node, const char *Name)
{
    AWN_ASSERT_RET(Node != nullptr, "Node != __null", fail(-1));
    AWN_ASSERT_RET(Name != nullptr, "Name != __null", fail(-1));
    return AwnxReplaceText(Node, kAwnxOwnName, &Node->Name, Name) ? ok() : fail(-33);
}

int NodeSetType(AWN_XML_NODE *Node, AWN_XML_TYPE Type)
{
    AWN_ASSERT_RET(Node != nullptr, "Node != __null", fail(-1));
    // A sub-node stays in the kind list of its type; another kind would
    // leave it in the wrong list, where it could never be found or removed.
    if (Node->Parent && kindOf(Type) != kindOf(Node->Type))
        return fail(-1);
    Node->Type = Type;
    return ok();
}

AWN_XML_NODE *NodeGetParent(const AWN_XML_NODE *Node)
{
    AWN_ASSERT_RET(Node, "Node", nullptr);
    return Node->Parent;
}

int NodeGetLastError(void) { return g_LastError; }

// ---- Attributes ----

AWN_XML_ATTR *NodeAddAttr(AWN_XML_NODE *Node, const char *Name, const char *Value)
{
    AWN_ASSERT_RET(Node, "Node", (fail(-33), nullptr));
    // A null name or value makes CreateAttr return null and so ends in -33 too. Names are not
    // compared with those already there: a second attribute of the same name is appended, and a
    // search by name keeps finding the first.
    AWN_XML_ATTR *attr = ensureList(Node, &Node->Attributes, kAttrRoom) ? CreateAttr(Name, Value) : nullptr;
    if (attr && !ArrayAdd(&Node->Attributes, attr)) {
        AttrDelete(attr);
        attr = nullptr;
    }
    if (!attr)
        fail(-33);
    else
        ok();
    return attr;
}

int NodeGetAttrCount(const AWN_XML_NODE *Node)
{
    AWN_ASSERT_RET(Node, "Node", 0);
    return count(Node->Attributes);
}

AWN_XML_ATTR *NodeGetAttrByIndex(const AWN_XML_NODE *Node, int Index)
{
    AWN_ASSERT_RET(Node, "Node", (fail(-1), nullptr));
    AWN_ASSERT_RET(Index >= 0 && Index < NodeGetAttrCount(Node), "Index >= 0 && Index < NodeGetAttrCount(Node)",
                   (fail(-1), nullptr));
    ok();
    return at<AWN_XML_ATTR>(Node->Attributes, Index);
}

namespace {

// The first attribute whose name (byValue false) or value equals `text`.
AWN_XML_ATTR *findAttr(const AWN_XML_NODE *node, const char *text, bool byValue)
{
    // Set up front, so "not found" comes back as null with error 0 and differs from a bad
    // argument, which gives -1.
    ok();
    for (int i = 0; i < count(node->Attributes); ++i) {
        AWN_XML_ATTR *attr = at<AWN_XML_ATTR>(node->Attributes, i);
        if (std::strcmp(byValue ? attr->Value : attr->Name, text) == 0)
            return attr;
    }
    return nullptr;
}

int deleteAttr(AWN_XML_NODE *node, AWN_XML_ATTR *attr)
{
    if (!attr)
        return g_LastError;
    int index = ArrayFind(node->Attributes, attr);
    AWN_ASSERT_RET(index != -1, "index != -1", fail(-1));
    ArrayDelByIndex(node->Attributes, index, 0);
    AttrDelete(attr);
    return ok();
}

} // namespace

AWN_XML_ATTR *NodeGetAttrByName(const AWN_XML_NODE *Node, const char *Name)
{
    AWN_ASSERT_RET(Node, "Node", (fail(-1), nullptr));
    AWN_ASSERT_RET(Name, "Name", (fail(-1), nullptr));
    return findAttr(Node, Name, false);
}

AWN_XML_ATTR *NodeGetAttrByValue(const AWN_XML_NODE *Node, const char *Value)
{
    AWN_ASSERT_RET(Node, "Node", (fail(-1), nullptr));
    AWN_ASSERT_RET(Value, "Value", (fail(-1), nullptr));
    return findAttr(Node, Value, true);
}

int NodeDelAttrByIndex(AWN_XML_NODE *Node, int Index)
{
    AWN_XML_ATTR *attr = NodeGetAttrByIndex(Node, Index);
    return attr ? deleteAttr(Node, attr) : g_LastError;
}

// A name that is not there gives 0, since the search itself succeeded; NodeDelChildByName returns
// -1 in the same case.
int NodeDelAttrByName(AWN_XML_NODE *Node, const char *Name)
{
    AWN_XML_ATTR *attr = NodeGetAttrByName(Node, Name);
    return attr ? deleteAttr(Node, attr) : g_LastError;
}

int NodeDelAttrByValue(AWN_XML_NODE *Node, const char *Value)
{
    AWN_XML_ATTR *attr = NodeGetAttrByValue(Node, Value);
    return attr ? deleteAttr(Node, attr) : g_LastError;
}

// ---- Child elements ----

namespace {

// Checks that `child` may become a sub-element of `node`: an element that is
// free-standing (a second parent would free it twice) and not `node` or an
// ancestor of it (the tree would contain itself).
bool mayAdopt(const AWN_XML_NODE *node, const AWN_XML_NODE *child)
{
    return child->Parent == nullptr && !isSelfOrAncestor(child, node);
}

} // namespace

// On success the tree owns `Child`; on failure it stays with the caller, which is why
// NodeAddChildElement deletes it then.
int NodeAddChild(AWN_XML_NODE *Node, AWN_XML_NODE *Child)
{
    AWN_ASSERT_RET(Node, "Node", fail(-1));
    AWN_ASSERT_RET(Child, "Child", fail(-1));
    AWN_ASSERT_RET(NodeGetType(Child) >= T_ELEMENT, "NodeGetType(Child) >= T_ELEMENT", fail(-1));
    if (!mayAdopt(Node, Child))
        return fail(-1);
    if (!attach(Node, Child, -1))
        return fail(-33);
    // An appended element cannot bring two texts together, but this also joins texts left side by
    // side earlier, for example by NodeDelChildByIndex.
    joinTexts(Node);
    return ok();
}

AWN_XML_NODE *NodeAddChildElement(AWN_XML_NODE *Node, const char *Name)
{
    AWN_ASSERT_RET(Node, "Node", (fail(-1), nullptr));
    AWN_ASSERT_RET(Name, "Name", (fail(-1), nullptr));
    AWN_XML_NODE *child = NodeCreate(Name, T_ELEMENT);
    if (child && NodeAddChild(Node, child) != 0) {
        // Saved because NodeDelete resets the last error to 0.
        int error = g_LastError;
        NodeDelete(child);
        fail(error);
        return nullptr;
    }
    return child;
}

// `Index` counts all sub-nodes, texts and comments included. It must name an existing sub-node to
// insert before, so the end is reached with NodeAddChild; in an empty node it is ignored.
int NodeInsertChild(AWN_XML_NODE *Node, AWN_XML_NODE *Child, int Index)
{
    AWN_ASSERT_RET(Node, "Node", fail(-1));
    AWN_ASSERT_RET(Child, "Child", fail(-1));
    if (NodeGetNodeCount(Node) == 0)
        return NodeAddChild(Node, Child);
    AWN_ASSERT_RET(Index >= 0 && Index < NodeGetNodeCount(Node), "Index >= 0 && Index < NodeGetNodeCount(Node)",
                   fail(-1));
    // Only elements belong in the element list.
    AWN_ASSERT_RET(NodeGetType(Child) >= T_ELEMENT, "NodeGetType(Child) >= T_ELEMENT", fail(-1));
    if (!mayAdopt(Node, Child))
        return fail(-1);
    return attach(Node, Child, Index) ? ok() : fail(-33);
}

AWN_XML_NODE *NodeInsertChildElement(AWN_XML_NODE *Node, const char *Name, int Index)
{
    AWN_ASSERT_RET(Node, "Node", (fail(-1), nullptr));
    AWN_ASSERT_RET(Name, "Name", (fail(-1), nullptr));
    AWN_XML_NODE *child = NodeCreate(Name, T_ELEMENT);
    if (child && NodeInsertChild(Node, child, Index) != 0) {
        int error = g_LastError;
        NodeDelete(child);
        fail(error);
        return nullptr;
    }
    return child;
}

int NodeGetChildCount(const AWN_XML_NODE *Node)
{
    AWN_ASSERT_RET(Node, "Node", 0);
    return count(Node->ChildNodes);
}

AWN_XML_NODE *NodeGetChildByIndex(const AWN_XML_NODE *Node, int Index)
{
    AWN_ASSERT_RET(Node, "Node", (fail(-1), nullptr));
    AWN_ASSERT_RET(isElement(Node), "Node->Type >= T_ELEMENT", (fail(-1), nullptr));
    AWN_ASSERT_RET(Index >= 0 && Index < NodeGetChildCount(Node), "Index >= 0 && Index < NodeGetChildCount(Node)",
                   (fail(-1), nullptr));
    ok();
    return nodeAt(Node->ChildNodes, Index);
}

namespace {

// The `pos`-th node of `list` named `name`; null (no error) when fewer.
AWN_XML_NODE *findNamed(const ARRAY *list, const char *name, int pos)
{
    ok();
    for (int i = 0; i < count(list); ++i) {
        AWN_XML_NODE *node = nodeAt(list, i);
        // pos is counted down only on a name match, as && stops before it otherwise. With `name`
        // "b" and pos 1 in b, a, b, the first b lowers pos to 0 and the second is returned.
        if (std::strcmp(node->Name, name) == 0 && pos-- == 0)
            return node;
    }
    return nullptr;
}

} // namespace

AWN_XML_NODE *NodeGetChildByName(const AWN_XML_NODE *Node, const char *Name, int Pos)
{
    AWN_ASSERT_RET(Node, "Node", (fail(-1), nullptr));
    AWN_ASSERT_RET(isElement(Node), "Node->Type >= T_ELEMENT", (fail(-1), nullptr));
    AWN_ASSERT_RET(Name, "Name", (fail(-1), nullptr));
    AWN_ASSERT_RET(Pos >= 0, "Pos >= 0", (fail(-1), nullptr));
    return findNamed(Node->ChildNodes, Name, Pos);
}

// Texts on both sides of the removed element stay two nodes, so data indexes do not shift;
// NodeDelNodeByIndex joins them.
int NodeDelChildByIndex(AWN_XML_NODE *Node, int Index)
{
    AWN_XML_NODE *child = NodeGetChildByIndex(Node, Index);
    if (!child)
        return g_LastError;
    removeSub(Node, child);
    return ok();
}

int NodeDelChildByName(AWN_XML_NODE *Node, const char *Name, int Pos)
{
    AWN_XML_NODE *child = NodeGetChildByName(Node, Name, Pos);
    if (!child)
        return fail(-1);
    removeSub(Node, child);
    return ok();
}

namespace {

// The element `step` places after (1) or before (-1) `node` among its
// parent's child elements.
AWN_XML_NODE *sibling(const AWN_XML_NODE *node, int step)
{
    AWN_ASSERT_RET(node, "Node", nullptr);
    AWN_ASSERT_RET(node->Parent, "Node->Parent", nullptr);
    // Works on ChildNodes, so texts and comments in between are skipped, and a text or comment
    // node itself gets null. With children x, y, z, step 1 from y gives z and from z gives null.
    // The last error is not set.
    const ARRAY *children = node->Parent->ChildNodes;
    int i = children ? ArrayFind(children, node) : -1;
    if (i < 0 || i + step < 0 || i + step >= children->Count)
        return nullptr;
    return nodeAt(children, i + step);
}

} // namespace

AWN_XML_NODE *NodeGetNextSibling(const AWN_XML_NODE *Node) { return sibling(Node, 1); }
AWN_XML_NODE *NodeGetPreviousSibling(const AWN_XML_NODE *Node) { return sibling(Node, -1); }

// ---- Text ----

int NodeAddData(AWN_XML_NODE *Node, const char *Data)
{
    AWN_ASSERT_RET(Node, "Node", fail(-1));
    AWN_ASSERT_RET(Data, "Data", fail(-1));
    AWN_ASSERT_RET(isTextKind(Node), "Node->Type == T_CONTENT || Node->Type >= T_ELEMENT", fail(-1));
    // A text node has its text replaced, whereas an element gets the data appended: adding "ab"
    // and then "cd" to an empty element leaves one text "abcd" at data index 0.
    if (Node->Type == T_CONTENT)
        return setText(Node, Data);
    if (addTextNode(Node, T_CONTENT, Data, -1) != 0)
        return g_LastError;
    joinTexts(Node);
    return ok();
}

// `Index` is a position among all sub-nodes, unlike the data index of NodeGetDataByIndex. With
// text "ab" followed by an element, inserting "cd" at 1 yields "abcd" and at 0 "cdab", as the new
// node is joined with its neighbour.
int NodeInsertData(AWN_XML_NODE *Node, const char *Data, int Index)
{
    AWN_ASSERT_RET(Node, "Node", fail(-1));
    AWN_ASSERT_RET(Data, "Data", fail(-1));
    if (NodeGetNodeCount(Node) == 0)
        return NodeAddData(Node, Data);
    AWN_ASSERT_RET(Index >= 0 && Index < NodeGetNodeCount(Node), "Index >= 0 && Index < NodeGetNodeCount(Node)",
                   fail(-1));
    AWN_ASSERT_RET(isElement(Node), "Node->Type >= T_ELEMENT", fail(-1));
    if (addTextNode(Node, T_CONTENT, Data, Index) != 0)
        return g_LastError;
    joinTexts(Node);
    return ok();
}

int NodeGetDataCount(const AWN_XML_NODE *Node)
{
    AWN_ASSERT_RET(Node, "Node", 0);
    return isElement(Node) ? count(Node->DataNodes) : 0;
}

// The pointer leads into the tree and holds only until that text is replaced, joined or deleted.
const char *NodeGetDataByIndex(const AWN_XML_NODE *Node, int Index)
{
    AWN_XML_NODE *text = textNodeAt(Node, Index);
    if (!text)
        return nullptr;
    ok();
    return text->Text;
}

int NodeSetDataByIndex(AWN_XML_NODE *Node, const char *Data, int Index)
{
    AWN_ASSERT_RET(Data, "Data", fail(-1));
    AWN_XML_NODE *text = textNodeAt(Node, Index);
    if (!text)
        return g_LastError;
    return setText(text, Data);
}

int NodeDelDataByIndex(AWN_XML_NODE *Node, int Index)
{
    AWN_ASSERT_RET(Node, "Node", fail(-1));
    AWN_ASSERT_RET(isElement(Node), "Node->Type >= T_ELEMENT", fail(-1));
    AWN_ASSERT_RET(Index >= 0 && Index < NodeGetDataCount(Node), "Index >= 0 && Index < NodeGetDataCount(Node)",
                   fail(-1));
    removeSub(Node, nodeAt(Node->DataNodes, Index));
    return ok();
}

// Returns 1 only when the text was changed; nothing to trim, a bad index and lack of memory all
// give 0. A T_CONTENT node passed directly has a data count of 0 and is left alone.
int NodeTrimData(AWN_XML_NODE *Node, int Index)
{
    if (NodeGetDataCount(Node) == 0)
        return 0;
    const char *text = NodeGetDataByIndex(Node, Index);
    if (!text)
        return 0;
    size_t length;
    const char *start = AwnxTrimmed(text, &length);
    if (start == text && start[length] == '\0')
        return 0;
    // A terminated copy is needed because `start` points into the node's text, where blanks may
    // follow, and the call below replaces that very text.
    char *trimmed = strndup(start, length);
    if (!trimmed) {
        fail(-33);
        return 0;
    }
    int result = NodeSetDataByIndex(Node, trimmed, Index);
    std::free(trimmed);
    return result == 0 ? 1 : 0;
}

// ---- Comments ----

int NodeAddComment(AWN_XML_NODE *Node, const char *Comment)
{
    AWN_ASSERT_RET(Node, "Node", fail(-1));
    AWN_ASSERT_RET(Comment, "Comment", fail(-1));
    AWN_ASSERT_RET(isCommentKind(Node),
                   "Node->Type == T_COMMENT || Node->Type >= T_ELEMENT || Node->Type == T_PROCINST", fail(-1));
    char buffer[128];
    // The result may point into `buffer` or be `Comment` itself; setText and addTextNode store a
    // copy, so neither has to outlive the call.
    if (Node->Type == T_COMMENT)
        return setText(Node, AwnxCommentText(Comment, buffer));
    return addTextNode(Node, T_COMMENT, AwnxCommentText(Comment, buffer), -1);
}

int NodeInsertComment(AWN_XML_NODE *Node, const char *Comment, int Index)
{
    AWN_ASSERT_RET(Node, "Node", fail(-1));
    AWN_ASSERT_RET(Comment, "Comment", fail(-1));
    if (NodeGetNodeCount(Node) == 0)
        return NodeAddComment(Node, Comment);
    AWN_ASSERT_RET(Index >= 0 && Index < NodeGetNodeCount(Node), "Index >= 0 && Index < NodeGetNodeCount(Node)",
                   fail(-1));
    AWN_ASSERT_RET(isCommentKind(Node) && Node->Type != T_COMMENT, "Node->Type >= T_ELEMENT || Node->Type == T_PROCINST",
                   fail(-1));
    char buffer[128];
    return addTextNode(Node, T_COMMENT, AwnxCommentText(Comment, buffer), Index);
}

int NodeGetCommentCount(const AWN_XML_NODE *Node)
{
    AWN_ASSERT_RET(Node, "Node", 0);
    return isElement(Node) || Node->Type == T_PROCINST ? count(Node->CommentNodes) : 0;
}

const char *NodeGetCommentByIndex(const AWN_XML_NODE *Node, int Index)
{
    AWN_XML_NODE *comment = commentNodeAt(Node, Index);
    if (!comment)
        return nullptr;
    ok();
    return comment->Text;
}

int NodeSetCommentByIndex(AWN_XML_NODE *Node, const char *Comment, int Index)
{
    AWN_ASSERT_RET(Comment, "Comment", fail(-1));
    AWN_XML_NODE *comment = commentNodeAt(Node, Index);
    if (!comment)
        return g_LastError;
    char buffer[128];
    return setText(comment, AwnxCommentText(Comment, buffer));
}

int NodeDelCommentByIndex(AWN_XML_NODE *Node, int Index)
{
    AWN_ASSERT_RET(Node, "Node", fail(-1));
    AWN_ASSERT_RET(isElement(Node), "Node->Type >= T_ELEMENT", fail(-1));
    AWN_ASSERT_RET(Index >= 0 && Index < NodeGetCommentCount(Node), "Index >= 0 && Index < NodeGetCommentCount(Node)",
                   fail(-1));
    removeSub(Node, nodeAt(Node->CommentNodes, Index));
    return ok();
}

// ---- All sub-nodes ----

int NodeGetNodeCount(const AWN_XML_NODE *Node)
{
    AWN_ASSERT_RET(Node, "Node", 0);
    return count(Node->Nodes);
}

AWN_XML_NODE *NodeGetNodeByIndex(const AWN_XML_NODE *Node, int Index)
{
    AWN_ASSERT_RET(Node, "Node", (fail(-1), nullptr));
    AWN_ASSERT_RET(Index >= 0 && Index < NodeGetNodeCount(Node), "Index >= 0 && Index < NodeGetNodeCount(Node)",
                   (fail(-1), nullptr));
    ok();
    return nodeAt(Node->Nodes, Index);
}

AWN_XML_NODE *NodeGetNodeByName(const AWN_XML_NODE *Node, const char *Name, int Pos)
{
    AWN_ASSERT_RET(Node, "Node", (fail(-1), nullptr));
    AWN_ASSERT_RET(Name, "Name", (fail(-1), nullptr));
    AWN_ASSERT_RET(Pos >= 0, "Pos >= 0", (fail(-1), nullptr));
    return findNamed(Node->Nodes, Name, Pos);
}

// When the removed node stood between two texts these merge as well: text, element, text shrinks
// from 3 sub-nodes to 1. A loop that deletes by index has to read NodeGetNodeCount again each
// time.
int NodeDelNodeByIndex(AWN_XML_NODE *Node, int Index)
{
    AWN_XML_NODE *sub = NodeGetNodeByIndex(Node, Index);
    if (!sub)
        return g_LastError;
    removeSub(Node, sub);
    joinTexts(Node);
    return ok();
}

int NodeDelNodeByName(AWN_XML_NODE *Node, const char *Name)
{
    AWN_XML_NODE *sub = NodeGetNodeByName(Node, Name, 0);
    if (!sub)
        return fail(-1);
    return NodeDelNodeByIndex(Node, ArrayFind(Node->Nodes, sub));
}

// The position is kept in the node itself, so two walks over the same node disturb each other,
// while walks over a parent and its child do not.
AWN_XML_NODE *NodeGetFirstNode(AWN_XML_NODE *Node)
{
    AWN_ASSERT_RET(Node, "Node", nullptr);
    if (count(Node->Nodes) == 0)
        return nullptr;
    Node->Cursor = 0;
    return nodeAt(Node->Nodes, 0);
}

AWN_XML_NODE *NodeGetNextNode(AWN_XML_NODE *Node)
{
    AWN_ASSERT_RET(Node, "Node", nullptr);
    // Stops at the count, so calls after the last sub-node keep returning null. A new node has
    // Cursor 0; without NodeGetFirstNode the first result is therefore the second sub-node.
    if (Node->Cursor < count(Node->Nodes))
        ++Node->Cursor;
    return Node->Cursor < count(Node->Nodes) ? nodeAt(Node->Nodes, Node->Cursor) : nullptr;
}

// Walks down one segment per level: "a.b(1)" takes the first sub-node a and in it the second b, as
// the number counts from 0. The path starts below `Node`, whose own name is not part of it. A
// segment without a match gives null with error 0.
AWN_XML_NODE *NodeFindNodeByName(const AWN_XML_NODE *Node, const char *Name)
{
    AWN_ASSERT_RET(Node, "Node", (fail(-1), nullptr));
    AWN_ASSERT_RET(Name, "Name", (fail(-1), nullptr));
    char *start = strdup(Name);
    AWN_ASSERT_RET(start, "start", (fail(-33), nullptr));
    const AWN_XML_NODE *node = Node;
    char *segment = start;
    while (node) {
        char *dot = std::strchr(segment, '.');
        if (dot)
            *dot = '\0';
        int pos = 0;
        if (char *open = std::strchr(segment, '(')) {
            *open = '\0';
            // Digits are taken while pos is at most 214748363, so the largest result is 2147483639
            // and still fits. Without a digit pos is 0, and characters behind the digits are
            // ignored.
            for (const char *d = open + 1; *d >= '0' && *d <= '9' && pos <= (INT32_MAX - 9) / 10; ++d)
                pos = pos * 10 + (*d - '0');
        }
        node = NodeGetNodeByName(node, segment, pos);
        if (!dot)
            break;
        segment = dot + 1;
    }
    std::free(start);
    return const_cast<AWN_XML_NODE *>(node);
}

// ---- Binary data ----

int NodeAddBinaryData(AWN_XML_NODE *Node, const unsigned char *Data, int Length)
{
    AWN_ASSERT_RET(Node, "Node", fail(-1));
    AWN_ASSERT_RET(Data || Length == 0, "Data", fail(-1));
    AWN_ASSERT_RET(Length >= 0, "Length >= 0", fail(-1));
    // 64-bit arithmetic, because 4/3 of a large int no longer fits an int. For 100 bytes `groups`
    // is 33 * 4 = 132 and the room 132 + 2 + 10 = 144, enough for the 136 characters of the
    // encoding; the 10 also covers the last, incomplete group.
    int64_t groups = static_cast<int64_t>(Length / 3) * 4;
    int64_t outSize = groups + groups / 64 + 10;
    if (outSize >= INT32_MAX)
        return fail(-33);
    char *text = static_cast<char *>(std::malloc(static_cast<size_t>(outSize) + 1));
    if (!text)
        return fail(-33);
    int written = Length > 0 ? Base64Encode(Data, text, Length, static_cast<int>(outSize)) : 0;
    int result;
    // Empty data gives `written` 0 and so ends in -30. A result that fills the whole room is
    // refused too.
    if (written > 0 && written < outSize) {
        text[written] = '\0';
        result = NodeAddData(Node, text);
    } else {
        result = fail(-30);
    }
    std::free(text);
    return result;
}

// The result is a heap block for the caller to free with std::free. No terminator is added, so
// `Length` is the only measure of its size; it is 0 after a failure.
unsigned char *NodeGetBinaryData(AWN_XML_NODE *Node, int Index, int *Length)
{
    if (Length)
        *Length = 0;
    const char *text = NodeGetDataByIndex(Node, Index);
    if (!text)
        return nullptr;
    // Every 4 characters yield at most 3 bytes: 136 characters give 102, plus 10 spare. The spare
    // bytes keep a complete result below outSize, since one that reaches it is taken as an error.
    size_t outSize = std::strlen(text) / 4 * 3 + 10;
    if (outSize >= INT32_MAX) {
        fail(-33);
        return nullptr;
    }
    unsigned char *bytes = static_cast<unsigned char *>(std::malloc(outSize + 1));
    if (!bytes) {
        fail(-33);
        return nullptr;
    }
    int decoded = Base64Decode(text, bytes, static_cast<int>(outSize));
    if (decoded <= 0 || static_cast<size_t>(decoded) >= outSize) {
        std::free(bytes);
        fail(-30);
        return nullptr;
    }
    if (Length)
        *Length = decoded;
    ok();
    return bytes;
}

// ---- Writer ----

namespace {

// Where the writer's bytes go. Counting, writing to a stream and appending to
// a text share every formatting decision, so their results always agree.
struct Sink
{
    enum Kind { Count, Stream, Text } kind;
    size_t length = 0; // bytes produced so far
    FILE *fp = nullptr;
    char *text = nullptr; // next byte of a Text sink
};

// The length grows for every kind, which makes Count a dry run for the other two. The result of
// fwrite is not looked at here; NodeFWrite asks ferror at the end. A Text sink knows no limit, so
// its buffer must already have the room.
void put(Sink &sink, const char *bytes, size_t n)
{
    sink.length += n;
    if (sink.kind == Sink::Stream) {
        std::fwrite(bytes, 1, n, sink.fp);
    } else if (sink.kind == Sink::Text) {
        std::memcpy(sink.text, bytes, n);
        sink.text += n;
    }
}

void put(Sink &sink, const char *text) { put(sink, text, std::strlen(text)); }

void lineFeed(Sink &sink)
{
    if (g_Indent >= 0)
        put(sink, "\n", 1);
}

void indentation(Sink &sink)
{
    static const char spaces[] = "                                                                ";
    // Indent 2 at depth 3 gives 6 spaces; a negative indent gives none. Wide indentation is
    // written in pieces no longer than `spaces`.
    long n = static_cast<long>(g_Indent) * g_Depth;
    for (; n > 0; n -= sizeof spaces - 1)
        put(sink, spaces, n < long(sizeof spaces - 1) ? size_t(n) : sizeof spaces - 1);
}

// Writes `text` with each byte of `special` replaced by its entity reference.
void putEscaped(Sink &sink, const char *text, const char *special)
{
    for (;;) {
        // strcspn also stops at the terminator, so the switch sees either that or one of the
        // special bytes. A text with one special byte in the middle goes out as three pieces:
        // front, entity, rest.
        size_t run = std::strcspn(text, special);
        put(sink, text, run);
        text += run;
        const char *entity;
        switch (*text) {
        case '\0': return;
        case '"': entity = "&quot;"; break;
        case '&': entity = "&amp;"; break;
        case '\'': entity = "&apos;"; break;
        case '<': entity = "&lt;"; break;
        // Taken for any byte not named above, so `special` may hold only these five characters.
        default: entity = "&gt;"; break;
        }
        put(sink, entity);
        ++text;
    }
}

bool isBlock(const AWN_XML_NODE *node) { return isElement(node) || node->Type == T_COMMENT || node->Type == T_PROCINST; }

void writeNode(Sink &sink, const AWN_XML_NODE *node);

void writeSubNodes(Sink &sink, const AWN_XML_NODE *node)
{
    for (int i = 0; i < count(node->Nodes); ++i) {
        const AWN_XML_NODE *sub = nodeAt(node->Nodes, i);
        if (isBlock(sub))
            indentation(sink);
        writeNode(sink, sub);
    }
}

void writeElement(Sink &sink, const AWN_XML_NODE *node)
{
    put(sink, "<", 1);
    put(sink, node->Name);
    // Raised before the sub-nodes and lowered before the end tag, so that the end tag lines up
    // with the start tag.
    ++g_Depth;
    for (int i = 0; i < count(node->Attributes); ++i) {
        const AWN_XML_ATTR *attr = at<AWN_XML_ATTR>(node->Attributes, i);
        put(sink, " ", 1);
        put(sink, attr->Name);
        put(sink, "=\"", 2);
        // The results file must stay well-formed for the network manager.
        putEscaped(sink, attr->Value, "&<\"");
        put(sink, "\"", 1);
    }
    put(sink, ">", 1);
    int subNodes = count(node->Nodes);
    if (subNodes > 0 && isBlock(nodeAt(node->Nodes, 0)))
        lineFeed(sink);
    writeSubNodes(sink, node);
    --g_Depth;
    // An element with a single text stays on one line, so its end tag gets no indentation. With a
    // text and then an element inside a root at indent 2, the text follows the start tag, the
    // inner element comes on the next line after 2 spaces, and the end tag starts the third line.
    if (subNodes >= 2 || count(node->ChildNodes) > 0 || count(node->CommentNodes) > 0)
        indentation(sink);
    put(sink, "</", 2);
    put(sink, node->Name);
    put(sink, ">", 1);
    lineFeed(sink);
}

void writeNode(Sink &sink, const AWN_XML_NODE *node)
{
    if (isElement(node)) {
        writeElement(sink, node);
    } else if (node->Type == T_PROCINST) {
        // Only the sub-nodes are written, no name or tag for the node itself; g_Depth does not
        // change, so they keep the surrounding level.
        writeSubNodes(sink, node);
        lineFeed(sink);
    } else if (node->Type == T_COMMENT) {
        // Goes out unescaped, as the stored text already includes its markup; AwnxCommentText adds
        // it where it was missing.
        put(sink, node->Text ? node->Text : "");
        lineFeed(sink);
    } else if (node->Type == T_CONTENT) {
        putEscaped(sink, node->Text ? node->Text : "", "\"&'<>");
        if (node->Parent && count(node->Parent->Nodes) > 1)
            lineFeed(sink);
    }
}

} // namespace

int NodeFWrite(const AWN_XML_NODE *Node, FILE *fp)
{
    AWN_ASSERT_RET(Node, "Node", fail(-1));
    AWN_ASSERT_RET(fp, "fp", fail(-1));
    Sink sink{Sink::Stream};
    sink.fp = fp;
    writeNode(sink, Node);
    // Buffered bytes that cannot be written show up only at the flush.
    if (std::fflush(fp) != 0 || std::ferror(fp))
        return fail(-21);
    return ok();
}

namespace {

// Writes `node` to `fp` and closes it: the first error of both.
int writeAndClose(const AWN_XML_NODE *node, FILE *fp)
{
    // Closed even after a failed write, so the stream does not leak; a close error counts only
    // when the write succeeded.
    int result = NodeFWrite(node, fp);
    if (std::fclose(fp) != 0 && result == 0)
        result = -21;
    return result == 0 ? ok() : fail(result);
}

} // namespace

int NodeSave(const AWN_XML_NODE *Node, const char *Filename)
{
    AWN_ASSERT_RET(Node != nullptr, "Node != __null", fail(-1));
    AWN_ASSERT_RET(Filename != nullptr, "Filename != __null", fail(-1));
    FILE *fp = std::fopen(Filename, "w");
    if (!fp)
        return fail(-21);
    return writeAndClose(Node, fp);
}

int NodeWrite(const AWN_XML_NODE *Node, int fd)
{
    AWN_ASSERT_RET(Node, "Node", fail(-1));
    // From here on `fp` owns the descriptor, and closing it closes `fd`; when fdopen fails, `fd`
    // stays open.
    FILE *fp = fdopen(fd, "w");
    if (!fp)
        return fail(-21);
    return writeAndClose(Node, fp);
}

// Runs the real writer without output. The count excludes a terminator and depends on the current
// indent, so NodeSetIndent must not be called between sizing a buffer and NodeToString.
int NodeLength(const AWN_XML_NODE *Node)
{
    AWN_ASSERT_RET(Node, "Node", 0);
    Sink sink{Sink::Count};
    writeNode(sink, Node);
    ok();
    return static_cast<int>(sink.length);
}

int NodeToString(const AWN_XML_NODE *Node, char *Buffer)
{
    AWN_ASSERT_RET(Node, "Node", 0);
    AWN_ASSERT_RET(Buffer, "Buffer", 0);
    // Appends: `Buffer` must hold a terminated string and have room for NodeLength + 1 bytes from
    // its terminator on. The result covers both parts, so 2 characters already there and 8 new
    // ones return 10.
    size_t start = std::strlen(Buffer);
    Sink sink{Sink::Text};
    sink.text = Buffer + start;
    writeNode(sink, Node);
    *sink.text = '\0';
    ok();
    return static_cast<int>(start + sink.length);
}

void NodeSetIndent(int Indent) { g_Indent = Indent; }

// ---- Building a parsed tree ----

AWN_XML_NODE *AwnxNewNode(AwnxArena *arena, AWN_XML_TYPE type, const char *name, size_t nameLength,
                          const char *text, size_t textLength)
{
    // Node, name and text share one allocation: name "ab" and text "xyz" take 3 + 4 bytes behind
    // the struct. An empty text still takes 1 byte and gives a non-null Text, while a null text
    // leaves Text null.
    size_t textSize = text ? textLength + 1 : 0;
    AWN_XML_NODE *node = static_cast<AWN_XML_NODE *>(AwnxNewRecord(arena, sizeof(AWN_XML_NODE) + nameLength + 1 + textSize));
    if (!node)
        return nullptr;
    std::memset(node, 0, sizeof(AWN_XML_NODE));
    node->Type = type;
    node->Name = reinterpret_cast<char *>(node + 1);
    std::memcpy(node->Name, name, nameLength);
    node->Name[nameLength] = '\0';
    if (text) {
        node->Text = node->Name + nameLength + 1;
        std::memcpy(node->Text, text, textLength);
        node->Text[textLength] = '\0';
    }
    return node;
}

const char *AwnxTrimmed(const char *text, size_t *length)
{
    // For "ab" with 2 blanks in front and 1 behind, the result points at the a and `*length` is 2.
    // The text itself is not changed, so the blank still follows; go by the length.
    while (isSpace(*text))
        ++text;
    size_t n = std::strlen(text);
    while (n > 0 && isSpace(text[n - 1]))
        --n;
    *length = n;
    return text;
}

const char *AwnxCommentText(const char *comment, char (&buffer)[128])
{
    // Markup ("<!...", "<?...") stays as given; any other text becomes a
    // comment with its first characters.
    if (comment[0] == '<' && (comment[1] == '!' || comment[1] == '?'))
        return comment;
    // At most 100 bytes of text, 5 for the opening, 4 for the closing and the terminator make 110,
    // which fits the 128 of `buffer`.
    std::snprintf(buffer, sizeof buffer, "<!-- %.*s -->", kCommentKeep, comment);
    return buffer;
}

namespace {

// A list in `arena` with room for exactly `count` elements, empty; null
// without memory.
ARRAY *arenaList(AwnxArena *arena, int count)
{
    // The size is the offset of Elements plus one pointer for each element. With this exact
    // capacity a later addition finds the list full, and ensureList moves it to the heap.
    ARRAY *list = static_cast<ARRAY *>(arena->allocate(offsetof(ARRAY, Elements) + static_cast<size_t>(count) * sizeof(void *)));
    if (list) {
        list->Capacity = count;
        list->Count = 0;
    }
    return list;
}

// Puts the list `list` of `node`, which lives in an arena, into its slot.
void setArenaList(AWN_XML_NODE *node, ARRAY **slot, ARRAY *list)
{
    *slot = list;
    AwnxFlags(node) |= arenaBit(node, slot);
}

} // namespace

// `node` must not have sub-node lists yet, because the slots are overwritten. Nothing is written
// into `node` or `subs` before all lists are there, so a failure leaves both untouched; lists
// already made stay in the arena.
bool AwnxAdoptAll(AwnxArena *arena, AWN_XML_NODE *node, AWN_XML_NODE *const *subs, int count)
{
    if (count == 0)
        return true;
    int kinds[3] = {0, 0, 0};
    // Counting first gives each list its exact size: text, element, comment, text counts 2, 1 and
    // 1.
    for (int i = 0; i < count; ++i)
        ++kinds[kindOf(subs[i]->Type)];
    ARRAY *all = arenaList(arena, count);
    ARRAY *lists[3] = {nullptr, nullptr, nullptr}; // in the order of kindOf
    for (int k = 0; k < 3; ++k)
        if (kinds[k] > 0 && !(lists[k] = arenaList(arena, kinds[k])))
            return false;
    if (!all)
        return false;
    for (int i = 0; i < count; ++i) {
        ARRAY *kind = lists[kindOf(subs[i]->Type)];
        kind->Elements[kind->Count++] = subs[i];
        all->Elements[all->Count++] = subs[i];
        subs[i]->Parent = node;
    }
    setArenaList(node, &node->Nodes, all);
    ARRAY **slots[3] = {&node->DataNodes, &node->CommentNodes, &node->ChildNodes};
    for (int k = 0; k < 3; ++k)
        if (lists[k])
            setArenaList(node, slots[k], lists[k]);
    return true;
}

bool AwnxSetAttributes(AwnxArena *arena, AWN_XML_NODE *node, AWN_XML_ATTR *const *attrs, int count)
{
    if (count == 0)
        return true;
    ARRAY *list = arenaList(arena, count);
    if (!list)
        return false;
    // Only the pointers are copied, so the attributes must live as long as the node uses them.
    std::memcpy(list->Elements, attrs, static_cast<size_t>(count) * sizeof(void *));
    list->Count = count;
    setArenaList(node, &node->Attributes, list);
    return true;
}

// Returns 1 when the lists of the whole subtree agree and 0 at the first mismatch or for a null
// node. Each sub-node is searched for in the lists, so the time can grow with the square of their
// length.
int NodeCheckLists(const AWN_XML_NODE *Node)
{
    if (!Node)
        return 0;
    const ARRAY *kinds[3] = {Node->DataNodes, Node->CommentNodes, Node->ChildNodes};
    int next[3] = {0, 0, 0}; // position reached in each kind list
    for (int i = 0; i < count(Node->Nodes); ++i) {
        const AWN_XML_NODE *sub = nodeAt(Node->Nodes, i);
        // A sub-node entered twice would be found at one position for both entries, so one of them
        // differs from i.
        if (sub->Parent != Node || ArrayFind(Node->Nodes, sub) != i)
            return 0;
        int kind = kindOf(sub->Type);
        for (int k = 0; k < 3; ++k) {
            int found = kinds[k] ? ArrayFind(kinds[k], sub) : -1;
            if ((k == kind) != (found >= 0))
                return 0;
        }
        // Sub-nodes of one kind meet their kind list in its own order.
        if (next[kind] >= count(kinds[kind]) || nodeAt(kinds[kind], next[kind]) != sub)
            return 0;
        ++next[kind];
        if (!NodeCheckLists(sub))
            return 0;
    }
    // Entries left over in a kind list belong to nodes that Nodes does not hold.
    for (int k = 0; k < 3; ++k)
        if (next[k] != count(kinds[k]))
            return 0;
    return 1;
}
