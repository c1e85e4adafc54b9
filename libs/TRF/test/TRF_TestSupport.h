// Helpers shared by the traffic tests.
#pragma once

#include <string>

#include "TRF_Errors.h"

namespace trftest {

// The message of the Assert_t that `action` raises, or "" when it raises none.
template <typename Action_t>
std::string Failure(Action_t&& action) {
    try {
        action();
    } catch (trf::Assert_t const& error) {
        return error.Message();
    }
    return "";
}

inline std::string Narrow(std::wstring const& path) {
    return std::string(path.begin(), path.end());
}

}  // namespace trftest
