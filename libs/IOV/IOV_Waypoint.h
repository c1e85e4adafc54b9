#pragma once

#include <cstdint>
#include <string>

#include "GLO_AutoPtr.h"
#include "IOA_Protocols.h"
#include "IOV_Position.h"
#include "VDB_Path.h"
#include "VDB_Waypoint.h"

namespace iov {

// A stored waypoint, a point of a route or a proximity waypoint, in one of the layouts that receivers use.
// Like every record it is filled from the database by Accept... and then sent, or received and then turned into the
// database's values by Produce....
class Waypoint_t : public iol::Packet_t {
public:
    explicit Waypoint_t(ioa::Protocol_t protocol) : Packet_t(GetPacketId(protocol)) {}

    static std::uint16_t GetPacketId(ioa::Protocol_t protocol);  // Of A100, A200, A201 or A400.

    virtual void AcceptVdbWaypoint(vdb::WaypointId_t const& key, vdb::Waypoint_t const& waypoint);

    // Replaces all three. The key is left without a name: that comes apart, in the system encoding, as it may not be
    // valid text. A latitude beyond a pole raises InvalidUserData_t.
    virtual void ProduceVdbWaypoint(std::string& name, vdb::WaypointId_t& key, vdb::Waypoint_t& waypoint) const;

    // The leg that leads here, where a route has no link records.
    virtual void AcceptVdbPath(vdb::Path_t const& /*path*/) {}
    virtual void ProduceVdbPath(vdb::Path_t& path) const { path = {}; }

    // Whether the receiver has no other waypoint of this name.
    virtual bool IsUniquenessGuaranteed() const { return true; }

protected:
    Position_t mPosition;
};

// The record of a data type, to travel under a protocol; ioa::DataTypeNotFound_t if there is none.
glo::AutoPtr<Waypoint_t> MakeWaypoint(ioa::Protocol_t dataType, ioa::Protocol_t protocol,
                                      ioa::Protocols_t const& capabilities);

}  // namespace iov
