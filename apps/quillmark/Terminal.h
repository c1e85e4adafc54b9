#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "AFX_Message.h"
#include "GLO_Optional.h"
#include "THR_Event.h"

namespace app {

// Ends the run with a message that says what went wrong and what to do about it.
struct Failure_t {
    std::wstring message;
};

// Each writes a line: a result to standard output, anything else to standard error.
void PrintResult(std::wstring const& text);
void Say(std::wstring const& text);

// The user. While it lives, it gets the libraries' questions, and Ctrl-C sets the cancel event.
class Terminal_t final : public afx::MessageHandler_t {
public:
    Terminal_t(bool answersYes, thr::Event_t const& cancel);
    ~Terminal_t() override;

    // Unknown at the end of input; glo::Terminate_t on Ctrl-C.
    glo::Optional_t<std::wstring> Prompt(std::wstring const& prompt);

    static bool WasInterrupted();
    std::size_t MessageCount() const { return mMessageCount; }

private:
    afx::Answer_t Show(std::wstring const& message, std::vector<afx::Button_t> const& buttons) override;
    bool AskYesOrNo(std::wstring const& question);

    bool mAnswersYes;
    std::size_t mMessageCount = 0;
};

}  // namespace app
