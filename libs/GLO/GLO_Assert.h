#pragma once

#include <cstdint>

namespace glo {

// A place in the sources. As a parameter that defaults to `{}` it names the caller, so nobody writes __FILE__.
struct Origin_t {
    struct Caller_t {};

    constexpr Origin_t(Caller_t = {}, char const* callerFile = __builtin_FILE(), int callerLine = __builtin_LINE())
        : file(callerFile), line(static_cast<std::uint16_t>(callerLine)) {}
    constexpr Origin_t(char const* givenFile, std::uint16_t givenLine) : file(givenFile), line(givenLine) {}

    char const* file;
    std::uint16_t line;
};

// Starts the error report and ends the process. For our own mistakes only: bad input raises an error.
[[noreturn]] void FailAssertion(Origin_t origin = {});

constexpr void Assert(bool condition, Origin_t origin = {}) {
    if (!condition) FailAssertion(origin);
}

}  // namespace glo
