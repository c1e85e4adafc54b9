#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace app {

struct Outcome_t {
    int exitCode;  // Or the negated signal that ended it.
    std::string out;
    std::string err;
};

// The real program, in this process's environment.
class Process_t {
public:
    enum class Input_t { Pipe, Terminal };

    // The launcher, such as a command that changes the user, comes before the program. Standard error may be a
    // terminal too, which the test then reads.
    explicit Process_t(std::vector<std::wstring> const& arguments, Input_t input = Input_t::Pipe,
                       std::vector<std::string> const& launcher = {}, Input_t errorOutput = Input_t::Pipe);

    void Type(std::string const& text) const;
    void AwaitMessage(std::string const& text);  // Or its end.
    void Signal(int signal) const;
    Outcome_t Finish();  // Ends a pipe's input and waits. It must be called.

private:
    pid_t mId = 0;
    Input_t mInputKind;
    int mIn = -1;
    int mOut = -1;
    int mErr = -1;
    std::string mMessages;
};

Outcome_t Quillmark(std::vector<std::wstring> const& arguments, std::string const& input = "");

}  // namespace app
