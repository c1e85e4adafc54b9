// The headers of the database's documents. No reader here looks at the magic or refuses a data version.
#pragma once

#include <string>

#include "DOC_Info.h"

namespace vdb {

doc::Info_t const& DocInfo();       // Data version 109.
doc::Info_t const& PreviousInfo();  // 108.
doc::Info_t const& QtxInfo();       // 105, in the header of a receiver's map list.

// The version that users know: "1" to "3". Only for our magic and the data versions 107 to 109.
std::wstring ExternalVdbVersion(doc::Info_t const& info);

std::wstring FutureVersionMessage();
std::wstring const& PreviousVersionMessage();

}  // namespace vdb
