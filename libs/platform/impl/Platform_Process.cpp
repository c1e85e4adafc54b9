#include "Platform_Process.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <new>

#include <linux/futex.h>
#include <malloc.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <syslog.h>
#include <unistd.h>

#include "Platform_Encoding.h"

namespace platform {

std::uint32_t ProcessId() {
    return static_cast<std::uint32_t>(getpid());
}

std::uint32_t ThreadId() {
    return static_cast<std::uint32_t>(gettid());
}

std::size_t Processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return static_cast<std::size_t>(std::max(CPU_COUNT(&set), 1));
}

void ReturnFreeMemory() {
    malloc_trim(0);
}

namespace {

std::atomic<void (*)(std::ptrdiff_t)> sLargePageWatch{nullptr};

void TellLargePages(std::ptrdiff_t bytes) {
    if (auto* const watch = sLargePageWatch.load(std::memory_order_relaxed)) watch(bytes);
}

}  // namespace

std::size_t LargePagesHeld(std::size_t bytes) {
    static auto const page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return (std::max<std::size_t>(bytes, 1) + page - 1) / page * page;
}

void* AllocateLargePages(std::size_t bytes) {
    std::size_t const held = LargePagesHeld(bytes);
    // A mapping of a large page more, of which the aligned part is kept.
    void* const mapped = mmap(nullptr, held + cLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    auto const start = reinterpret_cast<std::uintptr_t>(mapped);
    std::uintptr_t const aligned = (start + cLargePage - 1) & ~std::uintptr_t{cLargePage - 1};
    if (aligned > start) munmap(mapped, aligned - start);
    if (std::size_t const after = start + held + cLargePage - (aligned + held)) {
        munmap(reinterpret_cast<void*>(aligned + held), after);
    }
    // Only a hint: where the system has no large pages to give, the memory keeps small ones, and so does the end that
    // fills no large page, as no large page lies within the mapping there.
    madvise(reinterpret_cast<void*>(aligned), held, MADV_HUGEPAGE);
    TellLargePages(static_cast<std::ptrdiff_t>(held));
    return reinterpret_cast<void*>(aligned);
}

void FreeLargePages(void* memory, std::size_t bytes) noexcept {
    std::size_t const held = LargePagesHeld(bytes);
    munmap(memory, held);
    TellLargePages(-static_cast<std::ptrdiff_t>(held));
}

void WatchLargePages(void (*watch)(std::ptrdiff_t bytes)) {
    sLargePageWatch.store(watch, std::memory_order_relaxed);
}

std::size_t HeapHeld(std::size_t bytes) {
    // The heap's chunks carry a word of size before them and are kept in multiples of 16 bytes, 32 at least; from
    // 128 KiB on, the heap may map a chunk of its own, in whole pages with one more word.
    constexpr std::size_t cWord = sizeof(std::size_t), cAlignment = 16, cSmallest = 32;
    constexpr std::size_t cMapsFrom = std::size_t{128} << 10;
    std::size_t const chunk = std::max(cSmallest, (bytes + cWord + cAlignment - 1) / cAlignment * cAlignment);
    if (bytes < cMapsFrom) return chunk;
    static auto const page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return (chunk + cWord + page - 1) / page * page;
}

std::optional<int> Run(std::vector<std::wstring> const& command) {
    std::vector<std::string> words;
    for (std::wstring const& word : command) words.push_back(ToNative(word));
    std::vector<char*> arguments;
    for (std::string& word : words) arguments.push_back(word.data());
    arguments.push_back(nullptr);

    pid_t child = 0;
    if (posix_spawnp(&child, arguments.front(), nullptr, nullptr, arguments.data(), environ) != 0) return std::nullopt;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return std::nullopt;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void OnInterrupt(void (*handler)()) {
    static void (*installed)() = nullptr;
    installed = handler;
    struct sigaction action {};
    action.sa_handler = [](int) {
        int const interruptedError = errno;
        installed();
        errno = interruptedError;
    };
    for (int const signal : {SIGINT, SIGTERM, SIGHUP}) {
        // One that is ignored, as under nohup, is meant to be.
        struct sigaction former {};
        sigaction(signal, nullptr, &former);
        if (former.sa_handler != SIG_IGN) sigaction(signal, &action, nullptr);
    }
    for (int const signal : {SIGPIPE, SIGXFSZ}) std::signal(signal, SIG_IGN);
}

bool IsInputATerminal() {
    return isatty(STDIN_FILENO) == 1;
}

bool IsErrorOutputATerminal() {
    return isatty(STDERR_FILENO) == 1;
}

bool OpenUrl(std::wstring const& url) {
    return Run({L"xdg-open", url}) == 0;
}

void WriteSystemLog(std::wstring const& message) {
    syslog(LOG_USER | LOG_ERR, "%s", ToNative(message).c_str());
}

void WaitWhileEqual(std::atomic<std::uint32_t> const& word, std::uint32_t expected, std::chrono::nanoseconds timeout) {
    auto const seconds = std::chrono::floor<std::chrono::seconds>(timeout);
    timespec const limit{seconds.count(), (timeout - seconds).count()};
    syscall(SYS_futex, &word, FUTEX_WAIT_PRIVATE, expected, &limit);
}

void WakeWaiters(std::atomic<std::uint32_t> const& word) {
    syscall(SYS_futex, &word, FUTEX_WAKE_PRIVATE, INT_MAX);
}

}  // namespace platform
