#pragma once

#include <cstdint>

#include "IOA_Exception.h"
#include "IOA_Protocols.h"

namespace iov {

inline constexpr ioa::Protocol_t scProtocolA100 = {'A', 100};  // Waypoints.
inline constexpr ioa::Protocol_t scProtocolA101 = {'A', 101};  // Category names.
inline constexpr ioa::Protocol_t scProtocolA200 = {'A', 200};  // Routes.
inline constexpr ioa::Protocol_t scProtocolA201 = {'A', 201};  // Routes with links.
inline constexpr ioa::Protocol_t scProtocolA300 = {'A', 300};  // The track log.
inline constexpr ioa::Protocol_t scProtocolA301 = {'A', 301};  // Tracks with headers.
inline constexpr ioa::Protocol_t scProtocolA302 = {'A', 302};  // The same, only from the receiver.
inline constexpr ioa::Protocol_t scProtocolA400 = {'A', 400};  // Proximity waypoints.

// The number of an entry that stands where a data type belongs.
inline std::uint16_t DataTypeNumber(ioa::Protocol_t entry, glo::Origin_t origin = {}) {
    if (entry.tag != 'D') throw ioa::DataTypeNotFound_t(origin);
    return entry.number;
}

}  // namespace iov
