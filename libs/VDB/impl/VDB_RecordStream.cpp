// After the document's header comes one record for each item, and no end record. Waypoints precede the routes that
// use them, and routes the active route.
#include <algorithm>
#include <utility>

#include "VDB_Database.h"

namespace vdb {
namespace {

constexpr char cWaypointRecord = 'W';
constexpr char cRouteRecord = 'R';
constexpr char cTrackRecord = 'T';
constexpr char cActiveRouteRecord = '0';
constexpr char cMapRecord = 'L';
constexpr char cVolumeRecord = 'V';

void WriteRecord(doc::Output_t& out, char letter, auto const&... parts) {
    bin::record_t record(letter);
    doc::Output_t body(record, out.Info());
    (body << ... << parts);
    out.Stream() << record;
}

template <class T>
T Take(doc::Input_t& body) {
    T value;
    if (!(body >> value)) throw BadStream_t();
    return value;
}

}  // namespace

// Old data may hold several waypoints of one name. All but the first wait until the other names are known, and are
// then given free ones; the routes follow them.
class Database_t::Reader_t {
public:
    explicit Reader_t(Database_t& database) : mDatabase(database) {}

    bool ReadRecord(char letter, doc::Input_t& body);  // False for a letter that it does not know.
    NewWaypointIdsTable_t Finish();

private:
    void ReadWaypoint(doc::Input_t& body);
    void ReadRoute(doc::Input_t& body);
    void ReadTrack(doc::Input_t& body);
    void ReadActiveRoute(doc::Input_t& body);
    void ReadMap(doc::Input_t& body);
    void ConvertPending();

    Database_t& mDatabase;
    std::map<WaypointId_t, Waypoint_t, OldStyleLessThan_t> mPending;
    NewWaypointIdsTable_t mNewIds;
};

bool Database_t::Reader_t::ReadRecord(char letter, doc::Input_t& body) {
    switch (letter) {
        case cWaypointRecord: ReadWaypoint(body); break;
        case cRouteRecord: ReadRoute(body); break;
        case cTrackRecord: ReadTrack(body); break;
        case cActiveRouteRecord: ReadActiveRoute(body); break;
        case cMapRecord: ReadMap(body); break;
        case cVolumeRecord: mDatabase.mVolume = Take<Volume_t>(body); break;
        default: return false;
    }
    return true;
}

NewWaypointIdsTable_t Database_t::Reader_t::Finish() {
    ConvertPending();
    mDatabase.mVolume.AutoLabel(mDatabase.mMaps);
    return std::move(mNewIds);
}

void Database_t::Reader_t::ReadWaypoint(doc::Input_t& body) {
    auto id = Take<WaypointId_t>(body);
    auto waypoint = Take<Waypoint_t>(body);
    auto const stored = mDatabase.mWaypoints.find(id);
    if (stored == mDatabase.mWaypoints.end()) {
        mDatabase.Mark(Kind_t::Waypoints);
        mDatabase.StoreWaypoint(std::move(id), std::move(waypoint));
    } else if (stored->first.OldStyleEquals(id) || mPending.contains(id) || mNewIds.contains(id)) {
        throw BadStream_t();
    } else {
        mPending.emplace(std::move(id), std::move(waypoint));
    }
}

void Database_t::Reader_t::ReadRoute(doc::Input_t& body) {
    auto id = Take<RouteId_t>(body);
    auto route = Take<Route_t>(body);
    ConvertPending();
    for (RouteWaypoint_t& entry : route) {
        if (auto const converted = mNewIds.find(entry.id); converted != mNewIds.end()) entry.id = converted->second;
    }
    try {
        mDatabase.ValidateRoute(id, route);
    } catch (glo::Exception_t const&) {
        throw BadStream_t();
    }
    mDatabase.Mark(Kind_t::Routes);
    mDatabase.StoreRoute(std::move(id), std::move(route));
}

void Database_t::Reader_t::ReadTrack(doc::Input_t& body) {
    auto id = Take<TrackId_t>(body);
    auto track = Take<Track_t>(body);
    mDatabase.Mark(Kind_t::Tracks);
    if (mDatabase.mTracks.contains(id)) throw BadStream_t();
    mDatabase.mTracks.Insert(std::move(id), std::move(track));
}

void Database_t::Reader_t::ReadActiveRoute(doc::Input_t& body) {
    auto const active = Take<Route0_t>(body);
    mDatabase.Mark(Kind_t::ActiveRoute);
    if (mDatabase.mActiveRoute.IsKnown() || !mDatabase.mRoutes.contains(active.id)) throw BadStream_t();
    mDatabase.mActiveRoute = active;
}

void Database_t::Reader_t::ReadMap(doc::Input_t& body) {
    auto map = Take<Map_t>(body);
    mDatabase.Mark(Kind_t::Maps);
    if (!mDatabase.mMaps.insert(std::move(map)).second) throw BadStream_t();
}

void Database_t::Reader_t::ConvertPending() {
    for (auto& [oldId, waypoint] : std::exchange(mPending, {})) {
        WaypointId_t id = oldId;
        mDatabase.wpt_unique_key(id);
        mDatabase.Mark(Kind_t::Waypoints);
        mDatabase.StoreWaypoint(id, std::move(waypoint));
        mNewIds.emplace(oldId, std::move(id));
    }
}

doc::Output_t& Database_t::write(doc::Output_t& out) const {
    for (auto const& [id, waypoint] : mWaypoints) WriteRecord(out, cWaypointRecord, id, waypoint);
    for (auto const& [id, route] : mRoutes) WriteRecord(out, cRouteRecord, id, route);
    for (auto const& [id, track] : mTracks) WriteRecord(out, cTrackRecord, id, track);
    if (mActiveRoute.IsKnown()) WriteRecord(out, cActiveRouteRecord, mActiveRoute.Value());
    for (Map_t const& map : mMaps) WriteRecord(out, cMapRecord, map);
    WriteRecord(out, cVolumeRecord, mVolume);
    return out;
}

NewWaypointIdsTable_t Database_t::read(doc::Input_t& in) {
    Reader_t reader(*this);
    bool hasKnownRecord = false;
    while (in && in.Stream().RemainingSize() > 0) {  // So any failure is damage, even within a record's length.
        bin::record_t record;
        if (!(in >> record)) break;
        doc::Input_t body(record, in.Info());
        hasKnownRecord |= reader.ReadRecord(record.type(), body);
    }
    NewWaypointIdsTable_t newIds = reader.Finish();
    if (!in || !hasKnownRecord) throw BadStream_t();
    return newIds;
}

doc::Input_t& operator>>(doc::Input_t& in, Database_t& database) {
    database.read(in);
    return in;
}

bool NewWaypointIdsTable_t::HasConvertedPoints() const {
    return std::ranges::any_of(*this, [](auto const& ids) { return !ids.first.name.IsIdentical(ids.second.name); });
}

}  // namespace vdb
