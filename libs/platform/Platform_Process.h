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

// Memory for a large table that is read all over: from the heap, aligned to the system's large pages, with the system
// asked to back it with them where it can, so that such reads miss the address cache less often. Freed with
// FreeLargePages, given the same size. Throws std::bad_alloc where the heap refuses.
inline constexpr std::size_t cLargePage = std::size_t{2} << 20;
void* AllocateLargePages(std::size_t bytes);
void FreeLargePages(void* memory, std::size_t bytes) noexcept;

// The heap's allocator, but for a block of a large page or more, which it takes from AllocateLargePages.
template <class T>
struct LargePageAllocator_t {
    using value_type = T;
    LargePageAllocator_t() = default;
    template <class U>
    LargePageAllocator_t(LargePageAllocator_t<U> const&) {}  // NOLINT

    static bool Large(std::size_t n) { return n >= cLargePage / sizeof(T); }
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
