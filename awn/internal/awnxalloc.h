#pragma once
// Records of the XML tree carry the texts they are created with in their own
// allocation, which keeps a parsed tree at a few allocations per node; a text
// replaced later gets an allocation of its own. Internal to the XML model.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <malloc.h>

// True when `text` lies inside the allocation of `record`.
inline bool AwnxIsInline(const void *record, const char *text)
{
    uintptr_t base = reinterpret_cast<uintptr_t>(record);
    uintptr_t p = reinterpret_cast<uintptr_t>(text);
    return p >= base && p < base + malloc_usable_size(const_cast<void *>(record));
}

// Frees `text` unless it lives inside `record`'s allocation.
inline void AwnxFreeText(const void *record, char *text)
{
    if (!AwnxIsInline(record, text))
        std::free(text);
}

// Replaces `*slot`, a text of `record`, by a copy of `text`; false (slot
// unchanged) without memory.
inline bool AwnxReplaceText(const void *record, char **slot, const char *text)
{
    char *copy = strdup(text);
    if (!copy)
        return false;
    AwnxFreeText(record, *slot);
    *slot = copy;
    return true;
}
