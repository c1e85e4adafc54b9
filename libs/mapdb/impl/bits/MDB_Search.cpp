// The binary search over sorted records, and the lowest set bit.
#include "bits/MDB_Search.h"

#include <bit>

namespace {

// Remembers the index of the latest callback call, because the search later needs to know which
// record the callback saw last; -1 means that it was not called.
struct Probe_t {
    mdb_bscf_type compare;
    void* context;
    std::int64_t last = -1;  // The index handed to the callback last.

    int operator()(std::int64_t index) {
        last = index;
        return compare(context, static_cast<std::uint32_t>(index));
    }
};

bool Failed(int answer) {
    return answer != MDB_BSCF_MATCH && answer != MDB_BSCF_BEFORE && answer != MDB_BSCF_AFTER;
}

}  // namespace

std::uint32_t mdb_binary_search(mdb_bscf_type compare, void* context, std::uint32_t first, std::uint32_t last,
                                std::uint32_t* out) {
    *out = first;
    Probe_t probe{compare, context};
    // Signed 64-bit bounds let high drop to -1 below record 0 and let low pass the largest 32-bit
    // index without wrapping.
    std::int64_t low = first;
    std::int64_t high = last;
    std::int64_t match = -1;
    int answer = MDB_BSCF_BEFORE;
    while (low <= high) {
        std::int64_t const middle = low + (high - low) / 2;
        answer = probe(middle);
        if (Failed(answer)) {
            *out = static_cast<std::uint32_t>(middle);
            return 0;
        }
        if (answer == MDB_BSCF_MATCH) {
            match = middle;
            break;
        }
        if (answer == MDB_BSCF_BEFORE) high = middle - 1;
        if (answer == MDB_BSCF_AFTER) low = middle + 1;
    }
    if (match < 0) {
        // The insertion point follows from the last probe. With keys 10, 20, 30, 40 at 0 to 3 and
        // 25 sought, index 1 answers AFTER, then index 2 answers BEFORE, so *out is 2. An empty
        // range makes no probe and leaves `first`.
        if (probe.last >= 0) *out = static_cast<std::uint32_t>(probe.last + (answer == MDB_BSCF_AFTER ? 1 : 0));
        return 0;
    }
    // The last match lies in (match, last], the first in [first, match).
    std::int64_t lastMatch = match;
    for (low = match + 1, high = last; low <= high;) {
        std::int64_t const middle = low + (high - low) / 2;
        answer = probe(middle);
        if (Failed(answer)) return 0;
        // A match moves low up as well, so the loop closes in on the end of the run of equal
        // records.
        if (answer == MDB_BSCF_MATCH) lastMatch = middle;
        if (answer == MDB_BSCF_BEFORE) {
            high = middle - 1;
        } else {
            low = middle + 1;
        }
    }
    std::int64_t firstMatch = match;
    for (low = first, high = match - 1; low <= high;) {
        std::int64_t const middle = low + (high - low) / 2;
        answer = probe(middle);
        if (Failed(answer)) return 0;
        if (answer == MDB_BSCF_MATCH) firstMatch = middle;
        if (answer == MDB_BSCF_AFTER) {
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    // The callback is run again unless its last call was for the first match, so whatever it
    // leaves in `context` belongs to the record reported in *out.
    if (probe.last != firstMatch && Failed(probe(firstMatch))) return 0;
    *out = static_cast<std::uint32_t>(firstMatch);
    return static_cast<std::uint32_t>(lastMatch - firstMatch + 1);
}

int mdb_bsf(std::uint32_t value) {
    // Zero has no set bit and gives 32; 12 (binary 1100) gives 2.
    return std::countr_zero(value);
}
