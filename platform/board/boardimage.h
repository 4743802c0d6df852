#pragma once
// Images of the simulated board's flash: a first line "VYXSIM <kind> <bytes>
// <md5> <label>" giving the length and md5 of the body that follows (derived
// from kind and label), then 0xff padding to a whole 2048-byte page, so an
// image can be written without padding. The boot step accepts an image only
// when its body's md5 matches, so a write over unerased flash shows.

#include <optional>
#include <string>

namespace board {

// kind: "uboot", "kernel", "dtb" or "rootfs"; label: a version, or for U-Boot its text.
std::string makeImage(const std::string &kind, const std::string &label);

struct ImageInfo
{
    std::string kind;
    std::string label;
};

// The image at the start of `file`; nothing when there is none or its body is damaged.
std::optional<ImageInfo> readImage(const std::string &file);

} // namespace board
