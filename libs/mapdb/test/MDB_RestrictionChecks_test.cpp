/*
 * Tests how stored restrictions act on routes: which of them count, what they cost, when timed
 * ones hold, and what they do to turns, tolls, speeds, goals and a complete search. The first
 * tests feed the rules with records filled in by hand and compare them with tables or with a
 * calendar built on std::chrono. The later ones write a small road network in formats 1 and 2 and
 * run the checks on the written bytes. Junction_t holds such a network with the state of a route
 * search around one node, so that a test can place either side of the search there and ask about a
 * single turn.
 */
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "MDB_TestRoute.h"
#include "Test_RestrictionWriter.h"
#include "guidance/MDB_FindRoute.h"
#include "route/MDB_Calendar.h"
#include "route/MDB_Goals.h"
#include "route/MDB_RestrictionChecks.h"
#include "route/MDB_RouteBuild.h"
#include "route/MDB_RouteCosts.h"
#include "route/MDB_RouteLists.h"

namespace {

using test::CostArea_t;

// Does double duty: as a cost it means that the movement is prohibited, and as a node id that
// there is no such node.
constexpr std::uint32_t cNone = 0xFFFFFFFF;

// A nonzero dtm_ofs is what makes a record timed. The tables rely on that alone, as they supply no
// modifiers behind it.
mdb_rte_restriction_type Record(std::uint8_t type, std::uint16_t data = 0, std::uint16_t exempt = 0,
                                bool timed = false) {
    mdb_rte_restriction_type r;
    r.rstr_type = type;
    r.rstr_data = data;
    r.exempt_mask = exempt;
    r.dtm_ofs = timed ? 100 : 0;
    r.node_cnt = 2;
    return r;
}

MDB_adj_node_info_type Closed(std::uint16_t access) {
    MDB_adj_node_info_type adj;
    // Bit n of the access mask closes the link to vehicle class n. The mask is widened before the
    // shift so that no bit is lost on the way to its place in the flags.
    adj.adj_flags = std::uint32_t{access} << MDB_ADJ_VALUE_SHIFT;
    return adj;
}

// The mask 0x1F5 has bit 0 set and bit 1 clear, so it exempts class 0 and not class 1. Without
// strict access this one pattern, like 0x1F7, counts as no mask at all, on a restriction as well
// as on a candidate link. The mask 0x001 keeps its meaning either way.
TEST(RestrictionRules, WhichRestrictionsCount) {
    MDB_adj_node_info_type const open = Closed(0), closed0 = Closed(0x001), pattern = Closed(0x1F5);
    struct {
        char const* name;
        mdb_rte_restriction_type record;
        MDB_adj_node_info_type const* candidate;
        // The three ignore values switch off one type each. The one for type 10 also covers type 4
        // with data 10, but not type 4 with data 9.
        std::uint8_t strict, vehicle, ignore8, ignore9, ignore10;
        // The expected answer: true means that the restriction is passed over.
        bool skip;
    } const cases[] = {
        {"no exemption", Record(2), nullptr, 1, 0, 0, 0, 0, false},
        // Class 0 exempt by the pattern: honoured unless the candidate link is closed to class 0.
        {"exempt, no candidate", Record(2, 0, 0x1F5), nullptr, 1, 0, 0, 0, 0, true},
        {"exempt, open candidate", Record(2, 0, 0x1F5), &open, 1, 0, 0, 0, 0, true},
        {"exempt, closed candidate", Record(2, 0, 0x1F5), &closed0, 1, 0, 0, 0, 0, false},
        {"exempt, candidate closed by the pattern", Record(2, 0, 0x1F5), &pattern, 1, 0, 0, 0, 0, false},
        {"pattern void without strict access", Record(2, 0, 0x1F5), nullptr, 0, 0, 0, 0, 0, false},
        {"pattern 0x1F7 void too", Record(2, 0, 0x1F7), nullptr, 0, 0, 0, 0, 0, false},
        {"another mask stays", Record(2, 0, 0x001), nullptr, 0, 0, 0, 0, 0, true},
        {"candidate's pattern counts as open", Record(2, 0, 0x001), &pattern, 0, 0, 0, 0, 0, true},
        {"other class", Record(2, 0, 0x1F5), nullptr, 1, 1, 0, 0, 0, false},
        {"type 7", Record(7), nullptr, 1, 0, 0, 0, 0, true},
        {"type 15 data 0", Record(15), nullptr, 1, 0, 0, 0, 0, true},
        {"type 15 data 1", Record(15, 1), nullptr, 1, 0, 0, 0, 0, false},
        {"type 1 data 2", Record(1, 2), nullptr, 1, 0, 0, 0, 0, true},
        {"type 1 data 3", Record(1, 3), nullptr, 1, 0, 0, 0, 0, false},
        {"type 8", Record(8), nullptr, 1, 0, 0, 0, 0, false},
        {"type 8 ignored", Record(8), nullptr, 1, 0, 1, 0, 0, true},
        {"type 9 ignored", Record(9), nullptr, 1, 0, 0, 1, 0, true},
        {"type 10 ignored", Record(10), nullptr, 1, 0, 0, 0, 1, true},
        {"type 4 data 10 ignored", Record(4, 10), nullptr, 1, 0, 0, 0, 1, true},
        {"type 4 data 9 not", Record(4, 9), nullptr, 1, 0, 0, 0, 1, false},
        {"ignoring 9 leaves 10", Record(10), nullptr, 1, 0, 0, 1, 0, false},
    };
    for (auto const& c : cases) {
        MDB_rte_cfg_type cfg;
        MDB_init_route_config(&cfg);
        cfg.strict_access = c.strict;
        cfg.vehicle = c.vehicle;
        cfg.ignore_kind8 = c.ignore8;
        cfg.ignore_kind9 = c.ignore9;
        cfg.ignore_kind10 = c.ignore10;
        EXPECT_EQ(ignore_restriction(&cfg, &c.record, c.candidate), c.skip) << c.name;
    }
}

// A speed comes out as a class and a number of 5-unit steps above the base of that class. At 50
// km/h the result is class 2 with 4 steps, 30 + 4 × 5, and at 130 km/h class 6 with 6 steps. A
// speed on the upper edge thus stays in the lower class.
TEST(RestrictionRules, SpecialSpeeds) {
    // Packs the selector into the low 4 bits, the speed in units of 5 into the next 5 and the mph
    // mark into 0x200. The largest speed used, 155, gives 31, which just fits below the mark.
    auto const data = [](std::uint32_t sel, std::uint32_t speed, bool mph) {
        return static_cast<std::uint16_t>(sel | (speed / 5) << 4 | (mph ? 0x200 : 0));
    };
    struct {
        std::uint16_t data;
        bool timed;
        std::uint16_t exempt;
        bool yields;
        std::uint8_t speedClass, steps, mph;
    } const cases[] = {
        {data(0, 0, false), false, 0, true, 7, 6, 0},   // Speed 0.
        {data(0, 65, false), false, 0, true, 3, 3, 0},  // 50 + 3 × 5
        {data(8, 10, false), false, 0, true, 0, 2, 0},
        {data(0, 130, false), false, 0, true, 6, 6, 0},  // 100 + 6 × 5
        {data(0, 150, false), false, 0, true, 7, 4, 0},
        {data(0, 155, false), false, 0, true, 7, 5, 0},  // Above 154 km/h.
        {data(0, 105, true), false, 0, true, 7, 5, 1},   // Above 104 mph.
        {data(0, 55, true), false, 0, true, 5, 0, 1},
        {data(0, 65, true), false, 0, true, 6, 0, 1},
        {data(0, 20, true), false, 0, true, 1, 3, 1},
        {data(0, 30, true), false, 0, true, 2, 2, 1},
        {data(0, 40, true), false, 0, true, 3, 2, 1},
        {data(1, 50, false), false, 0, false, 0, 0, 0},  // Selector 1 only with modifiers.
        {data(1, 50, false), true, 0, true, 2, 4, 0},
        {data(4, 50, false), true, 0, true, 2, 4, 0},
        {data(5, 50, false), true, 0, true, 2, 4, 0},
        {data(2, 50, false), true, 0, false, 0, 0, 0},
        {data(0, 50, false), false, 0x001, false, 0, 0, 0},  // Class 0 exempt.
    };
    MDB_rte_cfg_type cfg;
    MDB_init_route_config(&cfg);
    for (auto const& c : cases) {
        mdb_rte_restriction_type const r = Record(8, c.data, c.exempt, c.timed);
        // A value the conversion does not produce, so that the check below sees whether a refused
        // record left the output alone.
        std::uint8_t cls = 99, steps = 99, mph = 99;
        ASSERT_EQ(cnvrt_special_speed(&r, &cfg, &cls, &steps, &mph), c.yields) << std::hex << c.data;
        if (!c.yields) {
            EXPECT_EQ(cls, 99);
            continue;
        }
        EXPECT_EQ(cls, c.speedClass) << std::hex << c.data;
        EXPECT_EQ(steps, c.steps) << std::hex << c.data;
        EXPECT_EQ(mph, c.mph);
    }
    // The same data under type 2 is no special speed, so the type has to be looked at before the
    // data.
    mdb_rte_restriction_type const other = Record(2, data(0, 50, false));
    std::uint8_t cls = 0, steps = 0, mph = 0;
    EXPECT_FALSE(cnvrt_special_speed(&other, &cfg, &cls, &steps, &mph));
    // The class decides first and the steps only break a tie. Class 6 with 7 steps is lower than
    // class 7 with 0, and equal pairs are not lower.
    EXPECT_TRUE(rte_special_speed_lower(6, 7, 7, 0));
    EXPECT_TRUE(rte_special_speed_lower(7, 6, 7, 7));
    EXPECT_FALSE(rte_special_speed_lower(7, 7, 7, 7));
}

// With a base of 600, type 1 costs one and a half times as much, 900, type 2 the base itself, and
// type 2 with data 2 four times as much, 2400. A product too large for the range stops at
// RTE_cost_max. A base of all ones is passed on unchanged and keeps meaning prohibited.
TEST(RestrictionRules, Penalties) {
    // Two dates on either side of the season: type 6 with data 1 is free in June and prohibits in
    // March. Without a date it prohibits too.
    date_type const june{2024, 6, 1}, march{2024, 3, 1};
    struct {
        char const* name;
        mdb_rte_restriction_type record;
        // The defaults describe the plain case, so a row names only what differs from it.
        std::uint8_t avoid = 1, vehicle = 0, strict = 1, fastest = 1, seasonal = 0;
        date_type const* depart = nullptr;
        std::uint32_t restr1 = 600, expected = 0;
    } const cases[] = {
        {.name = "type 0 level 1", .record = Record(0), .expected = 0},
        {.name = "type 0 level 2", .record = Record(0), .avoid = 2, .expected = 80},
        {.name = "type 0 level 2 shortest", .record = Record(0), .avoid = 2, .fastest = 0, .expected = 2000},
        {.name = "type 0 level 255", .record = Record(0), .avoid = 255, .expected = cNone},
        {.name = "type 1", .record = Record(1, 1), .expected = 900},
        {.name = "type 1 data 0", .record = Record(1), .expected = 0},
        {.name = "type 2", .record = Record(2, 1), .expected = 600},
        {.name = "type 2 data 2", .record = Record(2, 2), .expected = 2400},
        {.name = "type 2 data 2 class 9", .record = Record(2, 2), .vehicle = 9, .expected = 0},
        {.name = "type 2 saturates", .record = Record(2, 2), .restr1 = 0x7FFFFFFF, .expected = RTE_cost_max},
        {.name = "type 2 all ones stays", .record = Record(2, 2), .restr1 = cNone, .expected = cNone},
        {.name = "type 2 shortest saturates",
         .record = Record(2, 1),
         .fastest = 0,
         .restr1 = 0x10000000,
         .expected = RTE_cost_max},
        {.name = "type 3", .record = Record(3), .expected = cNone},
        {.name = "type 3 timed", .record = Record(3, 0, 0, true), .expected = 30},
        {.name = "type 4 data 10", .record = Record(4, 10), .avoid = 2, .expected = cNone},
        {.name = "type 4 data 10 class 5", .record = Record(4, 10), .avoid = 2, .vehicle = 5, .expected = 0},
        {.name = "type 4 data 10 level 1", .record = Record(4, 10), .expected = 0},
        {.name = "type 4", .record = Record(4), .expected = cNone},
        {.name = "type 4 class 3", .record = Record(4), .vehicle = 3, .expected = 0},
        {.name = "type 4 not strict", .record = Record(4), .strict = 0, .expected = 0},
        {.name = "type 5", .record = Record(5), .expected = cNone},
        {.name = "type 5 timed", .record = Record(5, 0, 0, true), .expected = 600},
        {.name = "type 6 seasonal free", .record = Record(6, 1), .seasonal = 1, .expected = 0},
        {.name = "type 6 timed", .record = Record(6, 1, 0, true), .expected = 600},
        {.name = "type 6 in summer", .record = Record(6, 1), .depart = &june, .expected = 0},
        {.name = "type 6 in March", .record = Record(6, 1), .depart = &march, .expected = cNone},
        {.name = "type 6 without a date", .record = Record(6, 1), .expected = cNone},
        {.name = "type 6 data 0", .record = Record(6), .depart = &june, .expected = cNone},
        {.name = "type 9", .record = Record(9, 1), .expected = 0},
        {.name = "type 12", .record = Record(12, 1), .expected = 0},
    };
    for (auto const& c : cases) {
        // A new area for each row, so that no setting of the row before remains.
        CostArea_t area;
        area.cfg.avoid_lvl_a = c.avoid;
        area.cfg.vehicle = c.vehicle;
        area.cfg.strict_access = c.strict;
        area.cfg.fastest = c.fastest;
        area.cfg.seasonal_free = c.seasonal;
        area.cfg.depart_date = c.depart;
        area.cfg.restr_cost_1 = c.restr1;
        EXPECT_EQ(get_restriction_cost(&area.route, &c.record), c.expected) << c.name;
    }
}

// The model calendar of the time tests: std::chrono's civil calendar, with weeks from Sunday.
struct Day_t {
    // All counts start at 1, so the last day of a leap year has yearDay 366. Weeks begin on
    // Sunday, and the days before the first Sunday form week 1 even when they are few.
    date_type date;
    std::uint32_t weekday;  // 1 Sunday … 7 Saturday.
    std::uint32_t yearDay, yearDays, monthDays;
    std::uint32_t monthWeek, monthWeeks, yearWeek, yearWeeks;
};

Day_t ModelDay(std::chrono::year_month_day ymd) {
    using namespace std::chrono;
    auto const weekOf = [](sys_days day, sys_days first) {
        // The number of days in the first week that belong to the period before. November 2023
        // begins on a Wednesday, so lead is 3: the 4th gives (3 + 3) / 7 + 1 = 1, and the 5th, a
        // Sunday, (4 + 3) / 7 + 1 = 2.
        unsigned const lead = weekday(first).c_encoding();
        return static_cast<std::uint32_t>((day - first).count() + lead) / 7 + 1;
    };
    sys_days const day(ymd);
    sys_days const monthFirst(ymd.year() / ymd.month() / 1), yearFirst(ymd.year() / January / 1);
    sys_days const monthLast(ymd.year() / ymd.month() / last), yearLast(ymd.year() / December / 31);
    Day_t d;
    d.date = {static_cast<std::uint16_t>(int(ymd.year())), static_cast<std::uint8_t>(unsigned(ymd.month())),
              static_cast<std::uint8_t>(unsigned(ymd.day()))};
    d.weekday = weekday(day).c_encoding() + 1;
    d.yearDay = static_cast<std::uint32_t>((day - yearFirst).count()) + 1;
    d.yearDays = static_cast<std::uint32_t>((yearLast - yearFirst).count()) + 1;
    d.monthDays = unsigned((ymd.year() / ymd.month() / last).day());
    d.monthWeek = weekOf(day, monthFirst);
    // The week of the last day is the number of weeks. For November 2023 that is (29 + 3) / 7 + 1
    // = 5.
    d.monthWeeks = weekOf(monthLast, monthFirst);
    d.yearWeek = weekOf(day, yearFirst);
    d.yearWeeks = weekOf(yearLast, yearFirst);
    return d;
}

// Leaves the minutes of the window at their defaults, which do not limit the time of day. The
// calendar test depends on this when it asks at noon.
mdb_rte_dtm_type Modifier(std::uint8_t kind, std::uint32_t from, std::uint32_t to, bool fromEnd = false) {
    mdb_rte_dtm_type m;
    m.dtm_kind = kind;
    m.from_val = from;
    m.to_val = to;
    m.from_end = fromEnd;
    return m;
}

// Every date part, with and without counting from the end, on every day of two years against the model calendar.
TEST(RestrictionTimes, DatePartsAgainstTheModelCalendar) {
    // Each row pairs a modifier with a predicate that states in plain terms on which days it
    // holds. The predicate uses only the model day, so an error in decoding the packed values
    // cannot hide in the expectation. The lambdas capture nothing, as they have to convert to a
    // function pointer.
    struct {
        char const* name;
        mdb_rte_dtm_type modifier;
        bool (*holds)(Day_t const&);
    } const cases[] = {
        {"always", Modifier(0, 0, 0), [](Day_t const&) { return true; }},
        // 2023-11-20 to 2024-02-10, packed.
        {"dates", Modifier(1, 2023u << 12 | 11u << 8 | 20, 2024u << 12 | 2u << 8 | 10),
         [](Day_t const& d) {
             auto const n = d.date.year * 10000u + d.date.month * 100u + d.date.day;
             return n >= 20231120 && n <= 20240210;
         }},
        // The to value's zero fields come from the from value: 2023-12-05 to 2023-12-24.
        {"dates with fields of the from value", Modifier(1, 2023u << 12 | 12u << 8 | 5, 24),
         [](Day_t const& d) {
             return d.date.year == 2023 && d.date.month == 12 && d.date.day >= 5 && d.date.day <= 24;
         }},
        {"day of year", Modifier(2, 100, 200), [](Day_t const& d) { return d.yearDay >= 100 && d.yearDay <= 200; }},
        {"day of year from the end", Modifier(2, 1, 1, true), [](Day_t const& d) { return d.yearDay == d.yearDays; }},
        {"one day of the year", Modifier(2, 60, 0), [](Day_t const& d) { return d.yearDay == 60; }},
        {"day of month", Modifier(3, 10, 20), [](Day_t const& d) { return d.date.day >= 10 && d.date.day <= 20; }},
        {"last three days of the month", Modifier(3, 1, 3, true),
         [](Day_t const&) { return false; }},  // From the end the bounds are not reordered: n to n − 2 holds never.
        {"last three days, in order", Modifier(3, 3, 1, true),
         [](Day_t const& d) { return d.date.day + 2u >= d.monthDays; }},
        {"weekdays of weeks 2-3 of the month", Modifier(4, 2u << 4 | 2, 6u << 4 | 3),
         [](Day_t const& d) { return d.weekday >= 2 && d.weekday <= 6 && d.monthWeek >= 2 && d.monthWeek <= 3; }},
        {"Sundays of the last week of the month", Modifier(4, 1u << 4 | 1, 1u << 4 | 1, true),
         [](Day_t const& d) { return d.weekday == 1 && d.monthWeek == d.monthWeeks; }},
        {"Saturdays of weeks 10-20", Modifier(5, 7u << 8 | 10, 7u << 8 | 20),
         [](Day_t const& d) { return d.weekday == 7 && d.yearWeek >= 10 && d.yearWeek <= 20; }},
        {"week of month 5", Modifier(6, 5, 5), [](Day_t const& d) { return d.monthWeek == 5; }},
        {"last two weeks of the month", Modifier(6, 2, 1, true),
         [](Day_t const& d) { return d.monthWeek + 1 >= d.monthWeeks; }},
        {"weeks 1-2 of the year", Modifier(7, 1, 2), [](Day_t const& d) { return d.yearWeek <= 2; }},
        {"last week of the year", Modifier(7, 1, 1, true), [](Day_t const& d) { return d.yearWeek == d.yearWeeks; }},
        {"months 4-9", Modifier(8, 4, 9), [](Day_t const& d) { return d.date.month >= 4 && d.date.month <= 9; }},
        {"December from the end", Modifier(8, 1, 1, true), [](Day_t const& d) { return d.date.month == 12; }},
        // Months 2-3, days 5-25, tested separately.
        {"months and days", Modifier(9, 5u << 4 | 2, 25u << 4 | 3),
         [](Day_t const& d) { return d.date.month >= 2 && d.date.month <= 3 && d.date.day >= 5 && d.date.day <= 25; }},
        {"months and days from the end", Modifier(9, 1u << 4 | 1, 1u << 4 | 12, true),
         [](Day_t const& d) { return d.date.day == d.monthDays; }},
        {"Sundays and Saturdays", Modifier(10, 0x41, 0),
         [](Day_t const& d) { return d.weekday == 1 || d.weekday == 7; }},
    };
    using namespace std::chrono;
    // The time is the same on all days, so that only the date part can change the answer.
    time_type const noon{12, 0, 0};
    for (auto const& c : cases) {
        int held = 0;
        // 731 days, an ordinary and a leap year. The pair gives both lengths of February and of
        // the year, which matters to the kinds that count from the end.
        for (sys_days day = sys_days(2023y / January / 1); day <= sys_days(2024y / December / 31); day += days(1)) {
            Day_t const d = ModelDay(year_month_day(day));
            bool const expected = c.holds(d);
            // Counts the days on which the row should hold, for the check after the loop.
            held += expected;
            ASSERT_EQ(rte_is_time_restricted(&d.date, &noon, &c.modifier, 1), expected)
                << c.name << " on " << d.date.year << "-" << int{d.date.month} << "-" << int{d.date.day};
        }
        // A row whose predicate is never true would pass with any modifier that never matches. All
        // but the one meant to be empty must therefore hold on some day.
        if (std::string(c.name) != "last three days of the month") {
            EXPECT_GT(held, 0) << c.name;
        }
    }
}

TEST(RestrictionTimes, TimesNegationAndOrder) {
    // The weekday matters to the kind 10 rows below.
    date_type const tuesday{2024, 3, 12};
    // Times are minutes of the day, so 1439 is 23:59.
    auto const at = [](std::uint16_t start, std::uint16_t end, bool negated = false) {
        mdb_rte_dtm_type m;
        m.start_min = start;
        m.end_min = end;
        m.negated = negated;
        return m;
    };
    // The mask counts down from Sunday at 0x40 to Saturday at 0x01, which puts Tuesday at 0x10.
    mdb_rte_dtm_type sunday = Modifier(10, 0x40, 0);
    mdb_rte_dtm_type notTuesday = Modifier(10, 0x3F & ~0x10, 0);  // Every day but Tuesday.
    // The end minute counts in full, so 9:00:59 still lies in a window that ends at 9:00, while a
    // window that crosses midnight does not hold on either side of it. Of several modifiers the
    // last that holds decides. At 11:00, minute 660, the whole day and the negated 600 to 700 both
    // hold: with the negated one last the answer is false, in the other order it is true.
    struct {
        char const* name;
        std::vector<mdb_rte_dtm_type> modifiers;
        // An absent time is passed as a null pointer. Windows then do not limit the answer.
        std::optional<time_type> time;
        bool date;
        bool expected;
    } const cases[] = {
        {"no modifiers", {}, std::nullopt, true, false},
        {"a modifier without a date", {at(0, 1439)}, std::nullopt, false, true},
        {"inside a window", {at(7 * 60, 9 * 60)}, time_type{8, 30, 0}, true, true},
        {"at its end", {at(7 * 60, 9 * 60)}, time_type{9, 0, 59}, true, true},
        {"after it", {at(7 * 60, 9 * 60)}, time_type{9, 1, 0}, true, false},
        {"no time given", {at(7 * 60, 9 * 60)}, std::nullopt, true, true},
        {"start equals end", {at(300, 300)}, time_type{23, 0, 0}, true, true},
        {"22:00 to 06:00 at 23:00", {at(22 * 60, 6 * 60)}, time_type{23, 0, 0}, true, false},
        {"22:00 to 06:00 at 05:00", {at(22 * 60, 6 * 60)}, time_type{5, 0, 0}, true, false},
        {"window code 1", {at(1500, 1501)}, time_type{12, 0, 0}, true, false},
        {"window code 1 at 23:59", {at(1500, 1501)}, time_type{23, 59, 0}, true, false},
        {"negated, not holding", {at(0, 60, true)}, time_type{12, 0, 0}, true, true},
        {"negated, holding", {at(0, 60, true)}, time_type{0, 30, 0}, true, false},
        {"a second negated one that does not hold", {sunday, at(0, 60, true)}, time_type{12, 0, 0}, true, false},
        {"the last that holds decides", {at(0, 1439), at(600, 700, true)}, time_type{11, 0, 0}, true, false},
        {"an earlier one", {at(600, 700, true), at(0, 1439)}, time_type{11, 0, 0}, true, true},
        {"weekday and time", {notTuesday}, time_type{12, 0, 0}, true, false},
        {"kind 10 without a time holds every day", {Modifier(10, 0, 0)}, std::nullopt, true, true},
        // Packed dates that are no dates: month 0, month 13, day 0, 30 February.
        {"month 0", {Modifier(1, 2024u << 12 | 0u << 8 | 1, 2024u << 12 | 12u << 8 | 31)}, std::nullopt, true, false},
        {"month 13", {Modifier(1, 2024u << 12 | 1u << 8 | 1, 2024u << 12 | 13u << 8 | 1)}, std::nullopt, true, false},
        {"day 0", {Modifier(1, 2024u << 12 | 1u << 8 | 0, 2024u << 12 | 12u << 8 | 31)}, std::nullopt, true, false},
        {"30 February",
         {Modifier(1, 2024u << 12 | 1u << 8 | 1, 2024u << 12 | 2u << 8 | 30)},
         std::nullopt,
         true,
         false},
        {"a true range",
         {Modifier(1, 2024u << 12 | 1u << 8 | 1, 2024u << 12 | 3u << 8 | 12)},
         std::nullopt,
         true,
         true},
    };
    for (auto const& c : cases) {
        // The date and time pointers refer to objects that outlive the call. With no modifiers the
        // count is 0 and there is nothing for the data pointer to reach.
        EXPECT_EQ(rte_is_time_restricted(c.date ? &tuesday : nullptr, c.time ? &*c.time : nullptr, c.modifiers.data(),
                                         static_cast<std::uint8_t>(c.modifiers.size())),
                  c.expected)
            << c.name;
    }
}

// The distance in minutes picks the moments at which the modifiers are tried. Starting at 23:40 on
// the last day of the year, every later moment used here falls into the next day, month and year,
// so the carry is tested along with the choice.
TEST(RestrictionTimes, WindowedAndAtArrival) {
    date_type const day{2024, 12, 31};
    time_type const evening{23, 40, 0};
    // A window of one minute at h:m of any day.
    auto const minute = [](int h, int m) {
        mdb_rte_dtm_type w = Modifier(0, 0, 0);
        // The two bounds must differ, because a window whose start equals its end holds all day.
        w.start_min = static_cast<std::uint16_t>(h * 60 + m);
        w.end_min = static_cast<std::uint16_t>(h * 60 + m + 1);
        return w;
    };
    struct {
        std::uint32_t minutes;
        int h, m;
        bool expected;
    } const cases[] = {
        {15, 23, 40, true},                      // The given moment,
        {15, 0, 10, true},                       // and 30 minutes later, in the next year.
        {15, 0, 11, false},  {45, 0, 10, true},  // 30 and 60 minutes later.
        {45, 0, 40, true},   {45, 23, 40, false}, {60, 0, 25, true},
        {60, 23, 40, false}, {61, 23, 40, true},  // The date alone.
        {61, 3, 0, true},
    };
    for (auto const& c : cases) {
        mdb_rte_dtm_type const w = minute(c.h, c.m);
        EXPECT_EQ(windowed_is_time_restricted(&day, &evening, &w, 1, c.minutes), c.expected)
            << c.minutes << " at " << c.h << ":" << c.m;
    }
    // Tells the two ways apart by the date. Within 15 minutes the second moment, 00:10, lies in
    // January, whereas beyond an hour only 31 December itself is asked.
    mdb_rte_dtm_type january = Modifier(8, 1, 1);
    EXPECT_TRUE(windowed_is_time_restricted(&day, &evening, &january, 1, 15));
    EXPECT_FALSE(windowed_is_time_restricted(&day, &evening, &january, 1, 61));  // 31 December alone.

    // At arrival: the straight-line time from the start goal at est_spd 25. 2e6 units north are 18662 m:
    // (18662 × 40 + 512) / 1024 = 729 s, (729 + 30) / 60 = 12 minutes.
    CostArea_t area;
    MDB_rte_goal_type start;
    start.posn = {0, 0};
    // The backward side's target is the start goal, and the arrival time is estimated from there.
    // Without it there would be nothing to measure from.
    area.route.bwd.target = &start;
    scposn_type const there{2000000, 0};
    // 23:40 plus the 12 minutes worked out above.
    mdb_rte_dtm_type const at12 = minute(23, 52);
    EXPECT_TRUE(check_time_restrictions(&area.route, &day, &evening, &there, 0, &at12, 1));
    // Without a position, or without a route as in the next line, no travel time is added and the
    // window is tried at 23:40, where it does not hold.
    EXPECT_FALSE(check_time_restrictions(&area.route, &day, &evening, nullptr, 0, &at12, 1));
    EXPECT_FALSE(check_time_restrictions(nullptr, &day, &evening, &there, 0, &at12, 1));
    // Windowed within 12 minutes: 23:40 and 00:10.
    EXPECT_TRUE(check_time_restrictions(&area.route, &day, &evening, &there, 1, &january, 1));
    // The windowed form tries its own moments and not the arrival itself, so 23:52 is missed
    // although the vehicle would be there at that time.
    EXPECT_FALSE(check_time_restrictions(&area.route, &day, &evening, &there, 1, &at12, 1));
    EXPECT_FALSE(check_time_restrictions(&area.route, nullptr, &evening, &there, 1, &january, 1));  // No date.
    EXPECT_TRUE(check_time_restrictions(&area.route, &day, nullptr, &there, 1, &at12, 1));          // The date alone.
}

}  // namespace

