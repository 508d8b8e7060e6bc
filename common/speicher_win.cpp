#include "common/speicher.h"

#include <new>

// Large pages on Windows need a privilege users do not have: ordinary memory.
void* block_holen(size_t groesse)
{
    return ::operator new(groesse);
}

void block_freigeben(void* p)
{
    ::operator delete(p);
}
