// What the transfers of all kinds share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "GLO_Resource.h"
#include "IOA_Phase.h"
#include "IOV_Route.h"
#include "IOV_Track.h"
#include "IOV_Waypoint.h"

namespace iov {

inline constexpr std::size_t gcMostSentRecords = 32'767;

// A kind of user data.
struct Kind_t {
    std::uint16_t command;
    ioa::Phase_t phase;
    wchar_t const* limitMessage;
    std::uint32_t mostReceived = std::numeric_limits<std::uint32_t>::max();  // Further records are passed over.
    glo::Optional_t<std::int32_t> endTimeout = {};  // For sending "complete", if the link's own is too short.
};

struct RouteRecords_t {
    glo::AutoPtr<RouteHeader_t> header;
    glo::AutoPtr<Waypoint_t> waypoint;
    glo::AutoPtr<RteLink_t> link;  // Only under A201.
};

struct TrackRecords_t {
    glo::AutoPtr<TrackHeader_t> header;
    glo::AutoPtr<TrackPoint_t> point;
};

// Our texts are kept with the database's.
inline win::ResourceId_t TextId(std::wstring english) {
    return {std::move(english), L"VDB"};
}

// A name that is no valid text raises win::Error_t. Its item is set aside and stored after the others, with a mended
// name, so that it cannot take the name of a sound one.
inline vdb::Name_t ExactName(std::string const& received) {
    return vdb::Name_t(glo::wstring(received, win::SystemEncoding(), false));
}

inline vdb::Name_t MendedName(std::string const& received) {
    return vdb::Name_t(glo::wstring(received, win::SystemEncoding(), true));
}

}  // namespace iov
