// Questions and messages for the user. The libraries ask; whoever runs them decides how that looks.
#pragma once

#include <string>
#include <vector>

#include "GLO_NonCopyable.h"

namespace afx {

// The low four bits choose the buttons; the rest are hints that a handler does not get.
inline constexpr unsigned gcOk = 0;
inline constexpr unsigned gcOkCancel = 1;
inline constexpr unsigned gcYesNoCancel = 3;
inline constexpr unsigned gcYesNo = 4;
inline constexpr unsigned gcWarning = 0x30;

enum class Answer_t { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

struct Button_t {
    Answer_t answer;
    std::wstring title;  // Localized.
};

// glo::OutOfRange_t for an unknown set of buttons, or an answer that is not among them.
Answer_t Ask(std::wstring const& message, unsigned flags);

inline Answer_t Tell(std::wstring const& message) {
    return Ask(message, gcOk);
}

// Gets every question while it lives. Without one, questions go unseen and get their last button, which declines.
class MessageHandler_t : glo::NonCopyable_t {
public:
    virtual Answer_t Show(std::wstring const& message, std::vector<Button_t> const& buttons) = 0;

protected:
    MessageHandler_t();
    virtual ~MessageHandler_t();

private:
    MessageHandler_t* mFormer;
};

}  // namespace afx
