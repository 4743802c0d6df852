#pragma once
// Moves the calling process into a network namespace of its own with only
// the loopback interface up, so tests can bind the manager's fixed port and
// broadcast without reaching the machine's network. Call it before any
// thread starts (a static initialiser of the test file). Returns false and
// sets `error` when the namespace cannot be made.

#include <string>

namespace awntest {

bool enterPrivateNetwork(std::string *error);

} // namespace awntest
