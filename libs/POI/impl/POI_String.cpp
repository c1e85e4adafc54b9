#include "POI_String.h"

#include <cstdint>

namespace poi {

String_t::String_t(std::wstring_view text) : mBytes(glo::string(text, win::SystemEncoding())) {
    if (mBytes.size() > UINT16_MAX)
        mBytes.resize(glo::CutAtCharacter(mBytes, win::SystemEncoding(), UINT16_MAX).size());
}

void String_t::Write(bin::ostream& out) const {
    (out << static_cast<std::uint16_t>(mBytes.size())).write(mBytes);
}

}  // namespace poi
