/*
 * Throws an exception whose text is the message, a newline, then "At file:line", whenever a
 * checked condition is false.
 */
#include "TRF_Errors.h"

namespace trf {

Assert_t::Assert_t(char const* message, char const* file, unsigned short line)
    : mMessage(message), mFile(file), mLine(line) {
    mText = std::string(message) + "\nAt " + file + ":" + std::to_string(line);
}

void RuntimeErrorCheck(bool ok, char const* message, char const* file, unsigned short line) {
    if (!ok) throw Assert_t(message, file, line);
}

}  // namespace trf
