/*
 * Moves routes between the receiver and the database under protocols A200 and A201. Receiving
 * passes each record to a RouteCollector_t, and the set of awaited packets enforces a legal order
 * of records. Sending first lists the routes as OutgoingRoute_t, counts their records for the
 * announcement, and then sends them one by one through SendRoute. The count and the sending must
 * agree, so both work from the same entries.
 */
#include <vector>

#include "IOV_Channel.h"
#include "IOV_Protocols.h"
#include "IOV_RouteCollector.h"
#include "IOV_Transfer.h"

namespace iov {

// A route with its number and the entries that are to be sent. Counting and sending both go by it.
struct OutgoingRoute_t {
    // A receiver that cannot calculate routes has no use for the nodes of a calculated one.
    OutgoingRoute_t(vdb::RouteTable_t::value_type const& stored, std::uint32_t givenNumber,
                    vdb::Database_t const& database, ioa::Protocols_t const& capabilities)
        : id(stored.first), route(stored.second), number(givenNumber), hasNodes(capabilities.SupportsAutoRouting()) {
        // The last argument tells the iterator whether to pass over the nodes, so entries holds
        // just what will be sent.
        for (auto entry = route.begin(); entry != route.end(); route.AdvanceIterator(database, entry, !hasNodes)) {
            entries.push_back(entry);
        }
    }

