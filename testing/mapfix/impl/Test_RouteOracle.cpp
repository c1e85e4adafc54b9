/*
 * Prices routes over a network model and finds the cheapest one by Dijkstra's algorithm. The
 * constructor turns links into pairs of directed arcs, grouped by the node they leave, and works
 * out the speed tables; the other methods only read these. A search state is an arc and not a
 * node, because turns and restrictions depend on how a node was reached. Entry makes the state at
 * an end of the start goal, Step prices one move and Finish adds the destination's piece. Cheapest
 * searches with these three, while the methods after it price single moves or given routes by the
 * same rules.
 */
#include "Test_RouteOracle.h"

#include <algorithm>
#include <cmath>
#include <queue>
#include <stdexcept>

#include "Test_NodWriter.h"

namespace test {

namespace {

// As a cost this bars the way instead of adding to it, so computed costs are capped one below it
// where the two could meet.
constexpr std::uint32_t cAllOnes = 0xFFFFFFFF;
// Tenths of a metre per second by speed class, as the arithmetic in DistanceToTime shows: 201 is
// 20.1 m/s.
constexpr std::uint16_t cDefaultSpeeds[8] = {22, 58, 111, 156, 201, 259, 299, 357};
constexpr std::uint8_t cBaseMph[8] = {0, 5, 20, 30, 40, 55, 65, 80};
constexpr std::uint8_t cBaseKph[8] = {0, 10, 30, 50, 70, 90, 100, 130};
// A share of the arc's cost in 256ths by speed class, added on top: 256 doubles the cost and 128
// adds half. The next table works the same way.
constexpr std::uint16_t cTruckFactors[8] = {256, 256, 256, 128, 64, 0, 0, 0};
constexpr std::uint16_t cShortestFactors[8] = {51, 51, 12, 0, 0, 0, 0, 0};
// The highest posted speed that still falls into each class; Step uses these to turn a posted
// speed into a class and steps of 5.
constexpr std::uint32_t cKphCap[8] = {10, 30, 50, 70, 90, 100, 130, 154};
constexpr std::uint32_t cMphCap[8] = {5, 20, 30, 40, 54, 64, 80, 104};

std::uint32_t Metres(std::uint64_t units) {
    // Scales so that 2^32 units make 40076594 metres; the added 2^31 rounds to the nearest metre.
    // 25600 units are 238.9 metres and give 239. The 64-bit parameter keeps the product from
    // wrapping.
    return static_cast<std::uint32_t>((units * 40076594u + (1ull << 31)) >> 32);
}

// A road category by road class.
std::uint8_t CategoryOf(std::uint32_t roadClass) {
    return roadClass == 0 ? 0 : roadClass <= 2 ? 1 : 2;
}

bool InRange(std::uint8_t difference, int low, int high) {
    return difference >= low && difference <= high;
}

// Whether the segment from p to q touches the box, edges included.
bool SegmentTouches(Point_t const& p, Point_t const& q, OracleRules_t::Area_t const& box) {
    // The segment is p + t × (q - p), and [t0, t1] is the part still inside the box sides tested
    // so far. The coordinates are widened to double before they are subtracted, so the differences
    // can't overflow.
    double t0 = 0, t1 = 1;
    double const dx = static_cast<double>(q.lon) - p.lon, dy = static_cast<double>(q.lat) - p.lat;
    // A zero denominator means that the segment runs parallel to this side, so it lies wholly
    // within or wholly beyond it. From lon 0 to 10 with west at 5, the call has -10 and -5, and t0
    // rises to 0.5.
    auto const clip = [&](double denominator, double numerator) {
        // The part where denominator × t <= numerator.
        if (denominator == 0) return numerator >= 0;
        double const t = numerator / denominator;
        if (denominator > 0) {
            t1 = std::min(t1, t);
        } else {
            t0 = std::max(t0, t);
        }
        return t0 <= t1;
    };
    return clip(-dx, static_cast<double>(p.lon) - box.west) && clip(dx, static_cast<double>(box.east) - p.lon) &&
           clip(-dy, static_cast<double>(p.lat) - box.south) && clip(dy, static_cast<double>(box.north) - p.lat);
}

bool Inside(Point_t const& p, OracleRules_t::Area_t const& box) {
    return p.lat >= box.south && p.lat <= box.north && p.lon >= box.west && p.lon <= box.east;
}

std::uint64_t Saturated(std::int64_t value) {
    // The extras in Step can be negative, and a negative sum would turn into a huge unsigned cost.
    return value < 0 ? 0 : static_cast<std::uint64_t>(value);
}

}  // namespace

void SetGoalFlags(OracleGoal_t& goal, std::uint32_t flags) {
    goal.aUsable = flags >> 1 & 1u;
    goal.bUsable = flags >> 2 & 1u;
    goal.level = static_cast<std::uint8_t>(flags >> 6 & 7u);
    goal.category2 = flags >> 11 & 1u;
    // Seven bits for each end: the class in the low three, the steps in the next three, then the
    // mph flag. 0x53 gives class 3, 2 steps and mph.
    auto const speed = [](std::uint32_t bits) {
        return OracleGoal_t::Speed_t{static_cast<std::uint8_t>(bits & 7u), static_cast<std::uint8_t>(bits >> 3 & 7u),
                                     (bits >> 6 & 1u) != 0};
    };
    goal.speedA = speed(flags >> 12);
    goal.speedB = speed(flags >> 19);
}

RouteOracle_t::RouteOracle_t(NetworkModel_t const& model, int format, OracleRules_t const& rules)
    : mModel(model), mFormat(format), mRules(rules) {
    bool anyRatio = false;
    for (int i = 0; i < 8; ++i) {
        // A configured speed of 0 stands for the default. Each class gets its speed in whole
        // metres per second and its time per metre in 1024ths of a second: 201 gives 20 and 50.
        std::uint32_t const s = rules.speeds[i] ? rules.speeds[i] : cDefaultSpeeds[i];
        mPairs[i][0] = (s + 5) / 10;
        mPairs[i][1] = 10240 / s;
        if (!rules.fastest && rules.speeds[i]) {
            // The default speed over the configured one, in 128ths. For class 7 set to 300 that is
            // 357 × 128 / 300 = 152, so Step makes such arcs about 19% dearer; a setting above the
            // default makes them cheaper. An even ratio is stored as 0, which Step takes as no
            // change.
            std::uint32_t const ratio = cDefaultSpeeds[i] * 128u / s;
            mRatio[i] = static_cast<std::uint16_t>(ratio == 128 ? 0 : ratio);
            anyRatio = anyRatio || mRatio[i] != 0;
        }
    }
    // Goes into the cost of both goal pieces when some class has a ratio. It raises the running
    // total, so that the negative corrections in Step do not at once meet the floor at 0.
    mBias = anyRatio ? 0x8000 : 0;
    for (std::uint32_t l = 0; l < model.links.size(); ++l) {
        NetLink_t const& link = model.links[l];
        // A link of n nodes has n - 1 stretches, and each one becomes two arcs. The subtraction is
        // unsigned, so a link needs at least one node.
        std::vector<std::vector<Point_t>> stretches(link.nodes.size() - 1);
        for (std::size_t k = 0; k + 1 < link.nodes.size(); ++k) {
            stretches[k].push_back(model.nodes[link.nodes[k]].at);
            if (k < link.shapes.size()) {
                stretches[k].insert(stretches[k].end(), link.shapes[k].begin(), link.shapes[k].end());
            }
            stretches[k].push_back(model.nodes[link.nodes[k + 1]].at);
            double distance = 0;
            for (std::size_t j = 1; j < stretches[k].size(); ++j)
                distance += FlatUnits(stretches[k][j - 1], stretches[k][j]);
            // Lengths are rounded to multiples of 256 and are never less than 256: 700 gives 768,
            // and two nodes at the same place still give 256.
            auto const units = static_cast<std::uint32_t>(std::max(1L, std::lround(distance / 256)) * 256);
            std::vector<Point_t> const& s = stretches[k];
            // The last value is the bearing from the arc's end back along its final piece, not the
            // direction of travel. Step turns it round by 128 before it compares it with the
            // bearing of the next arc.
            mArcs.push_back({link.nodes[k], link.nodes[k + 1], l, true, units, Metres(units), BearingOf(s[0], s[1]),
                             BearingOf(s[s.size() - 1], s[s.size() - 2])});
            mArcs.push_back({link.nodes[k + 1], link.nodes[k], l, false, units, Metres(units),
                             BearingOf(s[s.size() - 1], s[s.size() - 2]), BearingOf(s[0], s[1])});
        }
    }
    // Grouping by `from` is what mFirstArc relies on. The sort is stable, so arcs that leave the
    // same node keep the order of the links, and arc indices are the same on each run.
    std::stable_sort(mArcs.begin(), mArcs.end(),
                     [](OracleArc_t const& a, OracleArc_t const& b) { return a.from < b.from; });
    // Counts per node become running sums, so the arcs of node n are those from mFirstArc[n] up to
    // but not including mFirstArc[n + 1]. Counts of 2, 0 and 3 give 0, 2, 2, 5.
    mFirstArc.assign(model.nodes.size() + 1, 0);
    for (OracleArc_t const& arc : mArcs) ++mFirstArc[arc.from + 1];
    for (std::size_t n = 0; n < model.nodes.size(); ++n) mFirstArc[n + 1] += mFirstArc[n];
    mRestrictions.resize(model.nodes.size());
    for (std::uint32_t r = 0; r < model.restrictions.size(); ++r) {
        NetRestriction_t const& restriction = model.restrictions[r];
        // A state remembers just the one link and node before it, so Step can match no more than
        // three nodes.
        if (restriction.nodes.size() > 3) throw std::invalid_argument("RouteOracle: a restriction of four nodes");
        mRestrictions[restriction.at].push_back(r);
    }
}

std::vector<std::uint32_t> RouteOracle_t::ArcsFrom(std::uint32_t node) const {
    std::vector<std::uint32_t> arcs;
    for (std::uint32_t a = mFirstArc[node]; a < mFirstArc[node + 1]; ++a) arcs.push_back(a);
    return arcs;
}

// The link is compared as well as the nodes, because two links may join the same pair.
std::optional<std::uint32_t> RouteOracle_t::ArcBetween(std::uint32_t from, std::uint32_t to, std::uint32_t link) const {
    for (std::uint32_t a = mFirstArc[from]; a < mFirstArc[from + 1]; ++a) {
        if (mArcs[a].to == to && mArcs[a].link == link) return a;
    }
    return std::nullopt;
}

std::uint8_t RouteOracle_t::Steps(std::uint32_t link) const {
    // Seven steps mean that there is no finer speed than the class, so DistanceToTime falls back
    // on the class's own table entry.
    return mFormat == 2 ? mModel.links[link].classCode & 7u : 7u;
}

bool RouteOracle_t::Mph(std::uint32_t link) const {
    return mFormat == 2 && (mModel.links[link].classCode & 8u);
}

std::uint8_t RouteOracle_t::Category(std::uint32_t link) const {
    NetLink_t const& l = mModel.links[link];
    if (mFormat == 2 && (l.optional & 2u)) return 2;
    return CategoryOf(l.roadClass);
}

std::uint32_t RouteOracle_t::DistanceToTime(std::uint32_t metres, std::uint8_t speedClass, std::uint8_t steps,
                                            bool mph) const {
    std::uint32_t perMetre = 0;
    // `perMetre` is in 1024ths of a second.
    if (steps == 7 || mRules.configuredSpeedsOnly) {
        perMetre = speedClass > 7 ? 1 : mPairs[speedClass][1];
    } else {
        std::uint32_t v = 0;
        // The top class with 6 steps is a fixed speed; Step sets this pair for a posted speed of
        // 0.
        if (steps == 6 && speedClass == 7) {
            v = mph ? 357 : 361;
        } else if (mph) {
            v = ((cBaseMph[speedClass & 7] + 5u * steps) * 4580u) >> 10;
        } else {
            // Turns km/h into tenths of a metre per second. Class 4 with 2 steps is 80 km/h, so v
            // is 222 and perMetre 46, and 1000 metres take 45 seconds.
            v = ((cBaseKph[speedClass & 7] + 5u * steps) * 2850u) >> 10;
        }
        // Class 0 with 0 steps gives a v of 0, which must not reach the division.
        perMetre = 10240 / std::max(v, 1u);
    }
    // Divides by 1024 and rounds to the nearest second.
    return ((static_cast<std::uint32_t>(metres * perMetre) >> 9) + 1) >> 1;
}

std::uint32_t RouteOracle_t::TurnCost(std::uint8_t speedIn, std::uint8_t speedOut, std::uint8_t roadIn,
                                      std::uint8_t roadOut, std::uint8_t bearingIn, std::uint8_t bearingOut,
                                      bool oneWayIn, bool oneWayOut, bool roundaboutIn, bool roundaboutOut,
                                      bool* uTurn) const {
    *uTurn = false;
    if (mRules.vehicle == 4) return 0;
    // A full circle is 256, so the 8-bit difference wraps by itself. Up to 32 either way, an
    // eighth of a circle, counts as straight on and costs nothing.
    auto const angle = static_cast<std::uint8_t>(bearingOut - bearingIn);
    if (angle <= 32 || angle >= 224) return 0;
    bool const minor = roadIn == 0 && roadOut == 0 && (speedIn + speedOut) / 2 <= 2;
    // By angle: k and whether the turn crosses traffic, with the traffic-side bit clear and set.
    struct Row_t {
        int to;
        int clearK, clearMinorK;
        bool clearX;
        int setK, setMinorK;
        bool setX;
    };
    // Each row holds for angles up to and including `to`. The last one ends at 223, the largest
    // angle that gets past the test above, so the search for a row always ends. The row up to 144,
    // for angles from 112, is the U-turn.
    static constexpr Row_t cRows[] = {
        {48, 1, 1, false, 2, 2, true},   {80, 2, 2, false, 4, 4, true},       {96, 4, 2, false, 6, 4, true},
        {111, 8, 4, false, 10, 6, true}, {144, 20, 20, false, 20, 20, false}, {159, 10, 6, true, 8, 4, false},
        {175, 8, 4, true, 4, 2, false},  {207, 4, 4, true, 2, 2, false},      {223, 2, 2, true, 1, 1, false},
    };
    Row_t const* row = cRows;
    while (angle > row->to) ++row;
    if (row->to == 144) *uTurn = true;
    std::uint64_t const k =
        mRules.trafficBit ? (minor ? row->setMinorK : row->setK) : (minor ? row->clearMinorK : row->clearK);
    bool const crosses = mRules.trafficBit ? row->setX : row->clearX;
    if (mRules.turnCost == 0) return static_cast<std::uint32_t>(k);
    std::uint32_t const r = (speedIn + speedOut) / 2u;
    // For speed classes 3 and 4, r is 3. With a turn cost of 2 and a k of 4 the turn costs 24 in a
    // fastest route. Otherwise it is multiplied by the speed of class r to make it a distance: 16
    // m/s by default, so 384.
    std::uint64_t c = std::uint64_t{mRules.turnCost} * (r * k);
    if (!mRules.fastest) c *= mPairs[r & 7][0];
    if (mRules.vehicle == 6) c *= 4;
    if (crosses) {
        // A one-way road on either side takes a quarter off a turn across traffic, but such a turn
        // never becomes free at this point.
        if (oneWayIn || oneWayOut) c = c * 3 >> 2;
        c = std::max<std::uint64_t>(c, 1);
    }
    // Moving on within a roundabout is free, and entering or leaving one costs half.
    if (roundaboutIn || roundaboutOut) c = roundaboutIn && roundaboutOut ? 0 : c >> 1;
    if (roadIn == 0 && !minor) c = mRules.fastest ? c * 3 >> 2 : c >> 2;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(c, 0xFFFFFFFE));
}

