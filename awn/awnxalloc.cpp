#include "awnxalloc.h"

namespace {

// Blocks start small, as most documents are a few kB, and double up to a
// size where the C library maps each one directly.
const size_t kFirstBlock = 16 * 1024;
const size_t kLargestBlock = 1024 * 1024;

} // namespace

void *AwnxArena::allocateSlow(size_t bytes)
{
    size_t size = m_blockSize ? m_blockSize : kFirstBlock;
    // A large request gets a block of its own; the current block stays open.
    bool own = bytes > size / 4;
    size_t payload = own ? bytes : size;
    Block *block = static_cast<Block *>(std::malloc(sizeof(Block) + payload));
    if (!block)
        return nullptr;
    block->next = m_blocks;
    m_blocks = block;
    char *start = reinterpret_cast<char *>(block + 1);
    if (own)
        return start;
    m_blockSize = size < kLargestBlock ? size * 2 : size;
    m_next = start + bytes;
    m_end = start + payload;
    return start;
}

void AwnxArena::release()
{
    while (m_blocks) {
        Block *next = m_blocks->next;
        std::free(m_blocks);
        m_blocks = next;
    }
    m_next = m_end = nullptr;
    m_blockSize = 0;
}
