#pragma once
// Text in a fixed-width char array, as the workshop-network records and the
// order entries hold it: cut to fit and always zero-terminated.

#include <cstddef>
#include <cstring>

namespace vyx {

template <std::size_t N>
void copyText(char (&dst)[N], const char *src)
{
    const std::size_t length = strnlen(src, N - 1);
    std::memcpy(dst, src, length);
    dst[length] = '\0';
}

} // namespace vyx
