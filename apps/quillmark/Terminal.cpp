#include "Terminal.h"

#include <atomic>
#include <iostream>

#include "GLO_Exception.h"
#include "GLO_Text.h"
#include "Platform_Encoding.h"
#include "Platform_Process.h"
#include "Progress.h"

namespace app {
namespace {

// The event is consumed by whoever sees it first, so the flag remembers why it was set.
constinit std::atomic<bool> sWasInterrupted = false;
constinit std::atomic<thr::Event_t const*> sCancel = nullptr;

// Names come from files and folders, and a terminal would obey the escape sequences in them. Stray bytes of a name
// that is not UTF-8 stand in the range U+DC80 to U+DCFF; those of the C1 controls are shown as "?" too.
std::string Printable(std::wstring text) {
    for (wchar_t& character : text) {
        bool const isControl = (character < 0x20 && character != L'\n' && character != L'\t') ||
                               (character >= 0x7F && character < 0xA0) || (character >= 0xDC80 && character < 0xDCA0);
        if (isControl) character = L'?';
    }
    return platform::ToNative(text);
}

void Interrupt() {
    sWasInterrupted = true;
    if (thr::Event_t const* const cancel = sCancel) cancel->Set();
}

}  // namespace

void PrintResult(std::wstring const& text) {
    ClearProgressLine();
    std::cout << Printable(text) << std::endl;
}

void Say(std::wstring const& text) {
    ClearProgressLine();
    std::cerr << Printable(text + L'\n');
}

Terminal_t::Terminal_t(bool answersYes, thr::Event_t const& cancel) : mAnswersYes(answersYes) {
    sCancel = &cancel;
    platform::OnInterrupt(Interrupt);
}

Terminal_t::~Terminal_t() {
    sCancel = nullptr;
}

glo::Optional_t<std::wstring> Terminal_t::Prompt(std::wstring const& prompt) {
    ClearProgressLine();
    std::cerr << Printable(prompt + L' ');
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
