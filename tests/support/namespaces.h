#pragma once
// Moves the calling process into new namespaces of the kinds in `flags`
// (CLONE_NEWNS, CLONE_NEWNET, ...) so that a test can mount or bind ports
// without touching the machine's. As root directly; as an ordinary user
// inside a new user namespace that maps the user to root (what `unshare -r`
// does). Call it while the process has only one thread. Returns false and
// sets `error` when the kernel refuses both.

#include <string>

namespace vyx::test {

bool enterNamespaces(int flags, std::string *error);

} // namespace vyx::test
