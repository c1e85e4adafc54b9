#pragma once

#include <cstddef>

// The reader's allocator: a fresh block of `size` bytes, not initialised, or null when memory is short. The caller
// gives it back with std::free(). The flag is not used.
void MDB_mem_alloc(std::size_t size, void** block, unsigned char flag = 0);
