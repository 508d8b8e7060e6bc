#include "common/speicher.h"

#include <cstdlib>
#include <new>

#include <sys/mman.h>

void* block_holen(size_t groesse)
{
    void* p = std::aligned_alloc(GROSSER_BLOCK, groesse);
    if (!p)
        throw std::bad_alloc();
    // Only a hint: without huge pages the block is made of ordinary ones.
    madvise(p, groesse, MADV_HUGEPAGE);
    return p;
}

void block_freigeben(void* p)
{
    std::free(p);
}
