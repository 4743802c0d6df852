/*
 * Converts an environment map to and from a fixed-size binary image and plain text lines. Reading
 * takes the map from the image only after the checksum over everything behind the first four bytes
 * matches. Writing builds the complete image in memory and computes the same checksum last, so an
 * environment that does not fit leaves the file untouched.
 */
#include "ubootenv.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>

namespace board {

namespace {

uint32_t crc32(const std::string &data, size_t from)
{
    uint32_t crc = 0xffffffffu;
    for (size_t i = from; i < data.size(); ++i) {
        crc ^= uint8_t(data[i]);
        // 0u - (crc & 1u) is all ones for a set low bit and zero otherwise, which applies the
        // polynomial without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

} // namespace

std::optional<Environment> readEnvironment(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (image.size() < ENV_SIZE)
        return std::nullopt;
    const std::string data = image.substr(0, ENV_SIZE);
    uint32_t stored = 0;
    // Starts at the highest byte, so the bytes 78 56 34 12 give 0x12345678 on a host of either
    // byte order.
    for (int i = 3; i >= 0; --i)
        stored = (stored << 8) | uint8_t(data[size_t(i)]);
    if (stored != crc32(data, 4))
        return std::nullopt;
    Environment env;
    // An entry that starts with a zero byte is the empty one that ends the list, so the padding is
    // not parsed.
    for (size_t at = 4; at < data.size() && data[at] != '\0';) {
        const size_t end = data.find('\0', at);
        const std::string entry = data.substr(at, end - at);
        const size_t eq = entry.find('=');
        if (eq != std::string::npos)
            env[entry.substr(0, eq)] = entry.substr(eq + 1);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return env;
}

bool writeEnvironment(const std::string &file, const Environment &env)
{
    std::string data(4, '\0');
    for (const auto &[name, value] : env)
        data += name + "=" + value + '\0';
    // The extra byte is the zero that ends the list.
    if (data.size() + 1 > ENV_SIZE)
        return false;
    data.resize(ENV_SIZE, '\0');
    const uint32_t crc = crc32(data, 4);
    for (int i = 0; i < 4; ++i)
        data[size_t(i)] = char((crc >> (8 * i)) & 0xff);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << data;
    return bool(out.flush());
}

std::string environmentText(const Environment &env)
{
    std::string text;
    for (const auto &[name, value] : env)
        text += name + "=" + value + "\n";
    return text;
}

Environment parseEnvironmentText(const std::string &text)
{
    Environment env;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Splits at the first '=', so "a=b=c" gives the name "a" and the value "b=c". A repeated
        // name keeps its last value.
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            env[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return env;
}

} // namespace board
