#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

std::uint32_t ProcessId();
std::uint32_t ThreadId();
std::size_t Processors();  // That the process may run on; one at least.

// Gives the heap's free pages back to the system. What one thread frees of another's allocations otherwise stays free
// for that other thread alone.
void ReturnFreeMemory();

// Memory for a large table that is read all over: pages mapped for it alone, starting on a large page's boundary, with
// the system asked to back its whole large pages with large pages where it can, so that such reads miss the address
// cache less often; the end that fills no large page keeps small ones. The process holds LargePagesHeld(bytes) for it,
// the bytes in whole small pages, until FreeLargePages, given the same size, unmaps it. Throws std::bad_alloc where the
// system refuses.
inline constexpr std::size_t cLargePage = std::size_t{2} << 20;
void* AllocateLargePages(std::size_t bytes);
void FreeLargePages(void* memory, std::size_t bytes) noexcept;
std::size_t LargePagesHeld(std::size_t bytes);
// Tells `watch` of every block of large pages as it is mapped (with its size held) and unmapped (with its negative),
// for a program that counts what it holds; null tells nobody.
void WatchLargePages(void (*watch)(std::ptrdiff_t bytes));

// What the heap holds for a block of `bytes` that `new` gives: the block with its header, rounded to the heap's
// alignment, and to whole pages where the heap maps a block of that size on its own.
std::size_t HeapHeld(std::size_t bytes);

// The heap's allocator, but for a block of about a large page or more, which it takes from AllocateLargePages.
template <class T>
struct LargePageAllocator_t {
    using value_type = T;
    LargePageAllocator_t() = default;
    template <class U>
    LargePageAllocator_t(LargePageAllocator_t<U> const&) {}  // NOLINT

    static bool Large(std::size_t n) { return n >= cLargePage / sizeof(T); }
    // What the system holds for a block of `n`.
    static std::size_t Held(std::size_t n) {
        return Large(n) ? LargePagesHeld(n * sizeof(T)) : HeapHeld(n * sizeof(T));
    }
    T* allocate(std::size_t n) {
        return Large(n) ? static_cast<T*>(AllocateLargePages(n * sizeof(T))) : std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (Large(n)) {
            FreeLargePages(p, n * sizeof(T));
        } else {
            std::allocator<T>().deallocate(p, n);
        }
    }
    friend bool operator==(LargePageAllocator_t const&, LargePageAllocator_t const&) { return true; }
};

// Runs a program without a shell and gives its exit status, or nothing when it could not be started.
// The first word is the program; without a slash it is looked for in PATH.
std::optional<int> Run(std::vector<std::wstring> const& command);

// Has the handler called, from a signal handler, whenever the user or the system asks the process to end. A read of
// the terminal that is waiting then fails. A closed pipe and a file-size limit become failed writes, not signals.
void OnInterrupt(void (*handler)());

bool IsInputATerminal();
bool IsErrorOutputATerminal();

bool OpenUrl(std::wstring const& url);
void WriteSystemLog(std::wstring const& message);

// Sleeps while the word holds `expected`, for the time-out at most. It may return early.
void WaitWhileEqual(std::atomic<std::uint32_t> const& word, std::uint32_t expected, std::chrono::nanoseconds timeout);
void WakeWaiters(std::atomic<std::uint32_t> const& word);  // Safe in a signal handler.

}  // namespace platform