namespace {

// A junction n0 with five roads, n1 on to n5 and n6 to the east, and restrictions stored with n0:
//     r0  type 1 (900)        n1 → n0 → n2
//     r1  type 2 (600), January only, n3 → n0 → n2
//     r2  type 0              n1 → n0 → n4
//     r3  type 2 data 2 (2400) n6 → n5 → n1 → n0 → n7
//     r4  type 1 (900) both ways on n0 - n3
//     r5  type 3 one-way from n0 to n1 (data 1: from n1 to n0 only)
//     r6  type 8 30 km/h n0 → n1
//     r7  type 10 toll, mode 2 (enter system 7), n0 → n3; r8 mode 1 (charge 5 leaving system 7) n0 → n4
//     r9  type 10 mode 3 (charge 11) n0 → n2
constexpr std::uint32_t l03 = 0, l01 = 1, l02 = 2, l04 = 3, l15 = 4, l56 = 5, l07 = 6;

// The network is built so that each restriction can be met alone or in a known combination. Their
// sums are what the tests expect, so a new one on an existing movement changes the costs checked
// in several places.
test::NetworkModel_t JunctionNetwork() {
    // One grid step is 16384 units, a multiple of 256, so that the written positions lose nothing.
    constexpr std::int32_t cLat = 0x0F8000 * 256, cLon = 0x078000 * 256, cStep = 256 * 64;
    test::NetworkModel_t model;
    // x counts to the east and y to the north, and the order of the calls gives the node numbers.
    auto const node = [&](std::int32_t x, std::int32_t y) {
        model.nodes.push_back({{cLat + y * cStep, cLon + x * cStep}, 0, 0, std::nullopt});
    };
    node(0, 0);     // n0
    node(10, 0);    // n1
    node(0, 10);    // n2
    node(-10, 0);   // n3
    node(0, -10);   // n4
    node(20, 0);    // n5
    node(30, 0);    // n6
    node(-7, -10);  // n7
    // The order of the pairs must match the constants l03 to l07 above, which the restrictions and
    // the arrivals use as link numbers.
    for (std::vector<std::uint32_t> nodes :
         {std::vector<std::uint32_t>{0, 3}, {0, 1}, {0, 2}, {0, 4}, {1, 5}, {5, 6}, {0, 7}}) {
        test::NetLink_t l;
        l.nodes = nodes;
        l.name = "ROAD";
        model.links.push_back(l);
    }
    // The arguments are the node that stores the restriction, its type, its data, and the nodes
    // and links in the order of travel.
    model.Restrict(0, 1, 1, {1, 0, 2}, {l01, l02});
    // Kind 8 is the range of months, here January to January.
    model.Restrict(0, 2, 0, {3, 0, 2}, {l03, l02}).modifiers = {{.kind = 8, .from = 1, .to = 1}};
    model.Restrict(0, 0, 0, {1, 0, 4}, {l01, l04});
    // Four links long, so at n0 it reaches further back than the two predecessors that a search
    // entry holds.
    model.Restrict(0, 2, 2, {6, 5, 1, 0, 7}, {l56, l15, l01, l07});
    model.Restrict(0, 1, 1, {0, 3}, {l03}).bothDirections = true;
    model.Restrict(0, 3, 1, {0, 1}, {l01});
    // 30 km/h in units of 5, with selector 0, which needs no modifiers to take effect.
    model.Restrict(0, 8, 6 << 4, {0, 1}, {l01});
    model.Restrict(0, 10, 2, {0, 3}, {l03}).modifiers = {{.kind = 0, .extensionId = 7, .extensionAmount = 3}};
    model.Restrict(0, 10, 1, {0, 4}, {l04}).modifiers = {{.kind = 0, .extensionId = 7, .extensionAmount = 5}};
    model.Restrict(0, 10, 3, {0, 2}, {l02}).modifiers = {{.kind = 0, .extensionAmount = 11}};
    return model;
}

// The junction in one block, as the route's only map (index 0, so route node keys are node ids), with a closed
// list for the forward side.
struct Junction_t {
    // With `damaged`, the view reads those bytes in place of the written ones.
    explicit Junction_t(int format, test::Bytes_t const* damaged = nullptr)
        : model(JunctionNetwork()),
          written(
              test::WriteNod(model, {.format = format, .nodesPerBlock = 16, .restrictions = test::WriteRestrictions})),
          nod(damaged ? *damaged : written.bytes) {
        // The route keeps pointers to the view, to the bucket arrays and to the memory of the
        // closed list, which are all members here. The object must therefore not be moved or
        // copied once it is built.
        area.route.maps[0] = &nod.view;
        area.route.map_cnt = 1;
        area.route.clist_link_bits = 16;
        area.route.clist_blk = 20;
        // 64 blocks of 20 bytes, held as 32-bit words so that the entries are aligned. More than
        // 64 settled nodes would exhaust the heap.
        closed.resize(64 * 20 / sizeof(std::uint32_t));
        mdb_create_blk_heap(&area.route.clist_heap, closed.data(), 64 * 20, 20);
        area.route.fwd.buckets = buckets.data();
        // The mask is the number of buckets less one, so it has to change together with the size
        // of the two arrays.
        area.route.fwd.bucket_mask = 3;
        area.route.bwd.buckets = bwdBuckets.data();
        area.route.bwd.bucket_mask = 3;
        node.node_id = Id(0);
        // Loads the block and the node that the later checks take as arguments. A failure stays in
        // status, and the list is read only after a success.
        status = MDB_get_node_info(&nod.view, &block, &node);
        if (status == 0) status = MDB_get_node_adj_list(&nod.view, Id(0), records, 30, &count, &list, nullptr, 1);
    }

