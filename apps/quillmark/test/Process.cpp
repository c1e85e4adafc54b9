#include "Process.h"

#include <array>
#include <csignal>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Platform_Encoding.h"

namespace app {
namespace {

struct Channel_t {
    int readEnd;
    int writeEnd;
};

Channel_t Open(Process_t::Input_t kind) {
    std::array<int, 2> ends{};
    int const result = kind == Process_t::Input_t::Pipe ? pipe2(ends.data(), O_CLOEXEC)
                                                        : openpty(&ends[1], &ends[0], nullptr, nullptr, nullptr);
    if (result != 0) throw std::runtime_error("cannot open a channel to the program");
    return {ends[0], ends[1]};
}

bool ReadSome(int descriptor, std::string& text) {
    std::array<char, 4096> block{};
    ssize_t const count = read(descriptor, block.data(), block.size());
    if (count > 0) text.append(block.data(), count);
    return count > 0;
}

}  // namespace

Process_t::Process_t(std::vector<std::wstring> const& arguments, Input_t input,
                     std::vector<std::string> const& launcher, Input_t errorOutput)
    : mInputKind(input) {
    std::vector<std::string> words = launcher;
    words.emplace_back(PROGRAM);
    for (std::wstring const& argument : arguments) words.push_back(platform::ToNative(argument));
    std::vector<char*> argv(words.size() + 1);
    for (std::size_t i = 0; i < words.size(); ++i) argv[i] = words[i].data();

    Channel_t const in = Open(input);
    Channel_t const out = Open(Input_t::Pipe);
    Channel_t err = Open(errorOutput);
    if (errorOutput == Input_t::Terminal) std::swap(err.readEnd, err.writeEnd);  // The program writes to its side.
    std::array const theirs{in.readEnd, out.writeEnd, err.writeEnd};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int standard = 0; standard < 3; ++standard)
        posix_spawn_file_actions_adddup2(&actions, theirs[standard], standard);

    std::signal(SIGINT, SIG_DFL);  // A shell has it ignored in a background job, and children inherit that.
    std::signal(SIGPIPE, SIG_IGN);
    int const error = posix_spawn(&mId, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    for (int const descriptor : theirs) close(descriptor);
    if (error != 0) throw std::runtime_error("cannot start the program");
    mIn = in.writeEnd;
    mOut = out.readEnd;
    mErr = err.readEnd;
}

void Process_t::Type(std::string const& text) const {
    // It may have ended without reading, which its outcome will show.
    [[maybe_unused]] ssize_t const count = write(mIn, text.data(), text.size());
}

void Process_t::AwaitMessage(std::string const& text) {
    while (mMessages.find(text) == std::string::npos && ReadSome(mErr, mMessages)) continue;
}

void Process_t::Signal(int signal) const {
    kill(mId, signal);
}

Outcome_t Process_t::Finish() {
    if (mInputKind == Input_t::Pipe) close(mIn);
    Outcome_t outcome{.err = mMessages};
    while (ReadSome(mErr, outcome.err)) continue;
    while (ReadSome(mOut, outcome.out)) continue;

    int status = 0;
    waitpid(mId, &status, 0);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    if (mInputKind == Input_t::Terminal) close(mIn);
    close(mOut);
    close(mErr);
    return outcome;
}

Outcome_t Quillmark(std::vector<std::wstring> const& arguments, std::string const& input) {
    Process_t process(arguments);
    process.Type(input);
    return process.Finish();
}

}  // namespace app
