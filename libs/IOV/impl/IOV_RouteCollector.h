#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "IOV_Route.h"
#include "IOV_Waypoint.h"
#include "VDB_Database.h"

namespace iov {

// Builds routes from received records. Their waypoints enter the database at once; a route waits here until it is
// saved, and follows its waypoints if they have to give up their names in the meantime. Empty routes are dropped.
class RouteCollector_t {
public:
    RouteCollector_t(vdb::Database_t& database, std::map<std::string, std::wstring>& rejectedNames)
        : mDatabase(database), mRejectedNames(rejectedNames) {}

    void BeginRoute(RouteHeader_t const& header);

    // Under A200, where the waypoint tells of the leg that leads to it, and the routes are saved when all have come.
    void Append(Waypoint_t const& record);
    void SaveAllRoutes();

    // Under A201, where each route is saved when the next begins, and all count as named.
    void Append(Waypoint_t const& record, vdb::Path_t const& leg);
    void SaveRoute();

    void InsertBadRoutes();  // Those that could not be saved as they came.

private:
    // The id takes no part in the order.
    struct RouteKey_t {
        bool operator<(RouteKey_t const& other) const {
            return std::tie(name, isActive) < std::tie(other.name, other.isActive);
        }

        std::string name;
        vdb::RouteId_t id;
        bool isActive = false;
    };

    struct BadRoute_t {
        RouteKey_t key;
        vdb::Route_t route;
    };

    struct Via_t {
        std::string name;
        vdb::WaypointId_t key;
        vdb::Waypoint_t waypoint;
        bool isUnique = true;
    };

    using Routes_t = std::multimap<RouteKey_t, vdb::Route_t>;
    using Namer_t = vdb::Name_t(std::string const&);

    Via_t Produce(Waypoint_t const& record) const;
    void Append(Via_t& via, vdb::Path_t leg);
    void NameAndSave(Via_t& via);
    void SaveRouteWaypoint(Via_t& via);
    void MoveAside(vdb::WaypointId_t key);

    void SaveActiveRoute();
    void SaveOrRefuse(RouteKey_t const& key, vdb::Route_t const& route);
    vdb::RouteId_t Insert(RouteKey_t const& key, vdb::Route_t const& route, Namer_t& namer);

    vdb::Database_t& mDatabase;
    std::map<std::string, std::wstring>& mRejectedNames;
    Routes_t mRoutes;
    Routes_t::iterator mCurrent = mRoutes.end();
    glo::Optional_t<RouteKey_t> mActiveKey;
    std::vector<BadRoute_t> mRefused;
};

}  // namespace iov