// The cost of the goal's piece from its point to one end: metres and the start penalty, in the route's unit.
std::uint32_t RouteOracle_t::GoalCost(OracleGoal_t const& goal, bool atA) const {
    std::uint32_t const metres = Metres(atA ? goal.distA : goal.distB);
    std::uint32_t const cost = metres + mBias;  // The access bytes of snapped goals are 0.
    if (!mRules.fastest) return cost;
    NetLink_t const& link = mModel.links[goal.link];
    // A goal with both ends lies on a stretch of the link and goes at the link's speed; one with a
    // single end uses the speed given for that end. The bias does not distort these times, as it
    // is 0 for fastest routes.
    if (goal.a && goal.b) return DistanceToTime(cost, link.speedClass, Steps(goal.link), Mph(goal.link));
    OracleGoal_t::Speed_t const& speed = atA ? goal.speedA : goal.speedB;
    return DistanceToTime(cost, speed.speedClass, speed.steps, speed.mph);
}

std::optional<RouteOracle_t::State_t> RouteOracle_t::Entry(OracleGoal_t const& goal, bool atA) const {
    std::optional<std::uint32_t> const end = atA ? goal.a : goal.b;
    if (!end || !(atA ? goal.aUsable : goal.bUsable)) return std::nullopt;
    NetLink_t const& link = mModel.links[goal.link];
    State_t state;
    state.node = *end;
    // With both ends known, the state looks as if the goal's link had just been driven, so the
    // first turn and three-node restrictions count. With one end, `link` stays empty: no turn is
    // charged, but the link change is.
    state.previous = atA ? goal.b : goal.a;
    if (state.previous) {
        state.link = goal.link;
        state.forward = !atA;  // From the point towards B runs along the link.
        std::optional<std::uint32_t> const back = ArcBetween(*end, *state.previous, goal.link);
        if (!back) throw std::invalid_argument("RouteOracle: a goal whose ends are no neighbours");
        // The bearing of the arc that leads back from this end, which is the same convention as
        // `arrival` in an arc.
        state.arrival = mArcs[*back].bearing;
    }
    state.speedClass = (atA ? goal.speedA : goal.speedB).speedClass;
    state.roadClass = link.roadClass;
    state.category = goal.category2 ? 2 : CategoryOf(goal.level);
    state.oneWay = link.oneWay;
    state.roundabout = link.roundabout;
    state.cost = GoalCost(goal, atA);
    return state;
}