    // These references and the iterators below point into the database, which must stay unchanged
    // until the route is sent.
    vdb::RouteId_t const& id;
    vdb::Route_t const& route;
    std::uint32_t number;
    bool hasNodes;
    std::vector<vdb::Route_t::const_iterator> entries;  // The database has no empty routes.
};

namespace {

constexpr std::int32_t cRouteTimeout = 15'000;  // Milliseconds. A receiver may calculate while it takes a route.

constexpr Kind_t cRoutes = {
    .command = ioa::gcTransferRtesCmd,
    .phase = ioa::Phase_t::Routes,
    .limitMessage =
        L"The maximum number of routes and via points that can be sent is 32,767.\n"
        L"Please remove some routes and via points and try your transfer again.",
    .endTimeout = cRouteTimeout,
};

std::size_t RecordCount(std::vector<OutgoingRoute_t> const& routes, RouteRecords_t const& records) {
    std::size_t count = 0;
    for (OutgoingRoute_t const& route : routes) {
        std::size_t const waypoints = route.entries.size();
        // One header, the waypoints, and a link between each two neighbours: three entries make 1
        // + 3 + 2 = 6 records with links and 4 without. A route needs at least one entry, as
        // waypoints - 1 would wrap round at zero. SendRoute must advance the progress by the same
        // number.
        count += 1 + waypoints + (records.link ? waypoints - 1 : 0);
    }
    return count;
}

}  // namespace

void Channel_t::GetRoutes(vdb::Database_t& database, ioa::Progress_t& progress) {
    CheckCommandProtocol();
    // A200 wins if both protocols are listed. With neither, nothing is transferred.
    if (IsListed(scProtocolA200)) return ReceiveA200(database, progress);
    if (IsListed(scProtocolA201)) return ReceiveA201(database, progress);
}

void Channel_t::ReceiveA200(vdb::Database_t& database, ioa::Progress_t& progress) {
    RouteRecords_t const records = MakeA200Types();
    RouteCollector_t collector(database, mRejectedNames);
    AbortOnCancel([&] {
        std::uint32_t count = RequestRecords(cRoutes, progress);
        if (count == 0) return;  // Without waiting for "complete".

        // Only a header is accepted at first, because the collector cannot append before a route
        // has begun.
        for (iol::Link_t::Packets_t awaited = {records.header.get()}; count > 0; --count, ++progress) {
            // GetOneOf returns the address of the record that it filled, so comparing pointers
            // tells the kind.
            if (GetOneOf(awaited) == records.header.get()) {
                collector.BeginRoute(*records.header);
                awaited = {records.header.get(), records.waypoint.get()};
            } else {
                collector.Append(*records.waypoint);
            }
        }
        GetXferCmplt(cRoutes.command);
    });
    // Saving waits for the whole transfer, since the twin of the active route may be any of the
    // numbered ones. The refused routes come last, so their mended names are fitted around the
    // names already stored.
    collector.SaveAllRoutes();
    collector.InsertBadRoutes();
}

void Channel_t::ReceiveA201(vdb::Database_t& database, ioa::Progress_t& progress) {
    RouteRecords_t const records = MakeA201Types();
    RouteCollector_t collector(database, mRejectedNames);
    Receive(cRoutes, progress, [&](std::uint32_t count) {
        vdb::Path_t leg;
        // The awaited set works as a small state machine. After a header comes a waypoint or
        // another header, after a waypoint a link or a header, and after a link only a waypoint. A
        // link therefore never follows a header directly.
        for (iol::Link_t::Packets_t awaited = {records.header.get()}; count > 0; --count, ++progress) {
            iol::Packet_t const* const record = GetOneOf(awaited);
            if (record == records.header.get()) {
                // Saves the previous route; before the first header there is none, and the call
                // does nothing.
                collector.SaveRoute();
                collector.BeginRoute(*records.header);
                awaited = {records.header.get(), records.waypoint.get()};
            } else if (record == records.waypoint.get()) {
                collector.Append(*records.waypoint, leg);
                awaited = {records.header.get(), records.link.get()};
            } else {
                records.link->ProduceVdbPath(leg);
                awaited = {records.waypoint.get()};
            }
        }
        // No header follows the last route, so it has to be saved here.
        collector.SaveRoute();
    });
    collector.InsertBadRoutes();
}

void Channel_t::SendRoutes(vdb::Database_t const& database, ioa::Progress_t& progress) {
    CheckCommandProtocol();
    // SendA201 relies on this test, as it looks at the last element of its list.
    if (database.Routes().empty()) return;
    if (IsListed(scProtocolA200)) return SendA200(database, progress);
    if (IsListed(scProtocolA201)) return SendA201(database, progress);
}

// Number 0 is kept for the active route. Routes beyond the header's last number stay behind.
void Channel_t::SendA200(vdb::Database_t const& database, ioa::Progress_t& progress) {
    RouteRecords_t const records = MakeA200Types();
    auto const& active = database.ActiveRoute();
    std::vector<OutgoingRoute_t> routes;
    // The id of the active route must be present among the stored routes, because the result of
    // find is used unchecked.
    if (active.IsKnown()) routes.emplace_back(*database.Routes().find(active.Value().id), 0, database, Protocols());

    std::uint32_t number = 1;
    for (auto const& stored : database.Routes()) {
        if (!records.header->CanHold(number)) break;
        // An active route that is not also stored went out as number 0 and uses up no other
        // number. With routes A, B and C and A active, A gets 0, B 1 and C 2. If A is also stored,
        // it goes out twice, as 0 and as 1.
        bool const isOnlyActive = active.IsKnown() && active.Value().id == stored.first && !active.Value().isAlsoStored;
        if (!isOnlyActive) routes.emplace_back(stored, number++, database, Protocols());
    }

    Send(cRoutes, RecordCount(routes, records), progress, [&] {
        for (OutgoingRoute_t const& route : routes) SendRoute(route, records, database, progress);
    });
}

void Channel_t::SendA201(vdb::Database_t const& database, ioa::Progress_t& progress) {
    RouteRecords_t const records = MakeA201Types();
    std::vector<OutgoingRoute_t> routes;
    std::uint32_t number = 0;
    for (auto const& stored : database.Routes()) routes.emplace_back(stored, number++, database, Protocols());

    // Refuse now, not when the receiver waits for the rest. Too many records have a better message of their own.
    std::size_t const count = RecordCount(routes, records);
    // Numbers rise from 0, so the last route has the highest, and testing it covers the rest. A
    // header with a one-byte number takes 256 routes, 0 to 255.
    if (count <= gcMostSentRecords && !records.header->CanHold(routes.back().number)) throw glo::OutOfRange_t();

    Send(cRoutes, count, progress, [&] {
        for (OutgoingRoute_t const& route : routes) SendRoute(route, records, database, progress);
    });
}

void Channel_t::SendRoute(OutgoingRoute_t const& route, RouteRecords_t const& records, vdb::Database_t const& database,
                          ioa::Progress_t& progress) {
    records.header->AcceptVdbRouteId(route.id, route.number);
    SendPacket(*records.header);
    for (auto const entry : route.entries) {
        // The extended id is what marks a node. Anything else goes as a plain via with a direct leg.
        bool const isNode = route.hasNodes && entry->id.IsRouteNode();
        // The key is copied because the extended id may be removed from it, and the stored entry
        // must not change.
        vdb::WaypointId_t key = entry->id;
        if (!isNode) key.extFeatureId = {};
        records.waypoint->AcceptVdbWaypoint(key, route.route.Waypoint(entry, database));
        Link().SendPacket(*records.waypoint, cRouteTimeout);
        ++progress;

        // There is no link after the last waypoint, which matches the waypoints - 1 in
        // RecordCount.
        if (!records.link || entry == route.entries.back()) continue;
        records.link->AcceptVdbPath(isNode ? entry->path : vdb::Path_t());
        Link().SendPacket(*records.link, cRouteTimeout);
        ++progress;
    }
    ++progress;  // For the header.
}

}  // namespace iov
