// The binary search over sorted records that every index of the map reader uses, and the lowest set bit.
#pragma once

#include <cstdint>

// What a compare callback answers for the entry it was given.
enum mdb_bscf_rslt_type : int {
    MDB_BSCF_MATCH = 0,   // The key matches the entry.
    MDB_BSCF_BEFORE = 1,  // The key sorts before the entry.
    MDB_BSCF_AFTER = 2,   // The key sorts after the entry.
    MDB_BSCF_FAIL = 3,    // The entry could not be read; any other answer means the same.
};
using mdb_bscf_type = int (*)(void* context, std::uint32_t index);

// Searches the entries first … last (inclusive) and answers how many consecutive entries match, 0 when none.
// After a match it finds the last and then the first matching entry, and hands the first match to the callback
// last of all, so the callback may keep what it read there; `*out` is then the first match. Without a match `*out`
// is the last probed index, plus one when the key sorted after it; an empty range (last below first) leaves it at
// first. A failing answer ends the search as not found, `*out` at the failing index.
std::uint32_t mdb_binary_search(mdb_bscf_type compare, void* context, std::uint32_t first, std::uint32_t last,
                                std::uint32_t* out);

// The index (0 to 31) of the lowest set bit of a value that is not 0.
int mdb_bsf(std::uint32_t value);
