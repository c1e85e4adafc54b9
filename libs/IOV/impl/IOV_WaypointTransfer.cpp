/*
 * Carries waypoints, proximity waypoints and category names between a receiver and the database,
 * in both directions. For a kind whose protocol is listed, the shared Receive and Send run a
 * lambda that handles the records, with one record object reused throughout. Items refused with
 * win::Error_t are collected across the first two lists and stored at the end under mended names.
 * mRejectedNames keeps what became of the received names, for the routes that follow, so waypoints
 * must be fetched before routes.
 */
#include <algorithm>

#include "IOV_Category.h"
#include "IOV_Channel.h"
#include "IOV_Protocols.h"
#include "IOV_Transfer.h"
#include "VDB_CategoryNames.h"
#include "VDB_Database.h"

namespace iov {

// A received waypoint that could not be stored as it came.
struct BadWaypoint_t {
    std::string name;
    vdb::WaypointId_t key;
    vdb::Waypoint_t waypoint;
};

namespace {

constexpr wchar_t cTooManyWaypoints[] =
    L"The maximum number of waypoints that can be sent is 32,767.\n"
    L"Please remove some waypoints and try your transfer again.";
constexpr wchar_t cTooManyProximities[] =
    L"The maximum number of proximity waypoints that can be sent is 32.767.\n"
    L"Please remove some proximity waypoints and try your transfer again.";

constexpr Kind_t cWaypoints = {ioa::gcTransferWptsCmd, ioa::Phase_t::Waypoints, cTooManyWaypoints};
constexpr Kind_t cProximities = {ioa::gcTransferPrxCmd, ioa::Phase_t::ProximityWaypoints, cTooManyProximities};
// Caps the records taken at the number of categories, so the index in ReceiveA101 cannot run past
// the last one.
constexpr Kind_t cCategories = {ioa::gcTransferWptCatsCmd, ioa::Phase_t::CategoryNames, cTooManyWaypoints,
                                vdb::gcCategoryCount};

bool IsProximity(Kind_t const& kind) {
    return kind.command == cProximities.command;
}

}  // namespace

// Proximity waypoints come first, so that one which is in both lists keeps its distance.
void Channel_t::GetAllWaypoints(vdb::Database_t& database, ioa::Progress_t& progress) {
    CheckCommandProtocol();
    mRejectedNames.clear();
    std::vector<BadWaypoint_t> refused;
    ReceiveA400(database, progress, refused);
    DelayForUnit();
    ReceiveA100(database, progress, refused);
    DelayForUnit();
    ReceiveA101(progress);

    for (auto& [name, key, waypoint] : refused) {
        key.name = MendedName(name);
        if (database.Waypoints().contains(key)) database.wpt_unique_key(key);
        // If the same raw name was refused twice, the first mapping stays.
        mRejectedNames.try_emplace(name, key.name.Str());
        database.wpt_insert(key, waypoint);
    }
}

void Channel_t::ReceiveA100(vdb::Database_t& database, ioa::Progress_t& progress, std::vector<BadWaypoint_t>& refused) {
    if (IsListed(scProtocolA100)) ReceiveWaypoints(cWaypoints, *MakeA100Types(), database, progress, refused);
}

void Channel_t::ReceiveA400(vdb::Database_t& database, ioa::Progress_t& progress, std::vector<BadWaypoint_t>& refused) {
    if (IsListed(scProtocolA400)) ReceiveWaypoints(cProximities, *MakeA400Types(), database, progress, refused);
}

void Channel_t::ReceiveWaypoints(Kind_t const& kind, Waypoint_t& record, vdb::Database_t& database,
                                 ioa::Progress_t& progress, std::vector<BadWaypoint_t>& refused) {
    Receive(kind, progress, [&](std::uint32_t count) {
        std::string name;
        vdb::WaypointId_t key;
        vdb::Waypoint_t waypoint;
        for (; count > 0; --count, ++progress) {
            GetPacket(record);
            record.ProduceVdbWaypoint(name, key, waypoint);
            // Layouts such as D110 serve both lists and have a field for the distance, so what the
            // plain list delivers there is dropped.
            if (!IsProximity(kind)) waypoint.proximity.MakeUnknown();
            try {
                // The catch covers the conversion of the name as well as the insertion; either way
                // the waypoint waits in the refused list while the loop goes on.
                key.name = ExactName(name);
                // A key already present is left as it is, so the first waypoint of a name wins.
                if (!database.Waypoints().contains(key)) database.wpt_insert(key, waypoint);
            } catch (win::Error_t const&) {
                refused.push_back({name, key, waypoint});
            }
        }
    });
}

void Channel_t::ReceiveA101(ioa::Progress_t& progress) {
    if (!IsListed(scProtocolA101)) return;
    D120WptCat_t record = MakeA101Types();
    Receive(cCategories, progress, [&](std::uint32_t count) {
        // The record holds no number of its own; its place in the sequence is the category's
        // index.
        for (std::size_t index = 0; index < count; ++index, ++progress) {
            GetPacket(record);
            record.ProduceWaypointCategoryName(index);
        }
    });
}

void Channel_t::SendAllWaypoints(vdb::Database_t const& database, ioa::Progress_t& progress) {
    CheckCommandProtocol();
    SendA400(database, progress);
    DelayForUnit();
    SendA100(database, progress);
    DelayForUnit();
    SendA101(progress);
}

void Channel_t::SendA100(vdb::Database_t const& database, ioa::Progress_t& progress) {
    if (database.wpt_UserEmpty()) return;
    if (IsListed(scProtocolA100)) SendWaypoints(cWaypoints, *MakeA100Types(), database, progress);
}

void Channel_t::SendA400(vdb::Database_t const& database, ioa::Progress_t& progress) {
    if (IsListed(scProtocolA400)) SendWaypoints(cProximities, *MakeA400Types(), database, progress);
}

void Channel_t::SendWaypoints(Kind_t const& kind, Waypoint_t& record, vdb::Database_t const& database,
                              ioa::Progress_t& progress) {
    // Both the announced count and the loop use this test, so the two cannot disagree. An airport
    // with a distance is left out because it is no user waypoint.
    auto const isSent = [&](vdb::WaypointTable_t::value_type const& stored) {
        return stored.first.IsUser() && (!IsProximity(kind) || stored.second.proximity.IsKnown());
    };
    Send(kind, std::ranges::count_if(database.Waypoints(), isSent), progress, [&] {
        for (auto const& stored : database.Waypoints()) {
            if (!isSent(stored)) continue;
            ++progress;
            record.AcceptVdbWaypoint(stored.first, stored.second);
            SendPacket(record);
        }
    });
}

void Channel_t::SendA101(ioa::Progress_t& progress) {
    if (!IsListed(scProtocolA101)) return;
    D120WptCat_t record = MakeA101Types();
    std::vector<std::wstring> const names = vdb::WaypointCategoryNames().CategoryNames();
    Send(cCategories, names.size(), progress, [&] {
        for (std::wstring const& name : names) {
            ++progress;
            record.AcceptWaypointCategoryName(name);
            SendPacket(record);
        }
    });
}

}  // namespace iov