    // Ids come from the layout the writer reports, since a node's id depends on where the writer
    // put it.
    std::uint32_t Id(std::uint32_t n) const { return written.layout.nodeIds[n]; }
    // The position of a link within the list of node n, which is how the search names links. A
    // link that does not touch the node is caught by at().
    std::uint8_t Index(std::uint32_t n, std::uint32_t link) const { return written.layout.linkIndex[n].at(link); }
    // n0's record towards model node n.
    MDB_adj_node_info_type Towards(std::uint32_t n) const {
        // Returns a copy, so the changes a check makes to its candidate do not reach the list.
        for (std::uint8_t i = 0; i < count; ++i) {
            if (records[i].adj_node == Id(n)) return records[i];
        }
        ADD_FAILURE() << "no record towards n" << n;
        return {};
    }
    // The side's root at n0, arrived from `pred` (over its link to n0) after `pred2`.
    void Arrive(RTE_srch_wa_type* side, std::uint32_t pred, std::uint32_t link, std::uint32_t pred2 = cNone,
                std::uint32_t link2 = cNone) {
        // Cleared first, because a second predecessor left from an earlier arrival would complete
        // a restriction that the new one should not meet.
        root = RTE_olist_entry_type{};
        root.node = Id(0);
        root.pred = Id(pred);
        // The index counts in the predecessor's list and not in that of n0.
        root.adj_idx = Index(pred, link);
        if (pred2 != cNone) {
            root.pred2 = Id(pred2);
            root.pred_adj_idx = Index(pred2, link2);
        }
        // Both sides share this one root, so an arrival on one side overwrites what was set up for
        // the other.
        side->root = &root;
    }
    void Settle(RTE_srch_wa_type* side, std::uint32_t n, std::uint32_t pred, std::uint32_t link, std::uint32_t pred2,
                std::uint32_t link2) {
        // Built in place inside a block of the heap. The memory belongs to the closed vector, so
        // nothing has to be deleted.
        auto* entry = new (mdb_blk_heap_alloc(&area.route.clist_heap)) RTE_clist_entry_type;
        entry->node = Id(n);
        entry->pred = Id(pred);
        entry->pred2 = Id(pred2);
        entry->adj_idx = Index(pred, link);
        entry->pred_adj_idx = Index(pred2, link2);
        // Enters the node into the side's buckets, where a check that follows a path further back
        // can look it up.
        rte_clist_add_entry(&area.route, side, entry);
    }
    // The turn check from the root towards n; the candidate as the check left it.
    int Turn(RTE_srch_wa_type* side, std::uint32_t n, std::uint32_t prev, std::uint32_t* cost,
             MDB_adj_node_info_type* candidate) {
        *candidate = Towards(n);
        // The check may write into the candidate as well as into the cost: one-way rules and
        // special speeds change the link, while penalties go into the cost.
        return rte_is_turn_restricted(&area.route, side, candidate, &node, &block, prev, list, cost);
    }

