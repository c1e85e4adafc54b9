#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "GLO_AutoPtr.h"
#include "GLO_NonCopyable.h"
#include "IOA_Channel.h"

namespace vdb {
class Database_t;
class Track_t;
}  // namespace vdb

namespace win {
class ResourceId_t;
}

namespace iov {

class D120WptCat_t;
class TrackPoint_t;
class Waypoint_t;
struct BadWaypoint_t;
struct Kind_t;
struct OutgoingRoute_t;
struct RouteRecords_t;
struct TrackRecords_t;

// Moves the user's data between a receiver and a database. A kind of data for which the receiver lists no protocol is
// passed over. A failure ends the transfer, and what was stored or sent before it stays; only of a cancel is the
// receiver told. Call DelayForUnit() between two of these operations.
class Channel_t : public ioa::Channel_t, public glo::NonCopyable_t {
public:
    explicit Channel_t(iol::Link_t& link) : ioa::Channel_t(link) {}

    // Proximity waypoints, waypoints and the names of the categories, which are kept in the settings.
    // Of several waypoints with one name the first is kept. Only the user's own are sent.
    void GetAllWaypoints(vdb::Database_t& database, ioa::Progress_t& progress);
    void SendAllWaypoints(vdb::Database_t const& database, ioa::Progress_t& progress);

    // Routes bring their waypoints with them.
    void GetRoutes(vdb::Database_t& database, ioa::Progress_t& progress);
    void SendRoutes(vdb::Database_t const& database, ioa::Progress_t& progress);

    // Each segment of a received track becomes a track of its own.
    void GetTracks(vdb::Database_t& database, ioa::Progress_t& progress);
    void SendTracks(vdb::Database_t const& database, ioa::Progress_t& progress);

    // Copies the receiver's list of its maps. If it has none, the file is empty and the current phase complete.
    void GetMaps(std::wstring const& localPath, ioa::Progress_t& progress);

private:
    // The records that the receiver announces for a listed protocol.
    bool IsListed(ioa::Protocol_t protocol) const { return Protocols().Contains(protocol); }
    ioa::Protocol_t DataType(ioa::Protocol_t protocol, std::ptrdiff_t place) const;
    glo::AutoPtr<Waypoint_t> MakeA100Types() const;
    D120WptCat_t MakeA101Types() const;
    RouteRecords_t MakeA200Types() const;
    RouteRecords_t MakeA201Types() const;
    glo::AutoPtr<TrackPoint_t> MakeA300Types() const;
    TrackRecords_t MakeA301Or302Types(ioa::Protocol_t protocol) const;
    glo::AutoPtr<Waypoint_t> MakeA400Types() const;

    // What surrounds the records of every transfer. Nothing is sent of a kind without records.
    std::uint32_t RequestRecords(Kind_t const& kind, ioa::Progress_t& progress);
    void Receive(Kind_t const& kind, ioa::Progress_t& progress,
                 std::function<void(std::uint32_t count)> const& records);
    void Send(Kind_t const& kind, std::size_t count, ioa::Progress_t& progress, std::function<void()> const& records);
    void SendRecordCount(std::size_t count, win::ResourceId_t const& limitMessage);
    iol::Packet_t const* GetOneOf(iol::Link_t::Packets_t const& records) { return *Link().GetPacket(records); }

    void ReceiveA100(vdb::Database_t& database, ioa::Progress_t& progress, std::vector<BadWaypoint_t>& refused);
    void ReceiveA400(vdb::Database_t& database, ioa::Progress_t& progress, std::vector<BadWaypoint_t>& refused);
    void ReceiveWaypoints(Kind_t const& kind, Waypoint_t& record, vdb::Database_t& database, ioa::Progress_t& progress,
                          std::vector<BadWaypoint_t>& refused);
    void ReceiveA101(ioa::Progress_t& progress);
    void SendA100(vdb::Database_t const& database, ioa::Progress_t& progress);
    void SendA400(vdb::Database_t const& database, ioa::Progress_t& progress);
    void SendWaypoints(Kind_t const& kind, Waypoint_t& record, vdb::Database_t const& database,
                       ioa::Progress_t& progress);
    void SendA101(ioa::Progress_t& progress);

    void ReceiveA200(vdb::Database_t& database, ioa::Progress_t& progress);
    void ReceiveA201(vdb::Database_t& database, ioa::Progress_t& progress);
    void SendA200(vdb::Database_t const& database, ioa::Progress_t& progress);
    void SendA201(vdb::Database_t const& database, ioa::Progress_t& progress);
    void SendRoute(OutgoingRoute_t const& route, RouteRecords_t const& records, vdb::Database_t const& database,
                   ioa::Progress_t& progress);

    void ReceiveA300(vdb::Database_t& database, ioa::Progress_t& progress);
    void ReceiveA301Or302(ioa::Protocol_t protocol, vdb::Database_t& database, ioa::Progress_t& progress);
    void SendA300(vdb::Database_t const& database, ioa::Progress_t& progress);
    void SendA301(vdb::Database_t const& database, ioa::Progress_t& progress);
    void SendPoints(vdb::Track_t const& track, TrackPoint_t& record, ioa::Progress_t& progress);

    // From a waypoint's name as it came, which was no valid text, to the name that it was stored under.
    std::map<std::string, std::wstring> mRejectedNames;
};

}  // namespace iov
