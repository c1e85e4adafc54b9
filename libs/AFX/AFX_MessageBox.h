// The message box that a caller hands to a long operation of the libraries, which shows what went wrong through it.
#pragma once

#include <string>

namespace tui {

class MessageBoxIntf_t {
public:
    virtual ~MessageBoxIntf_t() = default;

    // The style is the buttons and hints of afx::Ask; what the answer means is the caller's.
    virtual unsigned Show(std::wstring const& text, unsigned style, unsigned defaultAnswer) = 0;
};

}  // namespace tui
