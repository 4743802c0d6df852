#pragma once
// The USB stick as the GUI program sees it, and writing files through to it.

#include <string>

namespace vyx {

// The stick's folder and its device node, device paths.
inline constexpr const char *kUsbStickFolder = "/mnt/usb/";
inline constexpr const char *kUsbStickDevice = "/dev/sda1";

// True when the stick's folder is a directory and its device node exists.
bool usbStickPresent();

// Writes the real file or folder `path` through to its medium (fsync), so a
// stick pulled afterwards keeps it; false when it cannot be opened or flushed.
bool flushToMedium(const std::string &path);

} // namespace vyx
