// The errors of the maps library, and the one check that turns a reader status into one.
#pragma once

#include <cstdint>
#include <string>

#include "GLO_Exception.h"

namespace mpl {

class Exception_t : public glo::Exception_t {
public:
    explicit Exception_t(std::wstring const& message = {}, glo::Origin_t origin = {})
        : glo::Exception_t(message, origin) {}

protected:
    Exception_t(std::wstring const& message, std::string subId, glo::Origin_t origin)
        : glo::Exception_t(message, std::move(subId), origin) {}
};

// A map set, product, family or index that cannot be found or opened.
class MapException_t : public Exception_t {
public:
    explicit MapException_t(std::wstring const& message = {}, glo::Origin_t origin = {})
        : Exception_t(message, origin) {}
};

// A reader status that the caller does not accept. The message ends with "Error code: ", the status and "\n"; the
// sub-id is the status.
class MdbException_t : public Exception_t {
public:
    MdbException_t(int status, std::wstring const& message, glo::Origin_t origin = {});

    int Status() const { return mStatus; }

private:
    int mStatus;
};

// A failed lookup of a text in a search index: "Error code: ", the status, "\n", "String: ", the text, "\n".
class SearchException_t : public MdbException_t {
public:
    SearchException_t(int status, std::wstring const& text, glo::Origin_t origin = {});
};

// The reader statuses: 0 success, 1 failure, 2 buffer too small, 3 nothing there, 4 stopped by a callback.
enum class MdbReturnCodes_t {
    Strict,      // Only 0 passes.
    EndAllowed,  // 0, 3 and 4 pass.
    Lenient,     // All but 1 pass.
};

// Raises MdbException_t when the status does not pass, naming the map unless its id is 0.
void MdbAssert(int status, MdbReturnCodes_t kind, std::uint32_t mapId, glo::Origin_t origin = {});

}  // namespace mpl
