/*
 * Reports a failed assertion on stderr, then aborts unless NDEBUG is defined.
 */
#include "awnassert.h"

#include <cstdio>
#include <cstdlib>

void AwnAssertFailed(const char *text, const char *file, int line)
{
    std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", text, file, line);
#ifndef NDEBUG
    std::abort();
#endif
}
