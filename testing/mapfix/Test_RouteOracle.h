// The cheapest route over a road network model, found by a plain Dijkstra search, to judge the map reader's route
// search by. It shares no code with the map reader: the step cost of the route cost model (link cost, turn cost,
// node traversal, restriction cost and extras), the goal entries and the restriction rules are written here again
// from their description.
//
//     test::RouteOracle_t const oracle(model, 2, {});
//     test::OracleRoute_t const best = oracle.Cheapest(start, destination);
//     std::optional<std::uint64_t> const cost = oracle.Price(start, destination, route.arcs);
//
// A state of the search is a node together with the arc it was entered by, so that turn costs and turn restrictions
// apply. Arcs are the single steps between neighbouring routing nodes of a link, in either direction, as the map's
// adjacency records of level 0 give them; a step's length is its stretch rounded to 256 position units, as both NOD
// formats store it. The search prices every turn, including the one onto the destination goal's link, but no
// restriction there: the route ends before the link's far end, as it starts after the start link's near one.
//
// Not modelled, because the networks it serves do not have them: basemaps and map transitions, the start area's use
// of closed links, links of 29 m or less (the double-turn surcharge), restrictions of more than three nodes,
// time-dependent restrictions with a departure date, the superjump traversal, tracks and the dynamic-cost callback.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "Test_NetworkModel.h"

namespace test {

// What the search is asked for: the route configuration's fields that the cost model reads, with its defaults.
struct OracleRules_t {
    bool fastest = true;
    bool strictAccess = true;
    bool avoidFerries = false;
    std::uint8_t avoidLevelA = 1;
    std::uint8_t avoidUnpaved = 1;
    bool allowUTurns = false;
    bool preferMajor = true;
    bool restrictionsAlways = true;  // time_restr_always; without it time-dependent restrictions do not apply.
    std::uint8_t vehicle = 0;
    std::uint32_t restrictionCost[4] = {600, 30, 600, 0xFFFFFFFF};
    std::uint32_t linkChangeCost = 2;
    std::uint32_t closedLinkCost = 0xFFFFFFFF;
    std::uint16_t speeds[8] = {22, 58, 111, 156, 201, 259, 299, 357};  // 0.1 m/s; 0 takes the default.
    std::uint8_t estimateSpeed = 25;
    std::uint8_t categoryPreference[3] = {128, 128, 128};
    std::uint16_t speedDropCost = 50;
    std::uint8_t traversalMinClass = 2;
    std::uint32_t traversalCost = 5;
    std::uint32_t turnCost = 3;
    bool configuredSpeedsOnly = false;
    bool ignoreKind8 = false, ignoreKind9 = false, ignoreKind10 = false;
    bool seasonalFree = false;
    bool trafficBit = false;  // The map's traffic-side bit.
    struct AvoidedLink_t {
        std::uint32_t link = 0;  // Model link, avoided along its whole length.
        std::uint32_t cost = 0xFFFFFFFF;
    };
    std::vector<AvoidedLink_t> avoidedLinks;
    struct Area_t {
        std::int32_t north = 0, east = 0, south = 0, west = 0;
    };
    std::vector<Area_t> avoidedAreas;
    std::uint32_t avoidAreaCost = 0xFFFFFFFF;
};

// A goal on a model link, as the nearest-node search snaps it: the routing nodes A and B around the point (A before
// it along the link), the distances to them along the line in position units, which ends the route may use, and the
// speed byte of each end (class, bonus steps, mph), which prices a goal with one end.
struct OracleGoal_t {
    std::uint32_t link = 0;
    std::optional<std::uint32_t> a, b;
    std::uint32_t distA = 0, distB = 0;
    bool aUsable = true, bUsable = true;
    std::uint8_t level = 0;
    bool category2 = false;
    struct Speed_t {
        std::uint8_t speedClass = 0, steps = 7;
        bool mph = false;
    } speedA, speedB;
};

// Sets the usable ends, level, category mark and speed bytes from a snapped goal's flags word: bit 1 A usable, bit 2
// B usable, bits 6-8 the level, bit 11 the category-2 mark, bits 12-18 the speed byte towards A and 19-25 towards B
// (class 3 bits, bonus steps 3 bits, mph).
void SetGoalFlags(OracleGoal_t& goal, std::uint32_t flags);

struct OracleArc_t {
    std::uint32_t from = 0, to = 0;
    std::uint32_t link = 0;
    bool forward = true;       // Along the link's direction.
    std::uint32_t units = 0;   // Length in position units.
    std::uint32_t metres = 0;  // Rounded half up.
    std::uint8_t bearing = 0;  // Of the road leaving `from`.
    std::uint8_t arrival = 0;  // Of the road leaving `to` back towards `from`.
};

struct OracleRoute_t {
    bool found = false;
    std::uint64_t cost = 0;
    std::uint32_t startEnd = 0, destinationEnd = 0;  // Model nodes.
    std::vector<std::uint32_t> arcs;                 // From the start end to the destination end.
    std::uint32_t settled = 0;                       // States settled on the way.
};

class RouteOracle_t {
public:
    // `format` decides the speed byte of a link: the class code's bonus steps and mph bit in format 2, configured
    // speeds (7 steps) in format 1; and whether the category mark (optional bit 1) exists.
    RouteOracle_t(NetworkModel_t const& model, int format, OracleRules_t const& rules);

