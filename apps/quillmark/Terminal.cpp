#include "Terminal.h"

#include <atomic>
#include <iostream>

#include "GLO_Exception.h"
#include "GLO_Text.h"
#include "Platform_Encoding.h"
#include "Platform_Process.h"

namespace app {
namespace {

// The event is consumed by whoever sees it first, so the flag remembers why it was set.
constinit std::atomic<bool> sWasInterrupted = false;
constinit std::atomic<thr::Event_t const*> sCancel = nullptr;

void Interrupt() {
    sWasInterrupted = true;
    if (thr::Event_t const* const cancel = sCancel) cancel->Set();
}

}  // namespace

void PrintResult(std::wstring const& text) {
    std::cout << platform::ToNative(text) << std::endl;
}

void Say(std::wstring const& text) {
    std::cerr << platform::ToNative(text + L'\n');
}

Terminal_t::Terminal_t(bool answersYes, thr::Event_t const& cancel) : mAnswersYes(answersYes) {
    sCancel = &cancel;
    platform::OnInterrupt(Interrupt);
}

Terminal_t::~Terminal_t() {
    sCancel = nullptr;
}

glo::Optional_t<std::wstring> Terminal_t::Prompt(std::wstring const& prompt) {
    std::cerr << platform::ToNative(prompt + L' ');
    std::string line;
    bool const hasLine = !WasInterrupted() && std::getline(std::cin, line);
    if (!hasLine || !platform::IsInputATerminal()) Say(platform::FromNative(line));  // What a terminal would echo.
    if (WasInterrupted()) throw glo::Terminate_t();
    if (!hasLine) return {};

    std::wstring answer = glo::tolowerstr(platform::FromNative(line));
    utl::TrimBeginEndSpace(answer);
    return answer;
}

bool Terminal_t::WasInterrupted() {
    return sWasInterrupted;
}

afx::Answer_t Terminal_t::Show(std::wstring const& message, std::vector<afx::Button_t> const& buttons) {
    ++mMessageCount;
    if (buttons.size() == 1) {
        Say(message);
        return buttons.front().answer;
    }
    // Every question has its Yes first and its No last.
    return (AskYesOrNo(message) ? buttons.front() : buttons.back()).answer;
}

bool Terminal_t::AskYesOrNo(std::wstring const& question) {
    if (mAnswersYes || !platform::IsInputATerminal()) {
        Say(question + (mAnswersYes ? L" Yes." : L" No: there is no terminal to ask on, and no --yes."));
        return mAnswersYes;
    }
    for (;;) {
        std::wstring const answer = Prompt(question + L" [y/N]").ValueOr(L"");
        if (answer == L"y" || answer == L"yes") return true;
        if (answer.empty() || answer == L"n" || answer == L"no") return false;
    }
}

}  // namespace app
