// A track travels as its points, under A301 and A302 after a header.
#pragma once

#include <cstdint>
#include <string>

#include "GLO_AutoPtr.h"
#include "IOA_Protocols.h"
#include "VDB_Key.h"
#include "VDB_Track.h"

namespace iov {

// A new segment begins where the receiver's recording was interrupted.
class TrackPoint_t : public iol::Packet_t {
public:
    static constexpr std::uint16_t mcId = 34;

    TrackPoint_t() : Packet_t(mcId) {}

    virtual void AcceptVdbTrackPoint(vdb::Trackpoint_t const& point, bool isNewSegment) = 0;

    // A latitude beyond a pole raises TrackPositionUnknown_t in the layouts where it means "no fix" (D303 and D304),
    // and InvalidUserData_t in the others.
    virtual void ProduceVdbTrackPoint(vdb::Trackpoint_t& point, bool& isNewSegment) const = 0;
};

class TrackHeader_t : public iol::Packet_t {
public:
    static constexpr std::uint16_t mcId = 99;

    TrackHeader_t() : Packet_t(mcId) {}

    static std::string const& DefaultTrackName();

    virtual void AcceptVdbTrack(vdb::TrackId_t const& /*key*/, vdb::Track_t const& /*track*/) {}

    // Replaces all three. The name is in the system encoding; the key has none, and the track has no points.
    virtual void ProduceVdbTrack(std::string& name, vdb::TrackId_t& key, vdb::Track_t& track) const;
};

// The record of a data type; ioa::DataTypeNotFound_t if there is none.
glo::AutoPtr<TrackPoint_t> MakeTrackPoint(ioa::Protocol_t dataType);
glo::AutoPtr<TrackHeader_t> MakeTrackHeader(ioa::Protocol_t dataType);

}  // namespace iov
