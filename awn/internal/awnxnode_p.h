#pragma once
// Internal operations of the XML tree: the parser's way of building a tree in
// a document's arena (awnxalloc.h), and the consistency check of the sub-node
// lists for tests and fuzz targets. Not part of the library's interface.

#include <cstddef>

#include "awnxalloc.h"
#include "awnxnode.h"

// A new free node of `type` in `arena` (the heap when null) named by the
// `nameLength` bytes of `name`, with the `textLength` bytes of `text` as its
// Text when `text` is given. Null without memory.
AWN_XML_NODE *AwnxNewNode(AwnxArena *arena, AWN_XML_TYPE type, const char *name, size_t nameLength,
                          const char *text, size_t textLength);

// A new attribute in `arena` (the heap when null) with copies of the given
// bytes; null without memory.
AWN_XML_ATTR *AwnxNewAttr(AwnxArena *arena, const char *name, size_t nameLength, const char *value,
                          size_t valueLength);

// The stored form of a comment text (see NodeAddComment), in `buffer` when it
// has to be formatted.
const char *AwnxCommentText(const char *comment, char (&buffer)[128]);

// The part of `text` without white space at either end (as NodeTrimData
// cuts it): its start, and its length in `*length`.
const char *AwnxTrimmed(const char *text, size_t *length);

// Gives `node`, which has no sub-nodes yet, the `count` free nodes of `subs`
// as its sub-nodes in that order, with its lists in `arena`. False (nothing
// changed) without memory.
bool AwnxAdoptAll(AwnxArena *arena, AWN_XML_NODE *node, AWN_XML_NODE *const *subs, int count);

// Gives `node`, which has no attributes yet, the `count` attributes of
// `attrs` in that order, the list in `arena`. False without memory.
bool AwnxSetAttributes(AwnxArena *arena, AWN_XML_NODE *node, AWN_XML_ATTR *const *attrs, int count);

// Checks the sub-node lists of `Node` and its whole subtree: every sub-node
// has Node as parent, stands once in Nodes and in exactly the kind list of
// its type, and every kind list keeps the order of Nodes. 1 when all hold,
// else 0.
int NodeCheckLists(const AWN_XML_NODE *Node);
