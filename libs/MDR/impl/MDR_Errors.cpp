#include "MDR_Errors.h"

#include <utility>

namespace mdr {

Exception_t::Exception_t(char const* file, unsigned short line, std::string text)
    : mFile(file), mLine(line), mText(std::move(text)) {}

void Assert(bool ok, char const* file, unsigned short line) {
    if (!ok) throw Assert_t(file, line);
}

void Check(bool ok, char const* file, unsigned short line) {
    if (!ok) throw Exception_t(file, line);
}

}  // namespace mdr
