/*
 * Turns a data type number into the record object that reads and writes waypoints in that layout,
 * and picks the packet id that goes with the protocol. MakeWaypoint chooses the class, and a
 * transfer then reuses the one record for a whole list. Waypoint_t itself handles the position;
 * producing a waypoint from an invalid one ends in InvalidUserData_t.
 */
#include "IOV_Waypoint.h"

#include "IOV_D100.h"
#include "IOV_D108.h"
#include "IOV_D150.h"
#include "IOV_Exception.h"
#include "IOV_Protocols.h"

namespace iov {
namespace {

constexpr std::uint16_t cProximityPacketId = 19;
constexpr std::uint16_t cRoutePointPacketId = 30;
constexpr std::uint16_t cWaypointPacketId = 35;

template <class Record>
glo::AutoPtr<Waypoint_t> Make(ioa::Protocol_t protocol) {
    return std::make_unique<Record>(protocol);
}

}  // namespace

std::uint16_t Waypoint_t::GetPacketId(ioa::Protocol_t protocol) {
    // The same layout can travel under several protocols, so the id follows the protocol: D108
    // goes as packet 35 under A100 but as 30 within an A200 route.
    if (protocol == scProtocolA100) return cWaypointPacketId;
    if (protocol == scProtocolA400) return cProximityPacketId;
    glo::Assert(protocol == scProtocolA200 || protocol == scProtocolA201);
    return cRoutePointPacketId;
}

void Waypoint_t::AcceptVdbWaypoint(vdb::WaypointId_t const& /*key*/, vdb::Waypoint_t const& waypoint) {
    mPosition = Position_t(waypoint.position);
}

void Waypoint_t::ProduceVdbWaypoint(std::string& name, vdb::WaypointId_t& key, vdb::Waypoint_t& waypoint) const {
    // The outputs are cleared before the check because ReceiveWaypoints reuses them from record to
    // record; otherwise values of the previous waypoint could remain.
    name.clear();
    key = {};
    waypoint = {};
    if (!mPosition.IsValid()) throw InvalidUserData_t(InvalidUserData_t::DataType_t::Waypoint);
    waypoint.position = mPosition;
}

glo::AutoPtr<Waypoint_t> MakeWaypoint(ioa::Protocol_t dataType, ioa::Protocol_t protocol,
                                      ioa::Protocols_t const& capabilities) {
    switch (DataTypeNumber(dataType)) {
        case 100: return Make<D100Wpt_t>(protocol);
        case 101: return Make<D101Wpt_t>(protocol);
        case 102: return Make<D102Wpt_t>(protocol);
        case 103: return Make<D103Wpt_t>(protocol);
        case 104: return Make<D104Wpt_t>(protocol);
        case 105: return Make<D105Wpt_t>(protocol);
        case 106: return Make<D106Wpt_t>(protocol);
        case 107: return Make<D107Wpt_t>(protocol);
        case 108: return Make<D108Wpt_t>(protocol);
        // Data type 109 has two classes, and the capabilities decide between them. A number
        // without a case raises DataTypeNotFound_t.
        case 109: return capabilities.SupportsAutoRouting() ? Make<D109BWpt_t>(protocol) : Make<D109Wpt_t>(protocol);
        case 110: return Make<D110Wpt_t>(protocol);
        case 150: return Make<D150Wpt_t>(protocol);
        case 151: return Make<D151Wpt_t>(protocol);
        case 152: return Make<D152Wpt_t>(protocol);
        case 154: return Make<D154Wpt_t>(protocol);
        case 155: return Make<D155Wpt_t>(protocol);
        case 400: return Make<D400Prx_t>(protocol);
        case 403: return Make<D403Prx_t>(protocol);
        default: throw ioa::DataTypeNotFound_t();
    }
}

}  // namespace iov
