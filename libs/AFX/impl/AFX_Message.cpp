/*
 * Turns the flags into a list of buttons, puts the question to the newest living handler and
 * checks that its answer is among those buttons.
 */
#include "AFX_Message.h"

#include <algorithm>
#include <utility>

#include "GLO_Exception.h"
#include "GLO_Resource.h"

namespace afx {
namespace {

constexpr unsigned cButtonBits = 0xF;

MessageHandler_t* sHandler = nullptr;

Button_t Button(Answer_t answer, wchar_t const* title) {
    return {answer, win::Localized({title, L"AFX_mac"})};
}

// The order matters: Ask takes the last button when there is no handler, so gcYesNoCancel ends in
// No, not Cancel.
std::vector<Button_t> Buttons(unsigned flags) {
    using enum Answer_t;
    // The mask drops the hints: 0x33 becomes 3, which offers Yes, Cancel and No.
    switch (flags & cButtonBits) {
        case gcOk: return {Button(Ok, L"OK")};
        case gcOkCancel: return {Button(Ok, L"OK"), Button(Cancel, L"Cancel")};
        case gcYesNoCancel: return {Button(Yes, L"Yes"), Button(Cancel, L"Cancel"), Button(No, L"No")};
        case gcYesNo: return {Button(Yes, L"Yes"), Button(No, L"No")};
        default: throw glo::OutOfRange_t();
    }
}

}  // namespace

Answer_t Ask(std::wstring const& message, unsigned flags) {
    std::vector<Button_t> const buttons = Buttons(flags);
    Answer_t const answer = sHandler ? sHandler->Show(message, buttons) : buttons.back().answer;
    if (std::ranges::find(buttons, answer, &Button_t::answer) == buttons.end()) throw glo::OutOfRange_t();
    return answer;
}

// Handlers nest: each keeps the one it displaced and its destructor puts that back, so they must
// end in reverse order of construction.
MessageHandler_t::MessageHandler_t() : mFormer(std::exchange(sHandler, this)) {}

MessageHandler_t::~MessageHandler_t() {
    sHandler = mFormer;
}

}  // namespace afx
