#pragma once
// Consistency check of the XML tree's sub-node lists, for tests and fuzz
// targets. Not part of the library's interface.

#include "awnxnode.h"

// Checks the sub-node lists of `Node` and its whole subtree: every sub-node
// has Node as parent, stands once in Nodes and in exactly the kind list of
// its type, and every kind list keeps the order of Nodes. 1 when all hold,
// else 0.
int NodeCheckLists(const AWN_XML_NODE *Node);
