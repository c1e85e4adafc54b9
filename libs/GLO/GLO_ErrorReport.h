// Where errors and failed assertions go.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "GLO_Assert.h"

namespace glo {

// Runs the resource Scripts/ErrorReport with these five arguments. Without that script nothing happens.
void sendErrorReport(std::wstring const& productName, std::wstring const& version, std::wstring const& partNumber,
                     std::wstring const& sourceFile, std::int32_t line) noexcept;

// The log and the application's description lie in a higher library, which fills these in when it is linked.
struct ErrorHooks_t {
    void (*logError)(Origin_t origin, std::string_view message) noexcept = nullptr;
    void (*reportAssertion)(Origin_t origin) noexcept = nullptr;
};

ErrorHooks_t& ErrorHooks();

}  // namespace glo
