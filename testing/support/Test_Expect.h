#pragma once

#include <functional>
#include <stdexcept>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#define EXPECT_FAILED_ASSERTION(statement) EXPECT_DEATH(statement, "Assertion failed")

namespace test {

// Runs the body, with its expectations, in a new process: for what is worked out only once, such as the language.
// The test starts over in that process, so call this first.
void InFreshProcess(std::function<void()> const& body);

// The error that the action raises. Raising none fails the test.
template <class Error, class Action>
Error Raised(Action&& action) {
    try {
        action();
    } catch (Error const& error) {
        return error;
    }
    throw std::logic_error("the expected error was not raised");
}

}  // namespace test
