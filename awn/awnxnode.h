#pragma once
// The XML document model of the workshop-network library: a tree of plain
// node records with their attributes, built by hand or by the parser
// (awnxpars.h) and written by the writer below.
//
// Results are ints (0 on success, a negated library error number on failure)
// or pointers (null on failure); nearly every operation also sets the module's
// last error (NodeGetLastError): -1 parameter not valid, -21 can't write data
// to file, -30 unknown error, -33 no more memory available. A lookup that
// finds nothing is no error: null with last error 0. Preconditions are
// assertions; with NDEBUG the documented error result is returned instead.
//
// Every text handed in is copied. Texts and records returned by the getters
// belong to the tree and stay valid until that node is changed or freed.
// One thread at a time: the last error and the writer's depth and indent
// width are module-wide.

#include <cstdio>

#include "array.h"
#include "awnxattr.h"

// The kind of a node. Every value of T_ELEMENT or more counts as an element.
typedef int AWN_XML_TYPE;
enum {
    T_CONTENT = 1,  // one piece of character data, in Text
    T_COMMENT = 2,  // one markup item kept as text (comment, declaration)
    T_PROCINST = 3, // the prolog holder of a document
    T_ELEMENT = 6,
};

// One node. Every sub-node stands in Nodes (document order) and in exactly
// one of DataNodes, CommentNodes, ChildNodes by its kind, in the same relative
// order. Lists are made on first use; a node owns its whole subtree.
typedef struct AWN_XML_NODE
{
    struct AWN_XML_NODE *Parent; // null for a root, a prolog holder, a free node
    AWN_XML_TYPE Type;
    char *Name;         // element name; "" for the other kinds
    char *Text;         // text of a T_CONTENT or T_COMMENT node, else null
    int Cursor;         // position of NodeGetFirstNode / NodeGetNextNode
    ARRAY *Attributes;  // AWN_XML_ATTR*, in the order added
    ARRAY *Nodes;       // every sub-node
    ARRAY *DataNodes;   // the T_CONTENT sub-nodes
    ARRAY *CommentNodes; // the T_COMMENT sub-nodes
    ARRAY *ChildNodes;  // the element sub-nodes
} AWN_XML_NODE;

// ---- Lifecycle and plain fields ----

// A new free-standing node of `Type` named `Name`; null (-33) without memory.
AWN_XML_NODE *NodeCreate(const char *Name, AWN_XML_TYPE Type);

// Frees the node with its whole subtree, attributes and texts. It does not
// detach the node from a parent: delete sub-nodes with the Del operations.
void NodeDelete(AWN_XML_NODE *Node);

AWN_XML_TYPE NodeGetType(const AWN_XML_NODE *Node);
const char *NodeGetName(const AWN_XML_NODE *Node);
// Replaces the name by a copy: 0, -33 without memory.
int NodeSetName(AWN_XML_NODE *Node, const char *Name);
int NodeSetType(AWN_XML_NODE *Node, AWN_XML_TYPE Type);
AWN_XML_NODE *NodeGetParent(const AWN_XML_NODE *Node);
// The module's last error.
int NodeGetLastError(void);

// ---- Attributes ----

// Appends a new attribute (a second one of the same name goes beside the
// first); null (-33) without memory.
AWN_XML_ATTR *NodeAddAttr(AWN_XML_NODE *Node, const char *Name, const char *Value);
int NodeGetAttrCount(const AWN_XML_NODE *Node);
// The attribute at `Index`; null (-1) out of range.
AWN_XML_ATTR *NodeGetAttrByIndex(const AWN_XML_NODE *Node, int Index);
// The first attribute whose name / value equals the text; null when none.
AWN_XML_ATTR *NodeGetAttrByName(const AWN_XML_NODE *Node, const char *Name);
AWN_XML_ATTR *NodeGetAttrByValue(const AWN_XML_NODE *Node, const char *Value);
// Remove and free one attribute; return the last error (an absent one by
// name or value is no error: 0).
int NodeDelAttrByIndex(AWN_XML_NODE *Node, int Index);
int NodeDelAttrByName(AWN_XML_NODE *Node, const char *Name);
int NodeDelAttrByValue(AWN_XML_NODE *Node, const char *Value);

// ---- Child elements ----

// Appends the free-standing element `Child`, which the tree then owns, and
// joins adjacent texts. -1 when Child is no element, already has a parent,
// or is Node or one of its ancestors; -33 without memory.
int NodeAddChild(AWN_XML_NODE *Node, AWN_XML_NODE *Child);
// A new element appended by NodeAddChild; null on failure.
AWN_XML_NODE *NodeAddChildElement(AWN_XML_NODE *Node, const char *Name);
// Inserts `Child` before the sub-node at `Index` (of all kinds); appends as
// NodeAddChild does while the node has no sub-nodes. No text join.
int NodeInsertChild(AWN_XML_NODE *Node, AWN_XML_NODE *Child, int Index);
AWN_XML_NODE *NodeInsertChildElement(AWN_XML_NODE *Node, const char *Name, int Index);
int NodeGetChildCount(const AWN_XML_NODE *Node);
AWN_XML_NODE *NodeGetChildByIndex(const AWN_XML_NODE *Node, int Index);
// The `Pos`-th (from 0) child element named `Name`; null (last error 0) when
// there are fewer.
AWN_XML_NODE *NodeGetChildByName(const AWN_XML_NODE *Node, const char *Name, int Pos);
// Delete a child element; the texts on both sides are not joined.
int NodeDelChildByIndex(AWN_XML_NODE *Node, int Index);
// -1 when there is no such child.
int NodeDelChildByName(AWN_XML_NODE *Node, const char *Name, int Pos);
// The element after / before this one among its parent's child elements;
// null at either end and for a text or comment node.
AWN_XML_NODE *NodeGetNextSibling(const AWN_XML_NODE *Node);
AWN_XML_NODE *NodeGetPreviousSibling(const AWN_XML_NODE *Node);