// One expansion: from the state over `arc`, or, with `goalCost`, onto the destination goal's link, where the goal's
// piece takes the place of the link cost and only the link change counts of the extras.
std::optional<std::uint64_t> RouteOracle_t::Step(State_t const& in, std::uint32_t arcIndex,
                                                 std::optional<std::uint32_t> goalCost, State_t* out) const {
    OracleArc_t const& arc = mArcs[arcIndex];
    NetLink_t const& link = mModel.links[arc.link];
    bool const fastest = mRules.fastest;
    std::uint8_t const v = mRules.vehicle;
    // Bit v closes the link to vehicle v, but a mask equal to the whole pattern counts only under
    // strictAccess. For vehicle 0 a mask of 0x001 always closes, while 0x1F5 closes only when
    // strict.
    auto const closedTo = [&](std::uint16_t mask) {
        if (!(mask >> v & 1u)) return false;
        std::uint16_t const pattern = (mask & 2u) ? 0x1F7 : 0x1F5;
        return mRules.strictAccess || mask != pattern;
    };
    bool const closed = closedTo(link.access);

    // Restrictions at the node: one-way rules, special speeds and the largest penalty.
    bool against = link.oneWay && !arc.forward;  // The step runs against a one-way rule.
    std::uint8_t speedClass = link.speedClass, steps = Steps(arc.link);
    bool mph = Mph(arc.link);
    // Higher than any pair a special speed can give, so the first one found always replaces it.
    std::uint8_t bestClass = 7, bestSteps = 7;
    std::uint64_t restriction = 0;
    for (std::uint32_t r : mRestrictions[arc.from]) {
        NetRestriction_t const& rule = mModel.restrictions[r];
        std::uint16_t const exempt = rule.exempt;
        std::uint16_t const pattern = (exempt & 2u) ? 0x1F7 : 0x1F5;
        bool skip = false;
        if ((exempt >> v & 1u) && !(!mRules.strictAccess && exempt == pattern)) {
            // An exemption helps only where the link itself is open to the vehicle, by the same
            // test as closedTo. On a closed link the restriction stays in force.
            skip = !(link.access >> v & 1u) ||
                   (!mRules.strictAccess && link.access == ((link.access & 2u) ? 0x1F7 : 0x1F5));
        }
        if (rule.type == 7 || (rule.type == 15 && rule.data == 0) || (rule.type == 1 && !(rule.data & 1u))) skip = true;
        if ((rule.type == 8 && mRules.ignoreKind8) || (rule.type == 9 && mRules.ignoreKind9) ||
            ((rule.type == 10 || (rule.type == 4 && rule.data == 10)) && mRules.ignoreKind10))
            skip = true;
        if (skip) continue;
        std::size_t const count = rule.nodes.size();
        bool match = false;
        if (rule.bothDirections) {
            // Such a rule matches the link in either direction, so it can't also say which link
            // came before.
            if (count != 2) throw std::invalid_argument("RouteOracle: a restriction both ways of more than two nodes");
            auto const either = [&](std::uint32_t n) { return n == rule.nodes[0] || n == rule.nodes[1]; };
            match = either(arc.to) && either(arc.from) && rule.links[0] == arc.link;
        } else {
            match = rule.nodes[count - 1] == arc.to && rule.nodes[count - 2] == arc.from &&
                    rule.links[count - 2] == arc.link;
            if (match && count == 3) {
                // The third node is the one before the turn. After an entry from a goal with a
                // single end there is no incoming link, so a three-node rule can't match.
                match = (!in.previous || rule.nodes[0] == *in.previous) && in.link && rule.links[0] == *in.link;
            }
        }
        if (!match) continue;
        bool const timed = !rule.modifiers.empty();
        if (timed && !mRules.restrictionsAlways) continue;  // No departure date is modelled.
        // Timed rules get this far only under restrictionsAlways and go on to a cost below. An
        // untimed one sets the direction instead and replaces what the link or an earlier rule
        // said.
        if (rule.type == 3 && !(timed && mRules.restrictionsAlways)) {
            if (v == 0 && (exempt & 0x80u)) continue;
            // Bit 1 closes travel from this node to the far one, bit 0 travel towards this node.
            if (rule.data == 2) {
                against = false;
            } else if (rule.data == 0 || rule.data == 1) {
                std::uint32_t const closedTowards = rule.data == 0 ? rule.nodes[0] : rule.nodes[1];
                against = arc.to == closedTowards;
            }
            continue;
        }
        if (rule.type == 8) {
            std::optional<std::pair<std::uint8_t, std::uint8_t>> special;
            std::uint32_t const select = rule.data & 15u;
            bool const yields = select == 0 || select == 8 || ((select == 1 || select == 4 || select == 5) && timed);
            bool const exempted = (exempt >> v & 1u) && !(!mRules.strictAccess && exempt == pattern);
            bool const inMph = rule.data >> 9 & 1u;
            if (yields && !exempted) {
                // The posted speed comes in fives. A field of 16 is 80 km/h, which is above the
                // cap of 70 and within 90, so it becomes class 4, and (80 - 70) / 5 gives 2 steps.
                std::uint32_t const s = (rule.data >> 4 & 31u) * 5;
                if (s == 0) {
                    special = {7, 6};
                } else {
                    std::uint32_t const* caps = inMph ? cMphCap : cKphCap;
                    std::uint8_t c = 0;
                    while (c < 7 && s > caps[c]) ++c;
                    std::uint32_t const base = inMph ? cBaseMph[c] : cBaseKph[c];
                    special = {c, c == 7 && s > caps[7] ? 5 : static_cast<std::uint8_t>((s - base) / 5)};
                }
            }
            if (special) {
                // Compares the class first and then the steps, so the slowest of several special
                // speeds wins.
                if (std::pair(special->first, special->second) < std::pair(bestClass, bestSteps)) {
                    bestClass = special->first, bestSteps = special->second;
                    speedClass = bestClass, steps = bestSteps, mph = inMph;
                }
                continue;
            }
        }
        std::uint64_t cost = 0;
        switch (rule.type) {
            case 0:
                // A level of 3 costs 120, and 255 bars the way.
                cost = mRules.avoidLevelA <= 1 ? 0 : mRules.avoidLevelA == 255 ? cAllOnes : mRules.avoidLevelA * 40u;
                break;
            case 1: cost = rule.data ? 900 : 0; break;
            case 2:
                cost = rule.data <= 1 ? mRules.restrictionCost[0] : v == 9 ? 0 : 4ull * mRules.restrictionCost[0];
                break;
            case 3: cost = timed ? mRules.restrictionCost[1] : cAllOnes; break;
            case 4:
                if (rule.data == 10) {
                    cost =
                        mRules.avoidLevelA > 1 && v != 1 && v != 4 && v != 5 && v != 9 ? mRules.restrictionCost[3] : 0;
                } else {
                    cost = v == 3 ? 0 : mRules.strictAccess ? mRules.restrictionCost[3] : 0;
                }
                break;
            case 5: cost = timed ? mRules.restrictionCost[2] : mRules.restrictionCost[3]; break;
            case 6:
                cost = mRules.seasonalFree && (rule.data & 1u) ? 0
                       : timed                                 ? mRules.restrictionCost[2]
                                                               : mRules.closedLinkCost;
                break;
            default: break;
        }
        // Values that mean free or barred are left alone. Others are scaled from time to distance
        // for shortest routes and stop one below cAllOnes, so a dear rule can't turn into a barred
        // one.
        cost = std::min<std::uint64_t>(cost, cAllOnes);
        if (cost != 0 && cost != cAllOnes && !fastest)
            cost = std::min<std::uint64_t>(cost * mRules.estimateSpeed, 0xFFFFFFFE);
        // The costs of several matching rules do not add up; the largest one counts.
        restriction = std::max(restriction, cost);
    }
    // A route that ends on the destination's link stops short of its far end: it never drives the movement that a
    // restriction there names, just as it drives none on the start's link, so neither costs anything.
    if (goalCost) restriction = 0;
    if (restriction == cAllOnes) return std::nullopt;

    bool const uTurnBack = in.link && *in.link == arc.link && in.forward != arc.forward;
    if (uTurnBack && !mRules.allowUTurns) return std::nullopt;
    std::uint8_t const category = Category(arc.link);
    // For the last piece these bars are skipped; whether the goal's end may be used at all is
    // tested in Finish.
    if (!goalCost) {
        // A preference of 255 bars entering the category from another one, while a route that is
        // already in it may go on.
        if (mRules.categoryPreference[category] == 255 && in.category != category) return std::nullopt;
        if (link.ferry && mRules.avoidFerries) return std::nullopt;
        if (link.attribute7 && mRules.avoidLevelA == 255) return std::nullopt;
        if (closed && mRules.closedLinkCost == cAllOnes) return std::nullopt;
        if (against && v != 4) return std::nullopt;
    }

    std::uint64_t const mps = mPairs[speedClass & 7][0];
    std::uint64_t const L = goalCost  ? *goalCost
                            : fastest ? DistanceToTime(arc.metres, speedClass, steps, mph)
                                      : arc.metres;
    std::int64_t E = 0;
    if (!goalCost) {
        if (closed) E += static_cast<std::int64_t>(mRules.closedLinkCost * (fastest ? 1 : mps));
        // Avoidance.
        std::uint64_t p = 0;
        for (OracleRules_t::AvoidedLink_t const& avoided : mRules.avoidedLinks) {
            if (avoided.link == arc.link) {
                p = avoided.cost;
                break;
            }
        }
        if (p != cAllOnes) {
            std::vector<Point_t> stretch{mModel.nodes[arc.from].at};
            // The shape is stored in link order, so an arc that runs backward finds its stretch by
            // its `to` node and reverses the points.
            std::size_t const k = static_cast<std::size_t>(
                std::find(link.nodes.begin(), link.nodes.end(), arc.forward ? arc.from : arc.to) - link.nodes.begin());
            if (k < link.shapes.size()) {
                std::vector<Point_t> shapes = link.shapes[k];
                if (!arc.forward) std::reverse(shapes.begin(), shapes.end());
                stretch.insert(stretch.end(), shapes.begin(), shapes.end());
            }
            stretch.push_back(mModel.nodes[arc.to].at);
            for (OracleRules_t::Area_t const& area : mRules.avoidedAreas) {
                bool crossed = Inside(stretch[0], area);
                for (std::size_t j = 1; j < stretch.size() && !crossed; ++j)
                    crossed = SegmentTouches(stretch[j - 1], stretch[j], area);
                if (crossed) {
                    // The area cost is added once, however many areas the stretch crosses.
                    p = mRules.avoidAreaCost == cAllOnes ? cAllOnes : p + mRules.avoidAreaCost;
                    break;
                }
            }
        }
        if (p != cAllOnes && !fastest) p *= mRules.estimateSpeed;
        if (p == cAllOnes) return std::nullopt;
        std::uint8_t const* prefs = mRules.categoryPreference;
        std::uint32_t e = prefs[category];
        std::uint32_t const mean = (prefs[0] + prefs[1] + prefs[2]) / 3u;
        // An arc with an avoidance cost is treated as no more welcome than the average category,
        // even if its own preference is low.
        if (p != 0) e = std::max(e, mean);
        auto const l32 = static_cast<std::uint32_t>(L);
        // Up to 128 the surcharge is e / 64 of the arc's cost; above that it is the whole cost
        // plus a sixteenth for each point over 127. For an L of 100, an e of 64 adds 100 and an e
        // of 143 adds 200.
        std::uint32_t g = e == 0 ? 0 : e <= 128 ? (e * l32 * 2) >> 7 : l32 + (((e - 127) * l32 * 8) >> 7);
        std::uint32_t const low = prefs[category], high = prefs[in.category];
        // Here `low` belongs to the category entered and `high` to the one left, so the charge
        // falls on a change to a less preferred category. A difference of 64 adds 7800 >> 8 = 30.
        if (low > high) g += ((low - high) * 120 + 120) >> 8;
        // Each level above 1 adds the arc's cost once more, so level 3 adds it twice.
        if (mRules.avoidLevelA >= 2 && link.attribute7) g += l32 * (mRules.avoidLevelA - 1u);
        if (mRules.avoidUnpaved >= 2 && link.unpaved) g += l32 * (mRules.avoidUnpaved - 1u);
        if ((link.access & 0x80u) && v == 0) g += l32;
        E += static_cast<std::int64_t>(p + g);
    }
    if (!in.link || *in.link != arc.link) E += static_cast<std::int64_t>(mRules.linkChangeCost * (fastest ? 1 : mps));
    // For fastest routes the speed drop counts only when category 2 is barred by a preference of
    // 255.
    bool const extras = !fastest || mRules.categoryPreference[2] == 255;
    std::uint64_t T = 0;
    if (mRules.turnCost != 0 && in.link) {
        auto const bearingIn = static_cast<std::uint8_t>(in.arrival - 128);
        if (bearingIn != arc.bearing) {
            bool uTurn = false;
            T = TurnCost(in.speedClass, speedClass, in.roadClass, link.roadClass, bearingIn, arc.bearing, in.oneWay,
                         link.oneWay, in.roundabout, link.roundabout, &uTurn);
            // This also bars a turn of U-turn angle onto a different link, which the test by link
            // above lets through.
            if (uTurn && !mRules.allowUTurns) return std::nullopt;
        }
    }
    if (!goalCost && extras) {
        if (in.speedClass >= speedClass + 2 && v != 4 && v != 5) {
            if (!fastest) {
                E += mRules.speedDropCost;
            } else if (in.speedClass > 3) {
                // The setting is read as metres, and twelve times the time to drive them at the
                // new speed is added.
                E += 12 * static_cast<std::int64_t>(DistanceToTime(mRules.speedDropCost, speedClass, steps, mph));
            }
        }
        if (!fastest && mRules.preferMajor && v != 4 && link.roadClass == 0) {
            // Charges the turn a second time when a route leaves a higher road class for class 0.
            // It uses the full T, so the reduction to five eighths has to stay below.
            if (in.roadClass != 0) E += static_cast<std::int64_t>(T);
            E += static_cast<std::int64_t>(cShortestFactors[speedClass & 7] * L >> 8);
        }
        if (!fastest && v != 4 && mRatio[speedClass & 7] != 0) {
            // Only the difference from the plain cost is added, as L is already in the sum. With a
            // ratio of 152 and an L of 1000 that is 1187 - 1000 = 187; a ratio below 128 gives a
            // negative amount.
            E += static_cast<std::int64_t>(mRatio[speedClass & 7] * L >> 7) - static_cast<std::int64_t>(L);
        }
    }
    if (!goalCost && v == 6) E += static_cast<std::int64_t>(cTruckFactors[speedClass & 7] * L >> 8);
    if (!fastest) T = 5 * T >> 3;

    std::uint64_t N = 0;
    if (fastest && mRules.traversalCost != 0 && T == 0) {  // Only a node passed straight on.
        std::uint8_t in2 = static_cast<std::uint8_t>(in.arrival - 128), out2 = arc.bearing;
        // A crossing that counts has at least traversalMinClass, so r rises above this start value
        // with the first one.
        int r = static_cast<int>(mRules.traversalMinClass) - 1, o = 0, n = 0;
        bool allOneWay = true;
        for (std::uint32_t a = mFirstArc[arc.from]; a < mFirstArc[arc.from + 1]; ++a) {
            OracleArc_t const& record = mArcs[a];
            NetLink_t const& crossing = mModel.links[record.link];
            if (crossing.speedClass < mRules.traversalMinClass) continue;
            // Roads that continue exactly along the way in or out are no crossings. The others
            // count when they lie within 16 of a right angle, 64 or 192, to either direction.
            if (record.bearing == in2 || record.bearing == out2) continue;
            auto const dIn = static_cast<std::uint8_t>(record.bearing - in2);
            auto const dOut = static_cast<std::uint8_t>(record.bearing - out2);
            bool const across =
                InRange(dIn, 48, 80) || InRange(dIn, 176, 208) || InRange(dOut, 48, 80) || InRange(dOut, 176, 208);
            if (!across) continue;
            ++n;
            r = std::max<int>(r, crossing.speedClass);
            o = std::max<int>(o, crossing.roadClass);
            if (!crossing.oneWay) allOneWay = false;
        }
        if (n > 0) {
            std::int64_t const unit = mRules.traversalCost;
            // Grows with the fastest crossing road. With a unit of 10, a crossing of speed class 4
            // and road class 2 gives 40; driving in speed class 3 adds 10, and road class 1 adds
            // 20. A single two-way crossing then halves the 70 to 35.
            std::int64_t u = r * unit;
            if (speedClass < r) u += unit;
            if (speedClass > r) u = std::max<std::int64_t>(u - unit, 0);
            if (link.roadClass < o) u += unit * (o - link.roadClass + 1);
            if (link.roadClass > o) u = std::max<std::int64_t>(u - unit * (link.roadClass - o), 0);
            if (r <= 2 && link.roadClass == 0 && o == 0 && speedClass <= 2) u = (u + 1) >> 1;
            if (n == 1) u = (u + 1) >> 1;
            if (allOneWay) u = (u + 1) >> 1;
            N = static_cast<std::uint64_t>(u);
        }
    }
    std::uint64_t const cost = Saturated(static_cast<std::int64_t>(in.cost + L + restriction + T + N) + E);
    if (out) {
        out->node = arc.to;
        out->link = arc.link;
        out->forward = arc.forward;
        out->previous = arc.from;
        out->arrival = arc.arrival;
        out->speedClass = speedClass;
        out->roadClass = link.roadClass;
        // Takes the higher of level and road class, whereas Category, used for the arc just
        // priced, goes by the road class alone.
        out->category = mFormat == 2 && (link.optional & 2u) ? 2 : CategoryOf(std::max(link.level, link.roadClass));
        out->oneWay = link.oneWay;
        out->roundabout = link.roundabout;
        out->cost = cost;
    }
    return cost;
}

