/*
 * Finds names for waypoints, routes and tracks that none of the given databases uses yet. The
 * wanted name is tried first; if it is taken, a numbered series is searched, with each database
 * supplying its next free number. Routes and tracks get the number after a blank, while a
 * waypoint's number displaces the end of its name to keep within the shortest length limit. The
 * unique-key members of Database_t run the same search with themselves as the only database.
 */
#include "VDB_UniqueKey.h"

#include <algorithm>
#include <limits>

#include "VDB_Database.h"
#include "VDB_Registry.h"
#include "VDB_Text.h"

namespace vdb {
namespace {

constexpr std::size_t cPaddedWidth = 3;
constexpr std::uint32_t cNoEnd = std::numeric_limits<std::uint32_t>::max();

// A longer number leaves less room for the name, so a waypoint has one series for each count of digits.
Numbering_t WaypointSeries(Name_t const& name, std::size_t digits, std::size_t limit) {
    // With a limit of 10 and two digits, 8 characters of the name remain. The inner minimum keeps
    // the subtraction from wrapping when the digits alone exceed the limit.
    return {TitleCased(name.Str().substr(0, limit - std::min(limit, digits)))};
}

// "Pier12" and 3 is the same name as "Pier" and 123. Searched in that form, series that run through the same names
// share what is known of them. This takes the digits off the prefix and gives their value, the last worth `weight`.
std::uint32_t TakeTrailingDigits(std::wstring& prefix, std::uint32_t weight) {
    // Digits up to this weight add up to less than 10^9. The next weight could overflow 32 bits.
    constexpr std::uint32_t cLargestWeight = 100'000'000;
    std::uint32_t value = 0;
    for (std::size_t i = prefix.size(); i-- > 0 && weight <= cLargestWeight; weight *= 10) {
        if (prefix[i] < L'0' || prefix[i] > L'9') break;
        // The zero stays in the prefix unless a digit further left is taken, which cuts it off
        // too. At weight 10, "A105" becomes "A" and 1050, but "A05" becomes "A0" and 50.
        if (prefix[i] == L'0') continue;  // A number cannot begin with one.
        value += (prefix[i] - L'0') * weight;
        prefix.resize(i);
    }
    return value;
}

Numbering_t Series(RouteId_t const& id) {
    return {id.name.Str() + L' '};
}

Numbering_t Series(TrackId_t const& id) {
    return {id.name.Str() + L' ', cPaddedWidth};
}

template <class Key>
Key Renamed(Key id, Name_t name) {
    id.name = std::move(name);
    return id;
}

// The callers go on to use the first database and dereference every pointer.
void AssertUsable(Databases_t const& databases) {
    glo::Assert(!databases.empty() && std::ranges::count(databases, nullptr) == 0);
}

// `table` is the accessor of the table in question.
bool IsTaken(auto const& id, Databases_t const& databases, auto table) {
    return std::ranges::any_of(databases,
                               [&](Database_t const* database) { return (database->*table)().contains(id); });
}

// Each database in turn moves the number on to its own next free one, until they all agree.
std::uint32_t FirstFree(Numbering_t const& series, std::uint32_t number, std::uint32_t end,
                        Databases_t const& databases, auto table) {
    for (std::size_t turn = 0, agreeing = 0; agreeing < databases.size() && number < end; ++turn) {
        std::uint32_t const free = (databases[turn % databases.size()]->*table)().FirstFreeNumber(series, number, end);
        // A database that moves the number is the first to agree on the new one, and the others
        // are asked again. If two databases answer 3, then 4, then 4, the search ends at 4. A
        // result not below `end` means that the series is used up.
        agreeing = free == number ? agreeing + 1 : 1;
        number = free;
    }
    return number;
}

void MakeUnique(auto& id, Databases_t const& databases, auto table) {
    if (!IsTaken(id, databases, table)) return;
    Numbering_t const series = Series(id);
    id.name = series.Name(FirstFree(series, 1, cNoEnd, databases, table));
}

}  // namespace

WaypointId_t NumberedWptKey(WaypointId_t const& id, std::uint32_t number, std::uint32_t limit) {
    return Renamed(id, WaypointSeries(id.name, std::to_string(number).size(), limit).Name(number));
}

RouteId_t NumberedRteKey(RouteId_t const& id, std::uint32_t number) {
    return Renamed(id, Series(id).Name(number));
}

TrackId_t NumberedTrkKey(TrackId_t const& id, std::uint32_t number) {
    return Renamed(id, Series(id).Name(number));
}

WaypointId_t FreeNumberedWptKey(WaypointId_t const& id, std::uint32_t limit, Databases_t const& databases) {
    // Runs through 1 to 9, then 10 to 99 and so on, each range with a prefix cut to fit its
    // digits.
    for (std::uint32_t digits = 1, first = 1, end = 10;; ++digits, first = end, end *= 10) {
        Numbering_t series = WaypointSeries(id.name, digits, limit);
        // `end` is also the weight of the digit just left of the number. For the prefix "Pier12"
        // and one digit, the base is 120, and "Pier" is searched from 121 to 129.
        std::uint32_t const base = TakeTrailingDigits(series.prefix, end);
        std::uint32_t const number = FirstFree(series, base + first, base + end, databases, &Database_t::Waypoints);
        if (number < base + end) return Renamed(id, series.Name(number));
    }
}

void GloballyUniqueWptKey(WaypointId_t& id, Databases_t const& databases) {
    AssertUsable(databases);
    if (id.name.empty()) databases.front()->wpt_new_key(id);
    // The shortest limit applies, so that the name fits into each of the databases.
    std::uint32_t const limit = std::ranges::min(databases, {}, &Database_t::WaypointNameLength)->WaypointNameLength();

    // Even a free name comes back cut and in title case, so the key can change without a conflict.
    WaypointId_t const plain = Renamed(id, Name_t(TitleCased(id.name.Str().substr(0, limit))));
    id = IsTaken(plain, databases, &Database_t::Waypoints) ? FreeNumberedWptKey(id, limit, databases) : plain;
}

void GloballyUniqueRteKey(RouteId_t& id, Databases_t const& databases) {
    AssertUsable(databases);
    MakeUnique(id, databases, &Database_t::Routes);
}

void GloballyUniqueTrkKey(TrackId_t& id, Databases_t const& databases) {
    AssertUsable(databases);
    MakeUnique(id, databases, &Database_t::Tracks);
}

RouteId_t MakeGloballyUniqueAutoName(Route_t const& route, Databases_t const& databases, RouteId_t const* current) {
    static win::WResourceString_t const withoutEnds(TextId(L"Empty"));
    static win::WResourceString_t const fromTo(TextId(L"%1$@ to %2$@"));
    RouteId_t id;
    id.name = Name_t(route.empty() ? withoutEnds.Str()
                                   : fromTo.Replace({route.front().id.name.Str(), route.back().id.name.Str()}));
    // A route that already bears this name would find it taken by itself and gain a number at each
    // call.
    if (!current || *current != id) MakeUnique(id, databases, &Database_t::Routes);
    return id;
}

void Database_t::wpt_unique_key(WaypointId_t& id) const {
    GloballyUniqueWptKey(id, {this});
}

void Database_t::rte_unique_key(RouteId_t& id) const {
    GloballyUniqueRteKey(id, {this});
}

void Database_t::trk_unique_key(TrackId_t& id) const {
    GloballyUniqueTrkKey(id, {this});
}

TrackId_t Database_t::trk_unique_key(std::wstring const& name) const {
    TrackId_t id{Name_t(name)};
    trk_unique_key(id);
    return id;
}

RouteId_t Database_t::MakeAutoName(Route_t const& route, RouteId_t const* current) const {
    return MakeGloballyUniqueAutoName(route, {this}, current);
}

void Database_t::wpt_new_autoroutenode_key(std::uint32_t nameLength, WaypointId_t& id) const {
    glo::Assert(nameLength >= gcMinWaypointNameLength);
    // Only the shortened prefix is used from the waypoint series; the fixed width replaces its
    // count of digits.
    Numbering_t const series = {WaypointSeries(mDefaultWaypointName, cPaddedWidth, nameLength).prefix, cPaddedWidth};
    do {
        // The counter is a member and moves on with each attempt, so the next call continues
        // behind the numbers tried here.
        id.name = series.Name(mNextWaypointNumber++);
    } while (mWaypoints.contains(id));
}

}  // namespace vdb
