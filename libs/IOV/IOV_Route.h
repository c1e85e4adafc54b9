// A route travels as a header and its waypoints, under A201 with a link between every two of them.
#pragma once

#include <cstdint>
#include <string>

#include "GLO_AutoPtr.h"
#include "IOA_Protocols.h"
#include "VDB_Path.h"

namespace iov {

class RouteHeader_t : public iol::Packet_t {
public:
    static constexpr std::uint16_t mcId = 29;

    RouteHeader_t() : Packet_t(mcId) {}

    // A number that the layout cannot hold raises glo::OutOfRange_t and changes nothing.
    virtual bool CanHold(std::uint32_t /*number*/) const { return true; }
    virtual void AcceptVdbRouteId(vdb::RouteId_t const& key, std::uint32_t number) = 0;

    // The name is in the system encoding, and the key only tells whether there is one. Route zero is the active one.
    virtual void ProduceVdbRouteId(std::string& name, vdb::RouteId_t& key, bool& isRouteZero) const = 0;
};

class RteLink_t : public iol::Packet_t {
public:
    static constexpr std::uint16_t mcId = 98;

    RteLink_t() : Packet_t(mcId) {}

    virtual void AcceptVdbPath(vdb::Path_t const& leg) = 0;
    virtual void ProduceVdbPath(vdb::Path_t& leg) const = 0;  // Without a polyline.
};

// The record of a data type; ioa::DataTypeNotFound_t if there is none.
glo::AutoPtr<RouteHeader_t> MakeRouteHeader(ioa::Protocol_t dataType);
glo::AutoPtr<RteLink_t> MakeRouteLink(ioa::Protocol_t dataType);

}  // namespace iov