// The last turn, onto the destination goal's link at one of its ends, and the goal's piece.
std::optional<std::uint64_t> RouteOracle_t::Finish(State_t const& in, OracleGoal_t const& destination) const {
    // If the node is end A, only A's flag decides, and B is not tried.
    bool const atA = destination.a && in.node == *destination.a;
    if (!(atA ? destination.aUsable : destination.b && in.node == *destination.b && destination.bUsable))
        return std::nullopt;
    std::uint32_t const piece = GoalCost(destination, atA);
    std::optional<std::uint32_t> const other = atA ? destination.b : destination.a;
    // A goal with one end has no arc to turn onto, so neither a turn nor a link change is charged.
    if (!other) return in.cost + piece;
    std::optional<std::uint32_t> const arc = ArcBetween(in.node, *other, destination.link);
    if (!arc) return std::nullopt;
    return Step(in, *arc, piece, nullptr);
}

OracleRoute_t RouteOracle_t::Cheapest(OracleGoal_t const& start, OracleGoal_t const& destination) const {
    // States: one per arc, then the two goal entries, then the destination.
    std::size_t const entries = mArcs.size(), sink = entries + 2;
    constexpr std::uint64_t cUnreached = ~std::uint64_t{0};
    // An arc's index is also its state number. Each state keeps the lowest cost found so far and
    // the state it came from.
    std::vector<std::uint64_t> cost(sink + 1, cUnreached);
    std::vector<std::uint32_t> parent(sink + 1, 0xFFFFFFFF);
    std::vector<bool> settled(sink + 1, false);
    std::vector<std::uint8_t> speedOf(entries), categoryOf(entries);  // As the step gave them, special speeds included.
    std::vector<State_t> origin(2);
    using Item_t = std::pair<std::uint64_t, std::uint32_t>;
    std::priority_queue<Item_t, std::vector<Item_t>, std::greater<>> heap;
    for (int end = 0; end < 2; ++end) {
        if (std::optional<State_t> const s = Entry(start, end == 0)) {
            origin[end] = *s;
            cost[entries + end] = s->cost;
            heap.push({s->cost, static_cast<std::uint32_t>(entries + end)});
        }
    }
    OracleRoute_t route;
    while (!heap.empty()) {
        auto const [c, id] = heap.top();
        heap.pop();
        // Entries are never changed in the heap; a cheaper cost is pushed as a new one. Older
        // copies no longer match `cost` and are dropped here.
        if (settled[id] || c != cost[id]) continue;
        settled[id] = true;
        ++route.settled;
        if (id == sink) break;
        State_t in;
        if (id >= entries) {
            in = origin[id - entries];
        } else {
            OracleArc_t const& arc = mArcs[id];
            NetLink_t const& link = mModel.links[arc.link];
            in = {arc.to,         arc.link,    arc.forward,     arc.from, arc.arrival, speedOf[id], link.roadClass,
                  categoryOf[id], link.oneWay, link.roundabout, c};
        }
        // The destination is a state of its own and enters the heap like the others, so the search
        // stops only when it is the cheapest one left. An entry state may lead straight to it,
        // which gives a route without arcs.
        if ((destination.a && in.node == *destination.a) || (destination.b && in.node == *destination.b)) {
            if (std::optional<std::uint64_t> const total = Finish(in, destination); total && *total < cost[sink]) {
                cost[sink] = *total;
                parent[sink] = id;
                heap.push({*total, static_cast<std::uint32_t>(sink)});
            }
        }
        for (std::uint32_t a = mFirstArc[in.node]; a < mFirstArc[in.node + 1]; ++a) {
            if (settled[a]) continue;
            State_t out;
            std::optional<std::uint64_t> const next = Step(in, a, std::nullopt, &out);
            if (next && *next < cost[a]) {
                cost[a] = *next;
                parent[a] = id;
                // Kept for each arc because a three-node rule can set a special speed that depends
                // on the link before, so the arc alone does not tell it.
                speedOf[a] = out.speedClass;
                categoryOf[a] = out.category;
                heap.push({*next, a});
            }
        }
    }
    // The route then holds only the number of settled states.
    if (!settled[sink]) return route;
    route.found = true;
    route.cost = cost[sink];
    // States from `entries` upward are the two ends of the start, so the walk back stops there.
    // The arcs come out last to first and are then reversed.
    for (std::uint32_t id = parent[sink]; id < entries; id = parent[id]) route.arcs.push_back(id);
    std::reverse(route.arcs.begin(), route.arcs.end());
    std::uint32_t first = route.arcs.empty() ? parent[sink] : parent[route.arcs.front()];
    route.startEnd = origin[first - entries].node;
    route.destinationEnd = route.arcs.empty() ? route.startEnd : mArcs[route.arcs.back()].to;
    return route;
}