    // The members are initialised in this order, and it matters: written is made from the model,
    // and nod from the written bytes.
    test::NetworkModel_t model;
    test::WrittenNod_t written;
    test::NodView_t nod;
    CostArea_t area;
    std::vector<std::uint32_t> closed;
    std::array<RTE_clist_entry_type*, 4> buckets{}, bwdBuckets{};
    RTE_olist_entry_type root;
    MDB_rte_node_block_type block;
    MDB_rte_node_info_type node;
    MDB_adj_node_info_type records[30];
    std::uint8_t count = 0;
    std::uint32_t list = 0;
    int status = -1;
};

// One table for turns that need nothing but the root, then single cases that depend on the closed
// list, on the changed candidate or on the backward side. The status stays 0 in all of them, as a
// prohibited turn is an answer and no failure, told by a cost of all ones.
TEST(RestrictionChecks, TurnsAtAJunction) {
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        Junction_t j(format);
        ASSERT_EQ(j.status, 0);
        RTE_srch_wa_type* fwd = &j.area.route.fwd;
        date_type const january{2024, 1, 15}, june{2024, 6, 15};
        time_type const noon{12, 0, 0};
        struct {
            char const* name;
            std::uint32_t from, via, to;  // Model nodes; via: the predecessor's predecessor, or none.
            // Separate from the predecessor, as the caller passes it on its own. If it contradicts
            // the restriction's path, r0 does not match, while none at all leaves the match to the
            // root.
            std::uint32_t prev;           // The previous-node id as the arrival gives it: the predecessor, or none.
            // With always set, a timed restriction counts at any time. Without it, it needs a date
            // on which it holds.
            std::uint8_t avoid = 1, always = 1;
            date_type const* depart = nullptr;
            std::uint32_t expected = 0;
        } const cases[] = {
            {.name = "r0", .from = 1, .via = cNone, .to = 2, .prev = 1, .expected = 900},
            {.name = "r0 without the previous node", .from = 1, .via = cNone, .to = 2, .prev = cNone, .expected = 900},
            {.name = "r0 from another node", .from = 1, .via = cNone, .to = 2, .prev = 3, .expected = 0},
            {.name = "straight on", .from = 4, .via = cNone, .to = 2, .prev = 4, .expected = 0},
            {.name = "r1 always", .from = 3, .via = cNone, .to = 2, .prev = 3, .expected = 600},
            {.name = "r1 in January",
             .from = 3,
             .via = cNone,
             .to = 2,
             .prev = 3,
             .always = 0,
             .depart = &january,
             .expected = 600},
            {.name = "r1 in June",
             .from = 3,
             .via = cNone,
             .to = 2,
             .prev = 3,
             .always = 0,
             .depart = &june,
             .expected = 0},
            {.name = "r1 without a date", .from = 3, .via = cNone, .to = 2, .prev = 3, .always = 0, .expected = 0},
            {.name = "r2 at level 1", .from = 1, .via = cNone, .to = 4, .prev = 1, .expected = 0},
            {.name = "r2 at level 2", .from = 1, .via = cNone, .to = 4, .prev = 1, .avoid = 2, .expected = 80},
            {.name = "r2 prohibits", .from = 1, .via = cNone, .to = 4, .prev = 1, .avoid = 255, .expected = cNone},
            {.name = "r4 both ways", .from = 2, .via = cNone, .to = 3, .prev = 2, .expected = 900},
            // r3 needs the arrival at n1 from n5 after n6 in the closed list: here only n5 is known.
            {.name = "r3 without its settled arrival", .from = 1, .via = 5, .to = 7, .prev = 1, .expected = 0},
        };
        for (auto const& c : cases) {
            j.area.cfg.avoid_lvl_a = c.avoid;
            j.area.cfg.time_restr_always = c.always;
            j.area.cfg.depart_date = c.depart;
            j.area.cfg.depart_time = &noon;
            if (c.via == cNone) {
                // Picks the link that joins n0 to the node arrived from. Only n1 to n4 occur here.
                j.Arrive(fwd, c.from, c.from == 1 ? l01 : c.from == 2 ? l02 : c.from == 3 ? l03 : l04);
            } else {
                // The single row with a second predecessor comes from n5 over n1, hence the fixed
                // links.
                j.Arrive(fwd, c.from, l01, c.via, l15);
            }
            // Not zero, so that a turn without a penalty passes only if the check writes the cost.
            std::uint32_t cost = 7;
            MDB_adj_node_info_type candidate;
            EXPECT_EQ(j.Turn(fwd, c.to, c.prev == cNone ? cNone : j.Id(c.prev), &cost, &candidate), 0) << c.name;
            EXPECT_EQ(cost, c.expected) << c.name;
        }
        // The settings of the last row carry over to the cases below: avoidance level 1 and timed
        // restrictions counted at all times.
        j.area.cfg.depart_date = nullptr;
        // r3 through the closed list: n1 reached from n5, which was reached from n6.
        j.Settle(fwd, 1, 5, l15, 6, l56);
        j.Arrive(fwd, 1, l01, 5, l15);
        std::uint32_t cost = 0;
        MDB_adj_node_info_type candidate;
        EXPECT_EQ(j.Turn(fwd, 7, j.Id(1), &cost, &candidate), 0);
        EXPECT_EQ(cost, 2400u);
        // The one-way rule and the special speed of n0 → n1.
        j.Arrive(fwd, 4, l04);
        MDB_adj_node_info_type const plain = j.Towards(1);
        // The road is stored open both ways, so the one-way mark below can only come from r5.
        ASSERT_EQ(plain.adj_flags & (MDB_ADJ_ONEWAY_ALONG | MDB_ADJ_ONEWAY_AGAINST), 0u);
        EXPECT_EQ(j.Turn(fwd, 1, j.Id(4), &cost, &candidate), 0);
        EXPECT_EQ(cost, 0u);
        // The rule allows travel from n1 to n0, which is against the direction of leaving n0 for
        // n1.
        EXPECT_EQ(candidate.adj_flags & (MDB_ADJ_ONEWAY_ALONG | MDB_ADJ_ONEWAY_AGAINST), MDB_ADJ_ONEWAY_AGAINST);
        EXPECT_EQ((candidate.adj_flags >> MDB_ADJ_SPEED_SHIFT) & 7, 1u);  // 30 km/h: class 1, 4 steps.
        EXPECT_EQ(candidate.adj_class & 0x0F, 4);
        // The backward side meets r0 the other way: from n2 towards n1 is the movement n1 → n0 → n2.
        RTE_srch_wa_type* bwd = &j.area.route.bwd;
        // The backward side runs from the destination, so its predecessor is the node driven to
        // next and its candidate the one come from. The second pair of calls asks for n2 to n0 to
        // n1, which r0 does not cover.
        j.Arrive(bwd, 2, l02);
        EXPECT_EQ(j.Turn(bwd, 1, j.Id(2), &cost, &candidate), 0);
        EXPECT_EQ(cost, 900u);
        j.Arrive(bwd, 1, l01);
        EXPECT_EQ(j.Turn(bwd, 2, j.Id(1), &cost, &candidate), 0);
        EXPECT_EQ(cost, 0u);
    }
}

}  // namespace

