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

// Whether the process is the machine's root, not the root that a user
// namespace maps an ordinary user to (every test runs in one of those when
// an ordinary user starts it). Only the machine's root may do what such a
// namespace refuses (setgroups, switching to another user).
bool isMachineRoot();

// A network namespace of its own (plus the kinds in `extraFlags`) with only
// the loopback interface up, so a test can bind fixed ports and broadcast
// without reaching the machine's network. Same rules as enterNamespaces.
bool enterPrivateNetwork(std::string *error, int extraFlags = 0);

// In a mount namespace of the caller's own (enterNamespaces with CLONE_NEWNS):
// binds the file `hosts` over /etc/hosts, so host names resolve as the test
// says (a pool name to 127.0.0.1). The machine's file is untouched.
bool bindHostsFile(const std::string &hosts, std::string *error);

} // namespace vyx::test