// The state that a step onto `arc` leaves, with the cost of the route so far taken as 0; none when no step may take it.
std::optional<RouteOracle_t::State_t> RouteOracle_t::Arrived(std::uint32_t arc) const {
    // With no link set, there is no turn and three-node rules do not match.
    State_t from;
    from.node = mArcs[arc].from;
    State_t out;
    if (!Step(from, arc, std::nullopt, &out)) return std::nullopt;
    out.cost = 0;
    return out;
}

std::optional<std::uint64_t> RouteOracle_t::Alone(std::uint32_t arc) const {
    State_t from;
    from.node = mArcs[arc].from;
    return Step(from, arc, std::nullopt, nullptr);
}

// `out` must leave the node where `in` ends, as this is not checked. The result covers only the
// move onto `out`, because Arrived sets the earlier cost to 0.
std::optional<std::uint64_t> RouteOracle_t::Onward(std::uint32_t in, std::uint32_t out) const {
    std::optional<State_t> const state = Arrived(in);
    if (!state) return std::nullopt;
    return Step(*state, out, std::nullopt, nullptr);
}

std::vector<RouteOracle_t::Leg_t> RouteOracle_t::Departures(OracleGoal_t const& start) const {
    std::vector<Leg_t> legs;
    for (int end = 0; end < 2; ++end) {
        std::optional<State_t> const entry = Entry(start, end == 0);
        if (!entry) continue;
        for (std::uint32_t a = mFirstArc[entry->node]; a < mFirstArc[entry->node + 1]; ++a) {
            // The cost includes the start's own piece as well as the arc.
            if (std::optional<std::uint64_t> const cost = Step(*entry, a, std::nullopt, nullptr))
                legs.push_back({a, *cost});
        }
    }
    return legs;
}

