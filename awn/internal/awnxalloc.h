#pragma once
// Memory of the XML tree. Every node and attribute record sits behind a
// hidden word of flags that says where its parts live: a record made by hand
// is one heap allocation with the texts it was created with; a parsed
// document's records, texts and lists are carved from the document's arena,
// so building the tree costs no allocation per node and freeing it releases a
// few large blocks. A record in an arena can still be deleted on its own: its
// memory then stays in the arena until the document goes. A text replaced
// later, and a list grown beyond its room, get allocations of their own.
// Internal to the XML model.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// Blocks of memory released together.
class AwnxArena
{
public:
    AwnxArena() = default;
    ~AwnxArena() { release(); }
    AwnxArena(const AwnxArena &) = delete;
    AwnxArena &operator=(const AwnxArena &) = delete;

    // `bytes` of memory aligned for pointers, valid until release(); null
    // without memory.
    void *allocate(size_t bytes)
    {
        bytes = (bytes + kAlign - 1) & ~(kAlign - 1);
        if (static_cast<size_t>(m_end - m_next) < bytes)
            return allocateSlow(bytes);
        void *p = m_next;
        m_next += bytes;
        return p;
    }

    // Frees every block; the arena can be used again.
    void release();

private:
    static const size_t kAlign = 8;
    struct Block
    {
        Block *next;
        size_t unused; // keeps the payload 16-aligned
    };

    void *allocateSlow(size_t bytes);

    Block *m_blocks = nullptr;
    char *m_next = nullptr;
    char *m_end = nullptr;
    size_t m_blockSize = 0; // size of the next block
};

// The flags in front of a record.
const uint32_t kAwnxInArena = 1u << 0; // the record lives in an arena
const uint32_t kAwnxOwnName = 1u << 1; // Name has an allocation of its own
const uint32_t kAwnxOwnText = 1u << 2; // Text (of an attribute: Value) has one
const int kAwnxArenaLists = 3;         // bit of a node's first list in an arena; four more follow

struct AwnxHead
{
    uint32_t flags;
    uint32_t unused; // keeps the record aligned for pointers
};

inline uint32_t &AwnxFlags(const void *record)
{
    return (static_cast<AwnxHead *>(const_cast<void *>(record)) - 1)->flags;
}

// A new record of `bytes` (flags 0, or kAwnxInArena) from `arena`, or from
// the heap when it is null; null without memory. Its bytes are not cleared.
inline void *AwnxNewRecord(AwnxArena *arena, size_t bytes)
{
    AwnxHead *head = static_cast<AwnxHead *>(arena ? arena->allocate(sizeof(AwnxHead) + bytes)
                                                   : std::malloc(sizeof(AwnxHead) + bytes));
    if (!head)
        return nullptr;
    head->flags = arena ? kAwnxInArena : 0;
    return head + 1;
}

// Frees the record itself unless it lives in an arena.
inline void AwnxFreeRecord(const void *record)
{
    if (!(AwnxFlags(record) & kAwnxInArena))
        std::free(static_cast<AwnxHead *>(const_cast<void *>(record)) - 1);
}

// Frees `text`, a text of `record`, when the flag `own` says it has an
// allocation of its own.
inline void AwnxFreeText(const void *record, uint32_t own, char *text)
{
    if (AwnxFlags(record) & own)
        std::free(text);
}

// Replaces `*slot`, a text of `record` marked by the flag `own`, by a copy of
// `text`; false (slot unchanged) without memory.
inline bool AwnxReplaceText(const void *record, uint32_t own, char **slot, const char *text)
{
    char *copy = strdup(text);
    if (!copy)
        return false;
    AwnxFreeText(record, own, *slot);
    *slot = copy;
    AwnxFlags(record) |= own;
    return true;
}
