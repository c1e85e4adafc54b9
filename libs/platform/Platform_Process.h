#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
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
