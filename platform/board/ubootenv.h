#pragma once
// The U-Boot environment image as U-Boot and fw_printenv read it: 16 KiB, a
// little-endian CRC-32 over the rest, then "name=value" texts each ended by a
// zero byte, an empty one ending the list.

#include <map>
#include <optional>
#include <string>

namespace board {

using Environment = std::map<std::string, std::string>;

constexpr size_t ENV_SIZE = 0x4000;

// Nothing when the file is missing, short or its CRC does not match (erased).
std::optional<Environment> readEnvironment(const std::string &file);
// Writes `env` as a whole image; false when it does not fit or cannot be written.
bool writeEnvironment(const std::string &file, const Environment &env);

// The environment as "name=value" lines, the form of a default environment
// that fw_printenv -f reads, and back.
std::string environmentText(const Environment &env);
Environment parseEnvironmentText(const std::string &text);

} // namespace board