namespace {

// Where the two searches meet, the path lies in a row of slots with unused ones set to no node.
// The check reads it from a given slot towards an end slot and adds up the restrictions found
// along it.
TEST(RestrictionChecks, PathsWhereTheSidesMeet) {
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        Junction_t j(format);
        ASSERT_EQ(j.status, 0);
        // The window of slots, exactly as long as the meeting check gives it.
        auto const path = [&](std::uint8_t at, std::vector<std::uint32_t> nodes) {
            std::array<std::uint32_t, RTE_path_slots> slots;
            slots.fill(cNone);
            // The nodes lie side by side from the given slot on, so a restriction matches only if
            // its nodes fill neighbouring slots.
            for (std::size_t i = 0; i < nodes.size(); ++i) slots[at + i] = j.Id(nodes[i]);
            return slots;
        };
        struct {
            char const* name;
            std::uint8_t at;
            std::vector<std::uint32_t> nodes;
            // Says that the slots hold the path against the direction of travel, so n2, n0, n1
            // read reversed is the movement of r0.
            std::uint8_t reversed = 0, avoid = 1;
            // If given, only restrictions that pass through this node count. r0 passes through n0,
            // but merely ends at n2 and is left out there.
            std::optional<std::uint32_t> inner;
            std::uint8_t restricted = 0;
            std::uint32_t cost = 0;
        } const cases[] = {
            {.name = "r0", .at = 30, .nodes = {1, 0, 2}, .cost = 900},
            {.name = "r0 read reversed", .at = 30, .nodes = {2, 0, 1}, .reversed = 1, .cost = 900},
            {.name = "r0 the other way", .at = 30, .nodes = {2, 0, 1}},
            {.name = "r0 through the inner node", .at = 30, .nodes = {1, 0, 2}, .inner = 0, .cost = 900},
            {.name = "r0 not through another", .at = 30, .nodes = {1, 0, 2}, .inner = 2},
            {.name = "r2 prohibits", .at = 30, .nodes = {1, 0, 4}, .avoid = 255, .restricted = 1},
            {.name = "r4 both ways", .at = 30, .nodes = {3, 0}, .cost = 900},
            // One-way rules never count here; r6's speed costs nothing.
            {.name = "r5 and r6", .at = 30, .nodes = {1, 0}, .reversed = 1},
            // r0 would need a slot beyond the window.
            {.name = "r0 at the window's end", .at = 59, .nodes = {1, 0}},
        };
        for (auto const& c : cases) {
            j.area.cfg.avoid_lvl_a = c.avoid;
            auto const slots = path(c.at, c.nodes);
            // Neither of the two answers, so the check has to write it even when nothing is
            // restricted.
            std::uint8_t restricted = 7;
            std::uint32_t cost = 0;
            std::uint32_t const inner = c.inner ? j.Id(*c.inner) : 0;
            EXPECT_EQ(rte_is_path_restricted(&j.area.route, slots.data(), c.reversed, c.at, 60, &restricted, &cost,
                                             c.inner ? &inner : nullptr),
                      0)
                << c.name;
            // Unlike the turn check, this one reports a prohibition through its own flag and adds
            // nothing to the cost for it.
            EXPECT_EQ(restricted, c.restricted) << c.name;
            EXPECT_EQ(cost, c.cost) << c.name;
        }
        // Backwards along the window: from slot 32 down.
        auto const slots = path(30, {2, 0, 1});
        std::uint8_t restricted = 7;
        std::uint32_t cost = 0;
        EXPECT_EQ(rte_is_path_restricted(&j.area.route, slots.data(), 0, 32, 0, &restricted, &cost, nullptr), 0);
        EXPECT_EQ(cost, 900u);
    }
}

