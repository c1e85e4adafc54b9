#pragma once

#include <string>

#include "GLO_Resource.h"

namespace tdb {

// The name of the family and of the product that stand for having none.
inline std::wstring NoMapName() {
    return win::Localized({L"No Map", L"TDB"});
}

}  // namespace tdb
