// The largest single allocation that a thread makes while a watch is armed, for the damage sweeps: a reader must not
// take a size from a damaged file and allocate more than the file can hold.
//
//     test::ForEachDamagedWithin(bytes, 200, cAllowance, [](test::Bytes_t const& damaged) { Read(damaged); });
//
// It sees every form of the global operator new, which is what the readers' containers allocate with; blocks taken
// straight from malloc are not seen. The program that links it replaces the global operator new and delete.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

#include "Test_Bytes.h"

namespace test {

// Armed from construction to destruction, on the constructing thread only. Watches nest: the inner one sees the
// allocations of its scope, and the outer one sees them too once the inner one ends.
class AllocationWatch_t {
public:
    AllocationWatch_t();
    ~AllocationWatch_t();
    AllocationWatch_t(AllocationWatch_t const&) = delete;
    AllocationWatch_t& operator=(AllocationWatch_t const&) = delete;

    std::size_t Largest() const { return mLargest; }  // In bytes as requested; 0 when nothing was allocated.

private:
    std::size_t mLargest = 0;
    std::size_t* mOuter;
};

// Within its scope the thread's watch sees nothing: for a fixture's own copies of the files it serves.
class Unwatched_t {
public:
    Unwatched_t();
    ~Unwatched_t();
    Unwatched_t(Unwatched_t const&) = delete;
    Unwatched_t& operator=(Unwatched_t const&) = delete;

private:
    std::size_t* mWatched;
};

// The read buffer that an open file of the file layer holds: the allowance of a reader that keeps nothing else.
inline constexpr std::size_t cFileReadBuffer = 16 * 1024;

// The longest that one damaged copy may take to check. A reader bounds its walks by what the file can hold, so a
// small damaged file reads in well under this, also under the sanitizers.
inline constexpr std::chrono::milliseconds cDamagedCheckTime{1000};

// ForEachDamaged with each call of `check` watched: no single allocation in it may be larger than the damaged bytes
// plus `allowance`, the fixed-size buffers of the readers that it runs, and no call may take longer than `limit`.
// With a part, only that part of the sweep.
void ForEachDamagedWithin(Bytes_t const& bytes, int flips, std::size_t allowance,
                          std::function<void(Bytes_t const&)> const& check,
                          std::chrono::milliseconds limit = cDamagedCheckTime, SweepPart_t part = {});

}  // namespace test
