#include "Platform_Process.h"

#include <algorithm>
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

void* AllocateLargePages(std::size_t bytes) {
    void* memory = ::operator new (bytes, std::align_val_t{cLargePage});
    // The heap hands out again what it had given before, already backed by small pages: those of the whole pages
    // within the block are given back first, so that the first writes to it find large ones. Only a hint: where the
    // system has none to give, the memory keeps small pages.
    static auto const page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::size_t const whole = bytes / page * page;
    madvise(memory, whole, MADV_DONTNEED);
    madvise(memory, whole, MADV_HUGEPAGE);
    return memory;
}

void FreeLargePages(void* memory, std::size_t bytes) noexcept {
    ::operator delete (memory, bytes, std::align_val_t{cLargePage});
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
