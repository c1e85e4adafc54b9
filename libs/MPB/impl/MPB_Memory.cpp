/*
 * Backs the reader's allocations with malloc, hence free() releases them.
 */
#include "MPB_Memory.h"

#include <cstdlib>

#include "GLO_Assert.h"

void MDB_mem_alloc(std::size_t size, void** block, unsigned char /*flag*/) {
    glo::Assert(block != nullptr);
    *block = std::malloc(size);
}
