#include "IOL_Exception.h"

#include <sstream>

#include "IOL_Frame.h"

namespace iol {

// The dump is added afterwards, which keeps it out of the debug log.
BadFrame_t::BadFrame_t(Frame_t const& frame, glo::Origin_t origin) : Exception_t({}, origin) {
    std::wostringstream text;
    frame.Write(text);
    AppendMessage(text.view());
}

}  // namespace iol
