#pragma once
// Where the device's fixed paths live on this machine.
//
// On the device every absolute path ("/mnt/sdcard/...", "/etc/...", "/dev/...")
// is used as it stands. On a desktop or in a test the environment variable
// VYX_ROOT names a private folder that stands for the device's root: its value
// is put in front of every absolute device path. Relative paths, Qt resource
// paths (":/...", "qrc:/...") and the QML page paths ("/qml/...") never change.
// VYX_ROOT is read on every call, so a test can change it at any time.

#include <string>

namespace vyx {

// Returns the real location of the device path `path`: VYX_ROOT + path when
// VYX_ROOT is set, not empty and `path` is an absolute device path; else `path`.
std::string devicePath(const std::string &path);

// The value of VYX_ROOT, or "" when it is unset (as on the device).
std::string deviceRoot();

} // namespace vyx
