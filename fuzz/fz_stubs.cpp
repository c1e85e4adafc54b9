// The fixtures' allocation watch, unarmed: the harnesses run under the sanitizers' own allocator.
#include "Test_Allocations.h"

test::Unwatched_t::Unwatched_t() : mWatched(nullptr) {
    (void)mWatched;
}
test::Unwatched_t::~Unwatched_t() = default;
test::AllocationWatch_t::AllocationWatch_t() : mOuter(nullptr) {
    (void)mOuter;
}
test::AllocationWatch_t::~AllocationWatch_t() = default;
