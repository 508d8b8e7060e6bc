#pragma once
// Memory for the large blocks a growing table is made of. Where the system
// offers huge pages, a block is given them: filling hundreds of megabytes
// then takes one page fault for every 2 MiB instead of every 4 KiB.
#include <cstddef>

constexpr size_t GROSSER_BLOCK = size_t(2) << 20;

// `groesse` bytes, a multiple of GROSSER_BLOCK; throws std::bad_alloc.
void* block_holen(size_t groesse);
void block_freigeben(void* p);

struct BlockFreigabe {
    void operator()(void* p) const { block_freigeben(p); }
};