std::vector<RouteOracle_t::Leg_t> RouteOracle_t::Arrivals(OracleGoal_t const& destination) const {
    std::vector<Leg_t> legs;
    for (std::optional<std::uint32_t> const end : {destination.a, destination.b}) {
        if (!end) continue;
        // The arcs into an end are the twins of those that leave it.
        for (std::uint32_t out = mFirstArc[*end]; out < mFirstArc[*end + 1]; ++out) {
            std::uint32_t const neighbour = mArcs[out].to;
            for (std::uint32_t in = mFirstArc[neighbour]; in < mFirstArc[neighbour + 1]; ++in) {
                if (mArcs[in].to != *end || mArcs[in].link != mArcs[out].link) continue;
                std::optional<State_t> const state = Arrived(in);
                if (!state) continue;
                // Arrived begins at 0, so this is the cost of the last turn and the goal's piece
                // without the arc itself.
                if (std::optional<std::uint64_t> const cost = Finish(*state, destination)) legs.push_back({in, *cost});
            }
        }
    }
    return legs;
}

// Finds a value only where an end of the start is also an end of the destination, as no arc lies
// between; the cheapest such pairing wins.
std::optional<std::uint64_t> RouteOracle_t::Direct(OracleGoal_t const& start, OracleGoal_t const& destination) const {
    std::optional<std::uint64_t> best;
    for (int end = 0; end < 2; ++end) {
        std::optional<State_t> const entry = Entry(start, end == 0);
        if (!entry) continue;
        if (std::optional<std::uint64_t> const total = Finish(*entry, destination))
            best = best ? std::min(*best, *total) : *total;
    }
    return best;
}

// Follows a given chain of arcs with the same Step and Finish as the search. Both ends of the
// start are tried; a gap in the chain or a barred step rules that end out. With no arcs the result
// is that of Direct.
std::optional<std::uint64_t> RouteOracle_t::Price(OracleGoal_t const& start, OracleGoal_t const& destination,
                                                  std::vector<std::uint32_t> const& arcs) const {
    std::optional<std::uint64_t> best;
    for (int end = 0; end < 2; ++end) {
        std::optional<State_t> state = Entry(start, end == 0);
        if (!state || (!arcs.empty() && mArcs[arcs.front()].from != state->node)) continue;
        bool ok = true;
        for (std::uint32_t a : arcs) {
            State_t next;
            if (mArcs[a].from != state->node || !Step(*state, a, std::nullopt, &next)) {
                ok = false;
                break;
            }
            state = next;
        }
        if (!ok) continue;
        if (std::optional<std::uint64_t> const total = Finish(*state, destination))
            best = best ? std::min(*best, *total) : *total;
    }
    return best;
}

}  // namespace test