    OracleRoute_t Cheapest(OracleGoal_t const& start, OracleGoal_t const& destination) const;
    // The cost of a route along `arcs`, priced as the search prices it; none when a rule forbids it or the arcs do
    // not join the goals.
    std::optional<std::uint64_t> Price(OracleGoal_t const& start, OracleGoal_t const& destination,
                                       std::vector<std::uint32_t> const& arcs) const;

    // The same search as a graph over arcs, for a search that keeps it in flat arrays. A state is then its arc
    // alone, which holds wherever special speeds are rules of one link, as in the generated networks. `Onward` is
    // the cost of going on from a state that arrived over `in` onto `out`, an arc leaving the node that `in` ends at;
    // none when a rule forbids it. `Departures` are the arcs that the start goal's ends lead onto with the cost of
    // the route so far, `Arrivals` the arcs from which the destination goal is reached with the cost that this adds,
    // and `Direct` the cheapest route of no arc, from an end of the start goal straight onto the destination's link.
    // `Alone` is the cost of a step along an arc with no turn before it.
    struct Leg_t {
        std::uint32_t arc = 0;
        std::uint64_t cost = 0;
    };
    std::optional<std::uint64_t> Onward(std::uint32_t in, std::uint32_t out) const;
    std::vector<Leg_t> Departures(OracleGoal_t const& start) const;
    std::vector<Leg_t> Arrivals(OracleGoal_t const& destination) const;
    std::optional<std::uint64_t> Direct(OracleGoal_t const& start, OracleGoal_t const& destination) const;
    std::optional<std::uint64_t> Alone(std::uint32_t arc) const;

    std::vector<OracleArc_t> const& Arcs() const { return mArcs; }
    // The arcs leaving a node.
    std::vector<std::uint32_t> ArcsFrom(std::uint32_t node) const;
    // The arc from `from` to `to` over `link`; none when they are no neighbours on it.
    std::optional<std::uint32_t> ArcBetween(std::uint32_t from, std::uint32_t to, std::uint32_t link) const;

    // The cost model's pieces, as the route cost model gives them.
    std::uint32_t DistanceToTime(std::uint32_t metres, std::uint8_t speedClass, std::uint8_t steps, bool mph) const;
    std::uint32_t TurnCost(std::uint8_t speedIn, std::uint8_t speedOut, std::uint8_t roadIn, std::uint8_t roadOut,
                           std::uint8_t bearingIn, std::uint8_t bearingOut, bool oneWayIn, bool oneWayOut,
                           bool roundaboutIn, bool roundaboutOut, bool* uTurn) const;

    struct State_t;

private:
    std::optional<std::uint64_t> Step(State_t const& in, std::uint32_t arc, std::optional<std::uint32_t> goalCost,
                                      State_t* out) const;
    std::optional<State_t> Entry(OracleGoal_t const& goal, bool atA) const;
    std::optional<State_t> Arrived(std::uint32_t arc) const;
    std::optional<std::uint64_t> Finish(State_t const& in, OracleGoal_t const& destination) const;
    std::uint32_t GoalCost(OracleGoal_t const& goal, bool atA) const;
    std::uint8_t Steps(std::uint32_t link) const;
    bool Mph(std::uint32_t link) const;
    std::uint8_t Category(std::uint32_t link) const;

    NetworkModel_t const& mModel;
    int mFormat;
    OracleRules_t mRules;
    std::uint32_t mPairs[8][2] = {};  // Metres per second; seconds per metre × 1024.
    std::uint16_t mRatio[8] = {};
    std::uint16_t mBias = 0;
    std::vector<OracleArc_t> mArcs;
    std::vector<std::uint32_t> mFirstArc;                   // By node, into mArcs, which are sorted by `from`.
    std::vector<std::vector<std::uint32_t>> mRestrictions;  // By node, into the model's restrictions.
};

// The state of the search at a node, reached over an arc or from a goal.
struct RouteOracle_t::State_t {
    std::uint32_t node = 0;
    std::optional<std::uint32_t> link;  // None for a goal without its other end.
    bool forward = true;                // The direction of travel along `link`.
    std::optional<std::uint32_t> previous;
    std::uint8_t arrival = 0;  // The bearing of the arriving road as it leaves the node backwards.
    std::uint8_t speedClass = 0, roadClass = 0, category = 0;
    bool oneWay = false, roundabout = false;
    std::uint64_t cost = 0;
};

}  // namespace test