// ---- Text ----

// On an element: appends a text node with a copy of `Data`, joined to a text
// right before it. On a T_CONTENT node: replaces its text. 0, -1, -33.
int NodeAddData(AWN_XML_NODE *Node, const char *Data);
// Inserts a text node before the sub-node at `Index`, then joins adjacent
// texts; appends as NodeAddData does while the node has no sub-nodes.
int NodeInsertData(AWN_XML_NODE *Node, const char *Data, int Index);
// Number of text sub-nodes of an element; 0 for every other kind.
int NodeGetDataCount(const AWN_XML_NODE *Node);
// Text item `Index` of an element, or (Index 0) the text of a T_CONTENT node.
const char *NodeGetDataByIndex(const AWN_XML_NODE *Node, int Index);
// Replaces that text by a copy (no join).
int NodeSetDataByIndex(AWN_XML_NODE *Node, const char *Data, int Index);
// Deletes text item `Index` of an element (no join).
int NodeDelDataByIndex(AWN_XML_NODE *Node, int Index);
// Trims white space at both ends of text item `Index`: 1 when the text
// changed, else 0 (also when the node has no texts).
int NodeTrimData(AWN_XML_NODE *Node, int Index);

// ---- Comments and other markup items (elements and the prolog holder) ----
// A text beginning with "<!" or "<?" is kept as given; any other becomes
// "<!-- text -->" with its first 100 characters.

int NodeAddComment(AWN_XML_NODE *Node, const char *Comment);
int NodeInsertComment(AWN_XML_NODE *Node, const char *Comment, int Index);
// Number of comment sub-nodes of an element or prolog holder; else 0.
int NodeGetCommentCount(const AWN_XML_NODE *Node);
const char *NodeGetCommentByIndex(const AWN_XML_NODE *Node, int Index);
int NodeSetCommentByIndex(AWN_XML_NODE *Node, const char *Comment, int Index);
// Deletes comment item `Index` of an element (not of a prolog holder).
int NodeDelCommentByIndex(AWN_XML_NODE *Node, int Index);

// ---- All sub-nodes ----

int NodeGetNodeCount(const AWN_XML_NODE *Node);
AWN_XML_NODE *NodeGetNodeByIndex(const AWN_XML_NODE *Node, int Index);
// The `Pos`-th sub-node of any kind named `Name` (texts and comments are
// named ""); null (last error 0) when there are fewer.
AWN_XML_NODE *NodeGetNodeByName(const AWN_XML_NODE *Node, const char *Name, int Pos);
// Deletes a sub-node of any kind, then joins adjacent texts.
int NodeDelNodeByIndex(AWN_XML_NODE *Node, int Index);
// Deletes the first sub-node named `Name`; -1 when there is none.
int NodeDelNodeByName(AWN_XML_NODE *Node, const char *Name);
// Walk of the sub-nodes: the first (restarting the walk), then each next;
// null when there are none left.
AWN_XML_NODE *NodeGetFirstNode(AWN_XML_NODE *Node);
AWN_XML_NODE *NodeGetNextNode(AWN_XML_NODE *Node);
// Follows a dotted path of names below `Node`, each step optionally with a
// position: "ORDER.ITEM(1).CODE". Null when a step finds nothing.
AWN_XML_NODE *NodeFindNodeByName(const AWN_XML_NODE *Node, const char *Name);

// ---- Binary data as Base64 text ----

// Adds the Base64 text of `Length` bytes as a new text of the node (as
// NodeAddData). -30 for an empty input, -33 without memory.
int NodeAddBinaryData(AWN_XML_NODE *Node, const unsigned char *Data, int Length);
// Decodes text item `Index`: a new buffer the caller frees, with its size in
// `*Length` (when given, else 0); null when there is no text or it is no
// valid Base64.
unsigned char *NodeGetBinaryData(AWN_XML_NODE *Node, int Index, int *Length);

// ---- Writer ----
// Elements, comments and the prolog holder start their own lines, indented
// by the indent width times the depth; texts stand inline, with the five
// XML special characters escaped; attribute values have & < " escaped. A
// negative indent width writes no line feeds at all.

// Writes the node and its subtree. 0, or -21 when the stream reports an error.
int NodeFWrite(const AWN_XML_NODE *Node, FILE *fp);
// Writes the node to a new file `Filename`: 0, or -21 when it cannot be
// opened, written or closed.
int NodeSave(const AWN_XML_NODE *Node, const char *Filename);
// Writes the node to the descriptor `fd` and closes it; the last error.
int NodeWrite(const AWN_XML_NODE *Node, int fd);
// The number of bytes NodeFWrite would write now.
int NodeLength(const AWN_XML_NODE *Node);
// Appends those bytes to the text in `Buffer` (room for NodeLength more and a
// closing 0); the length of the whole text afterwards.
int NodeToString(const AWN_XML_NODE *Node, char *Buffer);
// Sets the writer's indent width (spaces per level).
void NodeSetIndent(int Indent);