// Tolls depend on what was passed before: entering a system only notes its id, and the charge
// falls due on leaving it. The calls below therefore build on one another and must keep their
// order.
TEST(RestrictionChecks, Tolls) {
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        Junction_t j(format);
        ASSERT_EQ(j.status, 0);
        MDB_rte_monetary_cost_wa_t money;
        ASSERT_EQ(MDB_rte_init_monetary_cost_wa(&money), &money);
        // The sums and the noted ids gather in this work area, which the route only points to.
        j.area.route.money_wa = &money;
        // Charges for leaving n0 along its link to node n.
        auto const leave = [&](std::uint32_t n, std::uint8_t reversed = 0) {
            MDB_adj_node_info_type const link = j.Towards(n);
            return RTE_get_money_restrs(&j.nod.view, &j.area.route, &j.node, &j.block, j.list, &link, reversed);
        };
        EXPECT_EQ(leave(4), 0);  // Mode 1 for system 7, never entered.
        EXPECT_EQ(money.total, 0u);
        EXPECT_EQ(money.charge_cap, 20u);
        EXPECT_EQ(leave(3), 0);  // Mode 2 enters system 7, once.
        // Entering again must not note the id a second time, so the count below is 1 although the
        // call was made twice.
        EXPECT_EQ(leave(3), 0);
        ASSERT_EQ(money.charge_cnt, 1u);
        EXPECT_EQ(money.charge_ids[0], 7u);
        EXPECT_EQ(leave(4), 0);  // Leaving it charges 5.
        EXPECT_EQ(money.total, 5u);
        EXPECT_EQ(leave(2), 0);  // Mode 3 charges 11.
        EXPECT_EQ(money.total, 16u);
        EXPECT_EQ(leave(2, 1), 0);  // Not the other way.
        EXPECT_EQ(money.total, 16u);
        // Without time_restr_always a toll needs a departure date.
        j.area.cfg.time_restr_always = 0;
        EXPECT_EQ(leave(2), 0);
        EXPECT_EQ(money.total, 16u);
        // The tolls' modifiers hold on any day, so the choice of date is free. What counts is that
        // one is given: 16 + 11 = 27.
        date_type const day{2024, 5, 5};
        j.area.cfg.depart_date = &day;
        EXPECT_EQ(leave(2), 0);
        EXPECT_EQ(money.total, 27u);
        j.area.cfg.time_restr_always = 1;
        // Twenty ids fill the array; the 21st grows it to 40, in its sorted place in the second run.
        for (std::uint32_t i = 0; i < 20; ++i) money.charge_ids[i] = i < 2 ? 3 + i : 10 * i;
        money.charge_cnt = 20;
        // Marks where the second run begins. The new 7 goes to index 2, before the 20, and the 190
        // moves from index 19 to 20.
        money.kept_cnt = 2;
        EXPECT_EQ(leave(3), 0);
        EXPECT_EQ(money.charge_cap, 40u);
        ASSERT_EQ(money.charge_cnt, 21u);
        EXPECT_EQ(money.charge_ids[2], 7u);
        EXPECT_EQ(money.charge_ids[3], 20u);
        EXPECT_EQ(money.charge_ids[20], 190u);
        // Returns the total and gives the id array back. The sum is still 27, as entering a system
        // costs nothing.
        EXPECT_EQ(MDB_rte_destroy_monetary_cost_wa(&money), 27u);
        EXPECT_EQ(money.charge_ids, nullptr);

        // A goal's link: the destination on n0 - n2, off n0, pays the mode-3 toll of leaving n0 along it.
        MDB_rte_monetary_cost_wa_t goalMoney;
        MDB_rte_init_monetary_cost_wa(&goalMoney);
        j.area.route.money_wa = &goalMoney;
        MDB_rte_goal_type goal;
        goal.node_a = j.Id(0);
        goal.node_b = j.Id(2);
        goal.lnk_ofs = j.written.linkOffsets[l02];
        goal.map_id = j.nod.view.values.map_id;
        j.area.route.fwd.target = &goal;
        // A distance of 0 puts the goal on the node itself, so its link is not travelled and no
        // toll arises.
        goal.dist_a = 0;
        EXPECT_EQ(RTE_get_goal_money_restrs(&j.area.route, j.Id(0), 0), 0);  // On the node: nothing.
        EXPECT_EQ(goalMoney.total, 0u);
        goal.dist_a = 100;
        EXPECT_EQ(RTE_get_goal_money_restrs(&j.area.route, j.Id(0), 0), 0);
        EXPECT_EQ(goalMoney.total, 11u);
        // An id that none of the route's maps has. It yields status 1, in contrast to a link
        // without tolls, which yields 0.
        goal.map_id = 0x999;
        EXPECT_EQ(RTE_get_goal_money_restrs(&j.area.route, j.Id(0), 0), 1);  // No view of the goal's map.
        MDB_rte_destroy_monetary_cost_wa(&goalMoney);
    }
}

