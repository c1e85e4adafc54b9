/*
 * Replaces the global operator new and delete so that a test can learn the largest block its
 * thread asks for. Every form of new goes through Allocate, which notes the size in the figure
 * that tLargest points to, if there is one. The scope classes only switch that pointer and put it
 * back, so they must end in the reverse order of their construction. ForEachDamagedWithin puts a
 * fresh watch around each check of a damage sweep.
 */
#include "Test_Allocations.h"

#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

namespace test {
namespace {

// Where the armed watch of this thread keeps its figure. Constant-initialized, so reading it allocates nothing.
constinit thread_local std::size_t* tLargest = nullptr;

void Note(std::size_t size) noexcept {
    if (tLargest != nullptr && size > *tLargest) *tLargest = size;
}

void* Allocate(std::size_t size, std::size_t alignment) noexcept {
    Note(size);
    // malloc may answer a size of 0 with null, which would look like a lack of memory. Note has
    // already seen the size as requested.
    if (size == 0) size = 1;
    // malloc suits alignments up to the default one of new. Blocks from posix_memalign go back
    // through free as well, which is why each operator delete below needs neither size nor
    // alignment.
    if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__) return std::malloc(size);
    void* block = nullptr;
    return posix_memalign(&block, alignment, size) == 0 ? block : nullptr;
}

// The throwing forms retry through the new-handler, as the standard ones do.
void* AllocateOrThrow(std::size_t size, std::size_t alignment) {
    for (;;) {
        if (void* block = Allocate(size, alignment)) return block;
        std::new_handler const handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        // The handler may free memory, install another handler or throw; if it returns, the
        // allocation is tried again.
        handler();
    }
}

}  // namespace

// The outer pointer is saved in the initializer, before the body overwrites it.
AllocationWatch_t::AllocationWatch_t() : mOuter(tLargest) {
    tLargest = &mLargest;
}

AllocationWatch_t::~AllocationWatch_t() {
    tLargest = mOuter;
    // Passes the figure outwards: if the outer watch had 100 and this one saw 300, the outer one
    // now holds 300.
    if (mOuter != nullptr && mLargest > *mOuter) *mOuter = mLargest;
}

Unwatched_t::Unwatched_t() : mWatched(tLargest) {
    tLargest = nullptr;
}

// What was allocated in between is not added to the watch afterwards.
Unwatched_t::~Unwatched_t() {
    tLargest = mWatched;
}

void ForEachDamagedWithin(Bytes_t const& bytes, int flips, std::size_t allowance,
                          std::function<void(Bytes_t const&)> const& check, std::chrono::milliseconds limit,
                          SweepPart_t part) {
    ForEachDamaged(
        bytes, flips,
        [&](Bytes_t const& damaged) {
            // Lives outside the watched scope because the expectations come after it: what they
            // allocate for messages must not count, nor the time they take.
            std::size_t largest = 0;
            auto const start = std::chrono::steady_clock::now();
            {
                AllocationWatch_t const watch;
                check(damaged);
                largest = watch.Largest();
            }
            auto const taken =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            // A copy of 40 bytes with an allowance of 16384 may allocate up to 16424 bytes at
            // once.
            EXPECT_LE(largest, damaged.size() + allowance) << "damaged copy of " << damaged.size() << " bytes";
            EXPECT_LE(taken, limit) << "damaged copy of " << damaged.size() << " bytes took " << taken.count() << " ms";
        },
        part);
}

}  // namespace test

// The replacements: every form of the global operator new and delete, which the rest of the program then uses.
void* operator new(std::size_t size) {
    return test::AllocateOrThrow(size, __STDCPP_DEFAULT_NEW_ALIGNMENT__);
}
void* operator new[](std::size_t size) {
    return test::AllocateOrThrow(size, __STDCPP_DEFAULT_NEW_ALIGNMENT__);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return test::AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return test::AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}
// The nothrow forms call Allocate directly, so a failure gives null after one try, without the
// new-handler.
void* operator new(std::size_t size, std::nothrow_t const&) noexcept {
    return test::Allocate(size, __STDCPP_DEFAULT_NEW_ALIGNMENT__);
}
void* operator new[](std::size_t size, std::nothrow_t const&) noexcept {
    return test::Allocate(size, __STDCPP_DEFAULT_NEW_ALIGNMENT__);
}
void* operator new(std::size_t size, std::align_val_t alignment, std::nothrow_t const&) noexcept {
    return test::Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, std::nothrow_t const&) noexcept {
    return test::Allocate(size, static_cast<std::size_t>(alignment));
}

void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}
// The language calls the nothrow forms of delete when a constructor throws after a nothrow new.
void operator delete(void* block, std::nothrow_t const&) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::nothrow_t const&) noexcept {
    std::free(block);
}
void operator delete(void* block, std::align_val_t, std::nothrow_t const&) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::align_val_t, std::nothrow_t const&) noexcept {
    std::free(block);
}