TEST(RestrictionChecks, SpecialSpeedsOfARouteLink) {
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        Junction_t j(format);
        ASSERT_EQ(j.status, 0);
        MDB_adj_node_info_type link = j.Towards(1);
        // The high bit is set beforehand and must survive: the class goes into bits 0 to 2 and the
        // steps into bits 3 to 5. For 30 km/h that is 1 | 4 << 3.
        std::uint8_t plain = 0x80;
        // r6 is a plain special speed (data 0): only with take-plain does it go into the link.
        EXPECT_EQ(RTE_find_speed_restr(&j.nod.view, &j.area.route, &j.area.cfg, &j.node, &j.block, j.list, 1, 0, &link,
                                       &plain),
                  0);
        EXPECT_EQ(plain, 0x80 | 1 | 4 << 3);
        // The speed was only reported, and the link must be as it was read.
        EXPECT_EQ(link.adj_flags, j.Towards(1).adj_flags);
        // The same question with take-plain set and no place for the report, so the speed shows in
        // the link alone.
        EXPECT_EQ(RTE_find_speed_restr(&j.nod.view, &j.area.route, &j.area.cfg, &j.node, &j.block, j.list, 1, 1, &link,
                                       nullptr),
                  0);
        EXPECT_EQ((link.adj_flags >> MDB_ADJ_SPEED_SHIFT) & 7, 1u);
        EXPECT_EQ(link.adj_class & 0x0F, 4);
        // The road to n2 has no special speed. Class 7 with 7 steps stands for that and replaces
        // the 0 set before the call.
        MDB_adj_node_info_type other = j.Towards(2);
        plain = 0;
        EXPECT_EQ(RTE_find_speed_restr(&j.nod.view, &j.area.route, &j.area.cfg, &j.node, &j.block, j.list, 1, 1, &other,
                                       &plain),
                  0);
        EXPECT_EQ(plain, 7 | 7 << 3);  // None.
    }
}

// A road from A (n0) east to B (n1), one-way towards A from 7:00 to 9:00 (restriction stored with A), and 50 km/h
// towards B.
test::NetworkModel_t GoalNetwork() {
    constexpr std::int32_t cLat = 0x0F8000 * 256, cLon = 0x078000 * 256, cStep = 256 * 64;
    test::NetworkModel_t model;
    model.nodes.push_back({{cLat, cLon}, 0, 0, std::nullopt});
    model.nodes.push_back({{cLat, cLon + 20 * cStep}, 0, 0, std::nullopt});
    test::NetLink_t l;
    l.nodes = {0, 1};
    l.name = "ROAD";
    model.links.push_back(l);
    test::NetRestriction_t oneWay;
    oneWay.type = 3;
    oneWay.data = 1;
    oneWay.nodes = {0, 1};
    oneWay.links = {0};
    // The hours belong to the one-way rule only. The speed has no modifiers and so holds at any
    // time.
    oneWay.modifiers = {{.kind = 0, .start = 7 * 60, .end = 9 * 60}};
    test::NetRestriction_t speed;
    speed.type = 8;
    speed.data = 10 << 4;
    speed.nodes = {0, 1};
    speed.links = {0};
    model.restrictions = {oneWay, speed};
    return model;
}

// A goal on a road has two ends, and a one-way rule makes one of them unusable. Which one depends
// on whether the goal is the origin or the destination, and for a timed rule on the hour at which
// the vehicle is there.
TEST(RestrictionChecks, GoalOneWayRulesWithAConfiguration) {
    test::NetworkModel_t const model = GoalNetwork();
    std::vector<test::Point_t> const points = model.links[0].Points(model.nodes);
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        test::RoutedNetwork_t m(model, format, {}, {.nodesPerBlock = 4, .restrictions = test::WriteRestrictions});
        ASSERT_EQ(m.status, 0);
        date_type const day{2024, 5, 7};
        time_type const eight{8, 0, 0}, noon{12, 0, 0}, six{6, 0, 0};
        // Reference positions 100 km and 30 km north: (1024 / 25) × metres / 1024 seconds, + 31, / 60 minutes.
        scposn_type const far{points[0].lat + 10716000, points[0].lon}, near{points[0].lat + 3215000, points[0].lon};
        struct {
            char const* name;
            bool config;
            std::uint8_t always, origin;
            time_type const* depart;
            scposn_type const* ref;
            bool aUsable, bUsable;
        } const cases[] = {
            {"no configuration", false, 1, 1, &eight, nullptr, true, true},
            {"timed rule at all times does nothing", true, 1, 1, &eight, nullptr, true, true},
            // One-way towards A: the origin cannot leave towards B, a destination cannot be reached from A.
            {"in the window at the origin", true, 0, 1, &eight, nullptr, true, false},
            {"in the window at the destination", true, 0, 0, &eight, nullptr, false, true},
            {"outside the window", true, 0, 0, &noon, nullptr, true, true},
            // Beyond an hour from the reference position the time of day does not count: 65 minutes.
            {"an hour and more away", true, 0, 0, &six, &far, false, true},
            {"twenty minutes away", true, 0, 0, &six, &near, true, true},
        };
        for (auto const& c : cases) {
            MDB_rte_cfg_type cfg;
            MDB_init_route_config(&cfg);
            cfg.time_restr_always = c.always;
            cfg.depart_date = &day;
            cfg.depart_time = c.depart;
            MDB_rte_start_info_type start;
            // The middle of the road, away from both ends, so that both are candidates.
            start.posn = {points[0].lat, points[0].lon / 2 + points[1].lon / 2};
            start.radius = 100;
            start.origin = c.origin;
            start.adjust = 1;
            // Without a configuration neither the one-way rule nor the special speed is applied,
            // which gives the row to compare the others with.
            start.cfg = c.config ? &cfg : nullptr;
            start.ref_posn = c.ref;
            MDB_uline_type line;
            MDB_nrst_linfo_type nearest;
            MDB_rte_goal_type goal;
            ASSERT_EQ(MDB_get_nrst_nodes(&m.wa, &start, &line, 257, &nearest, &goal), 0) << c.name;
            EXPECT_EQ((goal.flags & MDB_GOAL_A_USABLE) != 0, c.aUsable) << c.name;
            EXPECT_EQ((goal.flags & MDB_GOAL_B_USABLE) != 0, c.bUsable) << c.name;
            // 50 km/h towards B: class 2 with 4 steps, km/h.
            std::uint32_t const towardsB = goal.flags >> MDB_GOAL_CLASS_B_SHIFT & 0x7F;
            // With a configuration 50 km/h becomes 2 | 4 << 3 = 34. Without one the direction
            // towards B carries the same value as that towards A, as the road itself has a single
            // speed.
            EXPECT_EQ(towardsB, c.config ? (2u | 4u << 3) : (goal.flags >> MDB_GOAL_CLASS_A_SHIFT & 0x7F)) << c.name;
        }
    }
}

}  // namespace

namespace {

// The checks over the junction's NOD cut at every length and with seeded bytes flipped: any status, no crash, no hang
// and no allocation beyond the file.
TEST(RestrictionChecks, DamagedData) {
    for (int format : {1, 2}) {
        // The temporary junction is gone after this line, so the bytes are copied out of it.
        test::Bytes_t const whole = Junction_t(format).written.bytes;
        int checked = 0;
        test::ForEachDamagedWithin(whole, 200, test::cReaderBuffers, [&](test::Bytes_t const& damaged) {
            // Node ids and link indexes come from the intact network, while the view reads the
            // changed bytes. The checks are thus asked about nodes that the data may no longer
            // describe.
            Junction_t j(format, &damaged);
            // Data turned down at the opening or at n0 is a valid outcome, and there is nothing
            // left to check.
            if (j.nod.status != 0 || j.status != 0) return;
            ++checked;
            date_type const day{2024, 1, 15};
            time_type const noon{12, 0, 0};
            // Timed restrictions are judged by their modifiers only in this mode, so those bytes
            // are read as well.
            j.area.cfg.time_restr_always = 0;
            j.area.cfg.depart_date = &day;
            j.area.cfg.depart_time = &noon;
            MDB_rte_monetary_cost_wa_t money;
            MDB_rte_init_monetary_cost_wa(&money);
            j.area.route.money_wa = &money;
            for (RTE_srch_wa_type* side : {&j.area.route.fwd, &j.area.route.bwd}) {
                j.root = RTE_olist_entry_type{};
                j.root.node = j.Id(0);
                j.root.pred = j.Id(1);
                // Two predecessors give the checks a path to follow back from n0 over n1 to n5.
                j.root.pred2 = j.Id(5);
                j.root.adj_idx = 0;
                j.root.pred_adj_idx = 1;
                side->root = &j.root;
                for (std::uint8_t i = 0; i < j.count; ++i) {
                    // A copy, because the turn check changes its candidate and the toll check
                    // after it is to see the record as it was read.
                    MDB_adj_node_info_type candidate = j.records[i];
                    std::uint32_t cost = 0;
                    rte_is_turn_restricted(&j.area.route, side, &candidate, &j.node, &j.block, j.Id(1), j.list, &cost);
                    RTE_get_money_restrs(&j.nod.view, &j.area.route, &j.node, &j.block, j.list, &j.records[i], 0);
                    std::uint8_t plain = 0;
                    RTE_find_speed_restr(&j.nod.view, &j.area.route, &j.area.cfg, &j.node, &j.block, j.list, 1, 1,
                                         &candidate, &plain);
                }
            }
            std::array<std::uint32_t, RTE_path_slots> slots;
            // One path through n0 in the middle of the row, with empty slots on both sides.
            slots.fill(cNone);
            slots[30] = j.Id(1);
            slots[31] = j.Id(0);
            slots[32] = j.Id(2);
            std::uint8_t restricted = 0;
            std::uint32_t cost = 0;
            rte_is_path_restricted(&j.area.route, slots.data(), 0, 30, 60, &restricted, &cost, nullptr);
            // Needed in every round, as entering a system may have allocated the id array.
            MDB_rte_destroy_monetary_cost_wa(&money);
        });
        // Guards against a run in which nearly all damage is turned down at the opening and the
        // checks are hardly reached.
        EXPECT_GT(checked, 100) << format;
    }
}

}  // namespace

namespace {

// Two ways from link 0 to link 5: straight on over 1 km of a slow road, or round three sides of a rectangle, 2 km of
// a fast one, which the fastest route takes unless a restriction at node 1 makes the turn onto it dear.
//
//      3 ---- 4
//      |      |
//  0 - 1 ---- 2 - 5
test::NetworkModel_t TwoWays() {
    test::NetworkModel_t model;
    std::int32_t const lat = 0x0F800000, lon = 0x07800000;
    std::int32_t const km = 107170, kmEast = 115000;  // Semicircles to a kilometre, roughly, north and east.
    auto const at = [&](double x, double y) {
        // Cuts to a multiple of 256, the precision in which the positions are stored, so that
        // model and written map agree.
        auto const grid = [](double v) { return static_cast<std::int32_t>(v / 256) * 256; };
        return test::Point_t{lat + grid(y * km), lon + grid(x * kmEast)};
    };
    for (test::Point_t p : {at(0, 0), at(0.4, 0), at(1.4, 0), at(0.4, 0.5), at(1.4, 0.5), at(1.8, 0)})
        model.nodes.push_back({p, 0, 0, std::nullopt});
    // The order gives the link numbers: the goals lie on links 0 and 5, and the restriction names
    // links 0 and 2. Class 1 on the direct road against class 7 on the detour makes the longer way
    // the faster one.
    for (auto [a, b, speed] :
         {std::tuple{0u, 1u, 3}, {1u, 2u, 1}, {1u, 3u, 7}, {3u, 4u, 7}, {4u, 2u, 7}, {2u, 5u, 3}}) {
        test::NetLink_t l;
        l.nodes = {a, b};
        l.name = "ROAD";
        l.speedClass = static_cast<std::uint8_t>(speed);
        model.links.push_back(l);
    }
    return model;
}

// Runs a search from the middle of link 0 to the middle of link 5 and returns the nodes along the
// route.
std::vector<std::uint32_t> RouteNodes(test::RoutedNetwork_t& m, test::NetworkModel_t const& model,
                                      MDB_rte_cfg_type const* cfg) {
    MDB_rte_nod_wa_type view;
    EXPECT_EQ(MDB_open_rte_nod_work_area(&m.wa, &view, 0, 0), 0);
    auto const goal = [&](std::size_t l) {
        MDB_rte_goal_type g;
        EXPECT_EQ(test::GoalMidLink(&m.wa, model, l, &g), 0);
        return g;
    };
    MDB_rte_goal_type from = goal(0), to = goal(5);
    // Room for the finished route, 1 MiB in 64-bit words, so that the structure laid over it is
    // aligned. The call is given the size in bytes.
    std::vector<std::uint64_t> storage(1 << 17);
    int const status = MDB_find_route(&view, &from, &view, &to, nullptr, storage.data(),
                                      static_cast<std::uint32_t>(storage.size() * 8), cfg, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(status, 0);
    std::vector<std::uint32_t> nodes;
    auto const* route = reinterpret_cast<MDB_rte_type const*>(storage.data());
    // The buffer holds a route only after status 0. Otherwise the loop does not run and the caller
    // compares with an empty list.
    for (std::uint32_t i = 0; status == 0 && i < route->lnk_cnt; ++i)
        nodes.push_back(MDB_rte_lnk_node(&route->links[i]));
    MDB_close_rte_nod_work_area(&view);
    return nodes;
}

// The search prices a turn restriction on both sides: a penalty of 900 s for turning from link 0 onto link 2 sends
// the fastest route straight on.
TEST(RestrictionChecks, ATurnPenaltyChangesTheRoute) {
    test::NetworkModel_t plain = TwoWays();
    test::NetworkModel_t restricted = plain;
    test::NetRestriction_t turn;
    // Stored with the node where the turn is made. Type 1 with data 1 stands for 900 s, as in the
    // table of penalties.
    turn.at = 1;
    turn.type = 1;
    turn.data = 1;
    turn.nodes = {0, 1, 3};
    turn.links = {0, 2};
    restricted.restrictions = {turn};
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        MDB_rte_cfg_type cfg;
        MDB_init_route_config(&cfg);
        // With the general costs for turns and travel at zero, only the driving time and the
        // restriction decide between the two ways.
        cfg.turn_cost = 0;
        cfg.trav_cost = 0;
        test::RoutedNetwork_t a(plain, format, {}, {.restrictions = test::WriteRestrictions});
        ASSERT_EQ(a.status, 0);
        // The ids are looked up per network, because the added restriction may change where the
        // writer places the nodes.
        auto const id = [&](test::RoutedNetwork_t const& m, std::uint32_t n) { return m.nod.layout.nodeIds[n]; };
        EXPECT_EQ(RouteNodes(a, plain, &cfg), (std::vector<std::uint32_t>{id(a, 1), id(a, 3), id(a, 4), id(a, 2)}));
        test::RoutedNetwork_t b(restricted, format, {}, {.restrictions = test::WriteRestrictions});
        ASSERT_EQ(b.status, 0);
        // The direct road passes nodes 1 and 2 only. The nodes of the detour must be gone,
        // although nothing about the roads has changed.
        EXPECT_EQ(RouteNodes(b, restricted, &cfg), (std::vector<std::uint32_t>{id(b, 1), id(b, 2)}));
    }
}

}  // namespace
