// The monetary work area; the rules (which restrictions count, what they cost, when their date-time modifiers hold);
// and the checks that the route search and the route builder make with them.
#include "route/MDB_RestrictionChecks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "MPB_Memory.h"
#include "bits/MDB_Status.h"
#include "impl/bits/MDB_NoValue.h"
#include "roads/MDB_NodeBlocks.h"
#include "roads/MDB_RouteNodes.h"
#include "route/MDB_RouteCosts.h"
#include "route/MDB_RouteLists.h"

namespace {

using mdb::cNone;
constexpr std::uint8_t cHasRestrictions = 0x10;  // Of node_flags.
constexpr std::uint8_t cAdjacencies = 30;
// The list of toll ids grows by this many entries at a time.
constexpr std::uint32_t cIdStep = 20;
// Together they mean that no special speed was found, and rank above the slowest-ranked zero speed
// (class 7, 6 steps) of cnvrt_special_speed.
constexpr std::uint8_t cNoSpeedClass = 7, cNoSpeedSteps = 7;

// Values of rstr_type that are used in more than one way below. Types 0, 1, 2 and 5 appear as
// plain numbers in the rules.
enum : std::uint8_t {
    cOneWayRule = 3,
    cAccess = 4,
    cClosure = 6,
    cKeepHint = 7,
    cSpecialSpeed = 8,
    cNoPenalty = 9,
    cToll = 10,
    cSuppress = 15,
};

bool Bit(std::uint32_t mask, std::uint32_t bit) {
    // A shift by 32 or more is undefined, so such a bit counts as not set. This also covers the
    // weekday test, where 7 - d could wrap.
    return bit < 32 && (mask >> bit & 1u) != 0;
}

bool TimeDependent(mdb_rte_restriction_type const& r) {
    return r.dtm_ofs != 0;
}

// A configured cost times a factor: all ones stays all ones, anything else saturates below it.
std::uint32_t Times(std::uint32_t cost, std::uint64_t factor) {
    // The factor is 64 bits wide, so the product is formed without wrapping before it is capped.
    // Keeping all ones apart matters because that value means closed, and not merely expensive.
    return cost == cNone ? cNone : RTE_saturate(cost * factor);
}

// The local part and the map prefix of route node keys.
struct Keys_t {
    // A key holds the map index above node_shift and the node's id below it. With a shift of 24,
    // key 0x02000005 has index 2, prefix 0x02000000 and local part 5. A shift of 32 or more makes
    // the whole key local with index 0, which also avoids an undefined shift.
    explicit Keys_t(MDB_rte_cfg_type const* cfg)
        : local(cfg->node_shift >= 32 ? cNone : (1u << cfg->node_shift) - 1), shift(cfg->node_shift) {}
    std::uint32_t Local(std::uint32_t key) const { return key & local; }
    std::uint32_t Prefix(std::uint32_t key) const { return key & ~local; }
    std::uint32_t Index(std::uint32_t key) const { return shift >= 32 ? 0 : key >> shift; }
    std::uint32_t local;
    std::uint32_t shift;
};

// The view of a map index, its files reopened when it is an auto-close view; null beyond the table.
MDB_rte_nod_wa_type* ViewOf(RTE_wa_type* route, std::uint32_t index) {
    // The index comes from a node key, so it has to be checked against the table before use.
    if (index >= route->map_cnt) return nullptr;
    MDB_rte_nod_wa_type* view = route->maps[index];
    constexpr std::uint8_t cAutoClose = MDB_RTE_AUTO_CLOSE | MDB_RTE_OWN_FILES;
    // Both flags must be set before the view is fetched through the auto-close path; with just one
    // of them the table's view is returned directly.
    if ((view->values.open_flags & cAutoClose) == cAutoClose)
        return RTE_get_auto_close_map(route, static_cast<std::uint16_t>(index));
    return view;
}

std::uint32_t DataEnd(MDB_rte_nod_wa_type const* view, MDB_rte_node_block_type const* block) {
    // Added in 64 bits and capped, so a damaged length cannot wrap the end to a point before the
    // start.
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::uint64_t{get_blk_dr_offset(&view->nod, block)} + block->dr_len, cNone));
}

// Whether the restriction applies in time, its modifiers read in batches and tested by `test`, which stops at the
// first batch that holds. 0 with `*applies`; 1 when a batch cannot be read.
template <class Test_t>
int AppliesInTime(MDB_rte_cfg_type const* cfg, MDB_rte_nod_wa_type* view, MDB_rte_node_block_type const* block,
                  mdb_rte_restriction_type const& r, Test_t const& test, bool* applies) {
    *applies = true;
    // An untimed restriction holds at all times, and so does a timed one when the configuration
    // says so. In both cases no modifiers are read.
    if (!TimeDependent(r) || cfg->time_restr_always) return MDB_DONE;
    *applies = false;
    // Without a departure date a timed restriction does not apply, and this is not an error.
    if (cfg->depart_date == nullptr) return MDB_DONE;
    std::uint32_t position = r.dtm_ofs;
    std::uint32_t const end = DataEnd(view, block);
    mdb_rte_dtm_type batch[RTE_dtm_batch];
    // MDB_NO_ROOM means that more modifiers follow. The count of reads is bounded by the data
    // length, and a list that has not ended by then is reported as failed instead of being read
    // forever.
    for (std::uint32_t reads = 0; reads <= block->dr_len; ++reads) {
        std::uint8_t count = 0;
        int const status = mdb_get_date_time_mods(view, &position, end, batch, RTE_dtm_batch, &count);
        if (status != MDB_DONE && status != MDB_NO_ROOM) return MDB_FAILED;
        if (count != 0 && test(batch, count)) {
            *applies = true;
            return MDB_DONE;
        }
        if (status == MDB_DONE) return MDB_DONE;
    }
    return MDB_FAILED;
}

// The test of the search checks: windowed, at the arrival at the restricting node.
auto AtArrival(RTE_wa_type const* route, scposn_type const* position) {
    // The returned test keeps both pointers, not copies, so the route and the position must
    // outlive it. The configuration is looked up each time the test runs.
    return [route, position](mdb_rte_dtm_type const* batch, std::uint8_t count) {
        MDB_rte_cfg_type const* cfg = route->cfg;
        return check_time_restrictions(route, cfg->depart_date, cfg->depart_time, position, 1, batch, count);
    };
}

// The special speed of a record, best (lowest) so far.
struct Speed_t {
    std::uint8_t speedClass = cNoSpeedClass;
    std::uint8_t steps = cNoSpeedSteps;
    std::uint8_t mph = 0;
    bool Lower(Speed_t const& other) const {
        return rte_special_speed_lower(speedClass, steps, other.speedClass, other.steps);
    }
};

bool SpeedOf(mdb_rte_restriction_type const& r, MDB_rte_cfg_type const* cfg, Speed_t* speed) {
    // `*speed` is written only on success. After false it still holds its defaults, which rank
    // above any converted speed.
    return cnvrt_special_speed(&r, cfg, &speed->speedClass, &speed->steps, &speed->mph);
}

// Writes the speed into an adjacency: its class into the flags, its steps and mph flag into adj_class.
void WriteSpeed(MDB_adj_node_info_type* adj, Speed_t const& speed) {
    constexpr std::uint32_t cSpeedBits = 7u << MDB_ADJ_SPEED_SHIFT;
    adj->adj_flags = (adj->adj_flags & ~cSpeedBits) | std::uint32_t{speed.speedClass} << MDB_ADJ_SPEED_SHIFT;
    // The mask clears the steps and the mph bit and keeps the upper four bits. Class byte 0x2A
    // with 4 steps in km/h becomes 0x24.
    adj->adj_class = static_cast<std::uint8_t>((adj->adj_class & ~0x0Fu) | speed.steps | (speed.mph ? 0x08u : 0u));
}

// A date from its packed form: year bits 12-23, month 8-11, day 0-7.
date_type Unpacked(std::uint32_t packed) {
    // 0x7E830F unpacks to year 0x7E8 = 2024, month 3, day 15.
    return {static_cast<std::uint16_t>(packed >> 12 & 0xFFF), static_cast<std::uint8_t>(packed >> 8 & 0xF),
            static_cast<std::uint8_t>(packed & 0xFF)};
}

// A field of the to value, the from value's where the to value's is 0.
std::uint32_t To(std::uint32_t from, std::uint32_t to, std::uint32_t shift, std::uint32_t mask) {
    // A zero field in the end value means the same as the start, so a single day can be stored as
    // 5 and 0 and is read as 5 to 5.
    std::uint32_t const field = to >> shift & mask;
    return field != 0 ? field : from >> shift & mask;
}

bool Within(std::uint32_t value, std::uint32_t lo, std::uint32_t hi) {
    // Both bounds are included. With `lo` above `hi` no value is within.
    return lo <= value && value <= hi;
}

// lo ≤ value ≤ hi, the bounds counted from the end of a range of n with `fromEnd`.
bool InRange(std::uint32_t value, std::int64_t lo, std::int64_t hi, std::uint32_t n, bool fromEnd) {
    // Counting from the end turns the range round: in a month of 31 days, 7 to 1 becomes 25 to 31,
    // the last seven days, so `lo` has to be the larger count. The bounds are signed and 64-bit so
    // that a count beyond n goes negative instead of wrapping.
    if (fromEnd) {
        lo = std::int64_t{n} - lo + 1;
        hi = std::int64_t{n} - hi + 1;
    }
    return lo <= value && value <= hi;
}

// Tests the calendar part of one modifier, and rte_is_time_restricted combines it with the time of
// day. The kind decides how the bits of from_val and to_val are divided, and a kind not listed
// does not hold.
bool DatePartHolds(mdb_rte_dtm_type const& m, date_type const* date, bool timeGiven) {
    std::uint32_t const a = m.from_val, b = m.to_val;
    bool const end = m.from_end != 0;
    std::uint32_t const d = day_of_week(date);
    switch (m.dtm_kind) {
        // No calendar condition, so the time of day alone decides.
        case 0: return true;
        case 1: {
            date_type const from = Unpacked(a);
            date_type const to{static_cast<std::uint16_t>(To(a, b, 12, 0xFFF)),
                               static_cast<std::uint8_t>(To(a, b, 8, 0xF)),
                               static_cast<std::uint8_t>(To(a, b, 0, 0xFF))};
            // Full dates are compared as day counts, which makes ranges over a month's or year's
            // end work. Fields left at 0 in the end date were filled from the start date just
            // before.
            std::uint32_t const lo = mdb_date_to_ad_days(&from), hi = mdb_date_to_ad_days(&to);
            if (lo == 0 || hi == 0) return false;  // Not a date.
            return Within(mdb_date_to_ad_days(date), lo, hi);
        }
        case 2: return InRange(day_of_year(date), a & 0xFFF, To(a, b, 0, 0xFFF), days_in_year(date), end);
        case 3: return InRange(date->day, a & 0xFF, To(a, b, 0, 0xFF), days_in_month(date), end);
        case 4:
            // Weekday in bits 4-7 and week of the month in bits 0-3, both of which must fit.
            // Counting from the end applies to the week, not to the weekday.
            return Within(d, a >> 4 & 0xF, To(a, b, 4, 0xF)) &&
                   InRange(week_of_month(date), a & 0xF, To(a, b, 0, 0xF), weeks_in_month(date), end);
        case 5:
            // The same pair for the week of the year, which needs eight bits and so moves the
            // weekday to bits 8-11.
            return Within(d, a >> 8 & 0xF, To(a, b, 8, 0xF)) &&
                   InRange(week_of_year(date), a & 0xFF, To(a, b, 0, 0xFF), weeks_in_year(date), end);
        case 6: return InRange(week_of_month(date), a & 0xF, To(a, b, 0, 0xF), weeks_in_month(date), end);
        case 7: return InRange(week_of_year(date), a & 0xFF, To(a, b, 0, 0xFF), weeks_in_year(date), end);
        case 8: return InRange(date->month, a & 0xF, To(a, b, 0, 0xF), 12, end);
        case 9:
            // Month in bits 0-3 and day in bits 4-11. The days are tested in each month of the
            // range by itself, so this is not one continuous span of dates.
            return Within(date->month, a & 0xF, To(a, b, 0, 0xF)) &&
                   InRange(date->day, a >> 4 & 0xFF, To(a, b, 4, 0xFF), days_in_month(date), end);
        // A mask of weekdays, with day d at bit 7 - d, so day 1 is bit 6. Without a time of day
        // the mask is not looked at and the kind holds on every weekday, which is what a windowed
        // test beyond an hour gets.
        case 10: return !timeGiven || Bit(a, 7 - d);
        default: return false;
    }
}

// A date and time moved by the minutes; false when the calendar refuses them.
bool Moved(date_type const* date, time_type const* time, std::int64_t minutes, date_type* outDate, time_type* outTime) {
    *outDate = *date;
    *outTime = *time;
    // The offset function takes 32 bits, so larger values are capped and not cut. After false the
    // outputs may hold anything, and the callers put the unmoved values back.
    minutes = std::clamp<std::int64_t>(minutes, INT32_MIN, INT32_MAX);
    return mdb_offset_date_time(outDate, outTime, static_cast<std::int32_t>(minutes)) == MDB_DONE;
}

}  // namespace

// ---- The monetary work area.

MDB_rte_monetary_cost_wa_t* MDB_rte_init_monetary_cost_wa(MDB_rte_monetary_cost_wa_t* money) {
    // Overwrites the area without freeing, so it is meant for a new or a destroyed one. Used on an
    // area that still owns charge_ids, it would leak them. Null is passed through.
    if (money) *money = MDB_rte_monetary_cost_wa_t{};
    return money;
}

std::uint32_t MDB_rte_destroy_monetary_cost_wa(MDB_rte_monetary_cost_wa_t* money) {
    if (money == nullptr) return 0;
    // The id list belongs to the area. Clearing the pointer makes a second call harmless and lets
    // RTE_get_money_restrs start a new list, while the total is left standing and returned.
    std::free(money->charge_ids);
    money->charge_ids = nullptr;
    return money->total;
}

// ---- Rules.

bool ignore_restriction(MDB_rte_cfg_type const* cfg, mdb_rte_restriction_type const* record,
                        MDB_adj_node_info_type const* candidate) {
    std::uint32_t const v = cfg->vehicle;
    // Unless access is strict, masks that RTE_is_exemption_pattern recognises are not taken as
    // real exemptions.
    bool const voidPattern = cfg->strict_access == 0;
    bool skip = false;
    if (Bit(record->exempt_mask, v) && !(voidPattern && RTE_is_exemption_pattern(record->exempt_mask))) {
        // The class is exempt, unless the candidate link itself is closed to it.
        std::uint32_t const access = candidate ? (candidate->adj_flags >> MDB_ADJ_VALUE_SHIFT) & 0x3FF : 0;
        // Without a candidate, the exemption settles it. With one, the exemption fails when the
        // link's own access mask has the vehicle's bit: vehicle 2 and exempt mask 0x4 skip the
        // record, but not if the candidate's mask has bit 2 too and is no such pattern.
        skip = candidate == nullptr || !Bit(access, v) || (voidPattern && RTE_is_exemption_pattern(access));
    }
    switch (record->rstr_type) {
        // Never counted, whatever the exemption says.
        case cKeepHint: return true;
        case cSuppress: return skip || record->rstr_data == 0;
        case 1: return skip || (record->rstr_data & 1) == 0;
        case cSpecialSpeed: return skip || cfg->ignore_kind8;
        case cNoPenalty: return skip || cfg->ignore_kind9;
        case cToll: return skip || cfg->ignore_kind10;
        // Access records with data 10 follow the same switch as tolls, in addition to the
        // exemption.
        case cAccess: return skip || (record->rstr_data == 10 && cfg->ignore_kind10);
        default: return skip;
    }
}

bool rte_special_speed_lower(std::uint8_t aClass, std::uint8_t aSteps, std::uint8_t bClass, std::uint8_t bSteps) {
    // Class first, steps only between equal classes, and strictly lower, so that of two equal
    // speeds the one found first is kept. The unit plays no part in the comparison.
    return aClass < bClass || (aClass == bClass && aSteps < bSteps);
}

// Turns a type 8 record into class, steps and unit. False means that the record gives this vehicle
// no speed, and then none of the outputs is written.
bool cnvrt_special_speed(mdb_rte_restriction_type const* record, MDB_rte_cfg_type const* cfg, std::uint8_t* speedClass,
                         std::uint8_t* bonus, std::uint8_t* mph) {
    if (record->rstr_type != cSpecialSpeed) return false;
    // The exemption is tested here as well as in ignore_restriction, but without a candidate link,
    // so it can drop a record that the other let through.
    if (Bit(record->exempt_mask, cfg->vehicle) &&
        !(cfg->strict_access == 0 && RTE_is_exemption_pattern(record->exempt_mask))) {
        return false;
    }
    std::uint32_t const data = record->rstr_data;
    // The low four bits select the kind of speed: 0 and 8 are taken as they stand, 1, 4 and 5 only
    // with date-time modifiers, and others are refused.
    switch (data & 0xF) {
        case 0:
        case 8: break;
        case 1:
        case 4:
        case 5:
            if (!TimeDependent(*record)) return false;
            break;
        default: return false;
    }
    bool const inMph = Bit(data, 9);
    // Bits 4-8 hold the speed in steps of five: data 0x100 has 16 there, which is 80. The largest
    // value is 31 * 5 = 155, so it fits the tables' range of comparison.
    std::uint32_t const s = (data >> 4 & 0x1F) * 5;
    // The highest speed of each class; above the last, class 7 with 5 steps.
    static constexpr std::uint8_t cTopKph[8] = {10, 30, 50, 70, 90, 100, 130, 154};
    static constexpr std::uint8_t cTopMph[8] = {5, 20, 30, 40, 54, 64, 80, 104};
    // The result for a speed of zero, which skips the tables.
    std::uint8_t cls = 7, steps = 6;
    if (s != 0) {
        std::uint8_t const* top = inMph ? cTopMph : cTopKph;
        std::uint8_t const* base = inMph ? RTE_speed_base_mph : RTE_speed_base_kph;
        // The first class whose top is not below the speed. In km/h, 80 passes 10, 30, 50 and 70
        // and stops at 90, class 4. Index 8 means above every top, as 155 is, and is turned into
        // class 7 with 5 steps before it could index the base table.
        cls = static_cast<std::uint8_t>(std::find_if(top, top + 8, [s](std::uint8_t t) { return s <= t; }) - top);
        if (cls == 8) {
            cls = 7;
            steps = 5;
        } else {
            steps = static_cast<std::uint8_t>((s - base[cls]) / 5);
        }
    }
    *speedClass = cls;
    *bonus = steps;
    *mph = inMph ? 1 : 0;
    return true;
}

// 0 means no cost and all ones means closed. The caller must already have settled whether the
// restriction matches, counts for the vehicle and applies in time.
std::uint32_t get_restriction_cost(RTE_wa_type const* route, mdb_rte_restriction_type const* record) {
    MDB_rte_cfg_type const* cfg = route->cfg;
    std::uint32_t const data = record->rstr_data;
    std::uint32_t const v = cfg->vehicle;
    bool const timed = TimeDependent(*record);
    std::uint32_t cost = 0;
    switch (record->rstr_type) {
        // Levels 0 and 1 cost nothing, 255 closes the link, and the values between cost 40 each,
        // so 3 gives 120.
        case 0: cost = cfg->avoid_lvl_a <= 1 ? 0 : cfg->avoid_lvl_a == 255 ? cNone : cfg->avoid_lvl_a * 40u; break;
        case 1: cost = data != 0 ? 900 : 0; break;
        case 2: cost = data <= 1 ? cfg->restr_cost_1 : v == 9 ? 0 : Times(cfg->restr_cost_1, 4); break;
        // A one-way rule that holds at all times is closed. A timed one is just dear, so a route
        // remains possible.
        case cOneWayRule: cost = timed ? cfg->restr_cost_2 : cNone; break;
        case cAccess:
            if (data == 10) {
                cost = cfg->avoid_lvl_a > 1 && v != 1 && v != 4 && v != 5 && v != 9 ? cfg->restr_cost_4 : 0;
            } else {
                cost = v != 3 && cfg->strict_access ? cfg->restr_cost_4 : 0;
            }
            break;
        case 5: cost = timed ? cfg->restr_cost_3 : cfg->restr_cost_4; break;
        case cClosure:
            // The order of these tests matters. The seasonal setting frees a bit 0 closure first,
            // a timed one is charged by its modifiers, and only an untimed bit 0 closure is opened
            // by a departure from May to September.
            if (cfg->seasonal_free && (data & 1)) {
                cost = 0;
            } else if (timed) {
                cost = cfg->restr_cost_3;
            } else if ((data & 1) && cfg->depart_date && Within(cfg->depart_date->month, 5, 9)) {
                cost = 0;
            } else {
                cost = cfg->closed_link_cost;
            }
            break;
        // The remaining types, special speeds and tolls among them, cost nothing here. Their
        // effect is applied elsewhere, through the adjacency or the monetary work area.
        default: break;
    }
    // When the search does not go for the fastest route, the cost is multiplied by the estimated
    // speed, so 900 at speed 20 becomes 18000. Closed must stay exactly all ones, and Times keeps
    // a large cost from turning into it.
    if (cost != 0 && cost != cNone && !cfg->fastest) cost = Times(cost, cfg->est_spd);
    return cost;
}

bool rte_is_time_restricted(date_type const* date, time_type const* time, mdb_rte_dtm_type const* modifiers,
                            std::uint8_t count) {
    // With modifiers but no date nothing can be tested, and the restriction is taken to hold. An
    // empty list gives false.
    if (count != 0 && date == nullptr) return true;
    std::uint32_t const now = time ? time->hour * 60u + time->minute : 0;
    bool result = false;
    // The modifiers are taken in order and a later one that holds overrides the earlier ones, so
    // their order must be kept.
    for (std::uint8_t i = 0; i < count; ++i) {
        mdb_rte_dtm_type const& m = modifiers[i];
        // Equal start and end minutes mean the whole day, and a missing time passes as well.
        // Otherwise the minute of the day is compared, both ends included.
        bool const timeHolds = m.start_min == m.end_min || time == nullptr || Within(now, m.start_min, m.end_min);
        if (DatePartHolds(m, date, time != nullptr) && timeHolds) {
            result = !m.negated;
        } else if (i == 0 && m.negated) {
            result = true;
        }
    }
    return result;
}

bool windowed_is_time_restricted(date_type const* date, time_type const* time, mdb_rte_dtm_type const* modifiers,
                                 std::uint8_t count, std::uint32_t minutes) {
    // An arrival more than an hour off is too uncertain for the time of day, so only the calendar
    // part is tested, and on the departure date.
    if (minutes > 60) return rte_is_time_restricted(date, nullptr, modifiers, count);
    if (date == nullptr || time == nullptr) return rte_is_time_restricted(date, time, modifiers, count);
    date_type firstDate = *date, secondDate;
    time_type firstTime = *time, secondTime;
    // The test is made at two moments, 15 minutes before and after the estimate: 40 minutes ahead
    // means 25 and 55. Up to 15 minutes ahead the first moment is the departure itself and the
    // second 30 minutes later. What lies between the two is not looked at.
    if (minutes > 15 && !Moved(date, time, std::int64_t{minutes} - 15, &firstDate, &firstTime)) {
        firstDate = *date;
        firstTime = *time;
    }
    if (rte_is_time_restricted(&firstDate, &firstTime, modifiers, count)) return true;
    // If the second moment cannot be formed, the first one's answer stands.
    return Moved(&firstDate, &firstTime, 30, &secondDate, &secondTime) &&
           rte_is_time_restricted(&secondDate, &secondTime, modifiers, count);
}

bool check_time_restrictions(RTE_wa_type const* route, date_type const* date, time_type const* time,
                             scposn_type const* position, std::uint8_t windowed, mdb_rte_dtm_type const* modifiers,
                             std::uint8_t count) {
    if (time == nullptr) return rte_is_time_restricted(date, nullptr, modifiers, count);
    // A time without a date gives no restriction, unlike rte_is_time_restricted, which answers
    // true when the date is missing.
    if (date == nullptr) return false;
    std::uint64_t minutes = 0;
    // The arrival is estimated from the backward side's target, which is the origin's goal.
    // Without a route, a position or that target, the departure itself is tested.
    if (route && position && route->bwd.target) {
        std::uint64_t const metres = RTE_est_distance_cost(route, &route->bwd.target->posn, position);
        // The time factor is in 1024ths and both divisions round to nearest. 10000 at factor 51
        // gives 510512 / 1024 = 498 seconds, then 528 / 60 = 8 minutes.
        std::uint64_t const seconds = (metres * route->est_time_fac + 512) / 1024;
        minutes = (seconds + 30) / 60;
    }
    if (windowed) {
        return windowed_is_time_restricted(date, time, modifiers, count,
                                           static_cast<std::uint32_t>(std::min<std::uint64_t>(minutes, cNone)));
    }
    date_type at;
    time_type then;
    // When the move fails, the test falls back to the departure, because the outputs cannot be
    // relied on.
    if (!Moved(date, time, static_cast<std::int64_t>(minutes), &at, &then)) {
        at = *date;
        then = *time;
    }
    return rte_is_time_restricted(&at, &then, modifiers, count);
}

// ---- Checks.

int rte_is_turn_restricted(RTE_wa_type* route, RTE_srch_wa_type* side, MDB_adj_node_info_type* candidate,
                           MDB_rte_node_info_type const* node, MDB_rte_node_block_type const* block,
                           std::uint32_t prevNode, std::uint32_t list, std::uint32_t* cost) {
    *cost = 0;
    // The node being expanded, s1. The candidate leads from it to s0, and the nodes before it are
    // found through its predecessors. Besides `*cost`, the call may rewrite the candidate's
    // one-way bits and speed, so the caller must read these afterwards.
    RTE_olist_entry_type const* current = side->root;
    if (current == nullptr) return MDB_FAILED;
    MDB_rte_cfg_type const* cfg = route->cfg;
    Keys_t const keys(cfg);
    std::uint32_t const s1 = current->node;
    std::uint32_t const prefix = keys.Prefix(s1);
    MDB_rte_nod_wa_type* view = ViewOf(route, keys.Index(s1));
    if (view == nullptr) return MDB_FAILED;
    // The forward search reaches the record's last node last, the backward search its first node,
    // so the record is read from opposite ends.
    bool const forward = side == &route->fwd;
    std::uint32_t const s0 = keys.Local(candidate->adj_node);
    // The link by which `key` was left, by its index there; all ones outside s1's map.
    auto const linkAt = [&](std::uint32_t key, std::uint8_t index) {
        if (key == cNone || keys.Prefix(key) != prefix) return cNone;
        // Index and key belong together: the index is that of the link at the node named by the
        // key. All ones as the result matches no real link and so ends the comparison.
        return RTE_get_link_id_from_node(route, view, keys.Local(key), index, 0, 0);
    };
    auto const matches = [&](mdb_rte_restriction_type const& r) {
        std::uint32_t const n = r.node_cnt;
        // N(0) is the node the candidate leads to, N(1) is s1, and higher numbers go back along
        // the path. L(k) joins N(k - 1) and N(k). With three nodes in the forward search, N(0) is
        // node 2, L(1) is link 1 and L(2) is link 0. L must not be called with 0.
        auto const N = [&](std::uint32_t k) { return r.rstr_nodes[forward ? n - 1 - k : k]; };
        auto const L = [&](std::uint32_t k) { return r.rstr_links[forward ? n - 1 - k : k - 1]; };
        RTE_clist_entry_type back{current->node, current->pred, current->pred2, current->adj_idx,
                                  current->pred_adj_idx};
        for (std::uint32_t k = 0; k < n; ++k) {
            // From the fourth node on, the record's farthest node is not compared itself, as the
            // link leading to it is tested.
            bool const inner = k < n - 1;
            if (k == 0) {
                if (N(0) != s0) return false;
            } else if (k == 1) {
                if ((prefix | N(1)) != s1 || L(1) != candidate->adj_lnk_ofs) return false;
            } else if (k == 2) {
                // An unknown previous node skips the comparison of nodes, and the link test below
                // still decides.
                if (prevNode != cNone && N(2) != keys.Local(prevNode)) return false;
                if (L(2) != linkAt(current->pred, current->adj_idx)) return false;
            } else if (k == 3) {
                if (inner && (prefix | N(3)) != current->pred2) return false;
                if (L(3) != linkAt(current->pred2, current->pred_adj_idx)) return false;
            } else {
                // `current` reaches back only two predecessors. For longer records each step looks
                // up the closed entry of the predecessor and moves `back` onto it, so the steps
                // have to run in order.
                RTE_clist_entry_type const* entry =
                    RTE_clist_find_seg(route, side, back.pred, back.pred2, back.pred_adj_idx);
                if (entry == nullptr) return false;
                if (inner && (prefix | N(k)) != entry->pred2) return false;
                if (L(k) != linkAt(entry->pred2, entry->pred_adj_idx)) return false;
                back = *entry;
            }
        }
        return true;
    };
    RTE_restr_read_wa_t cursor;
    mdb_rte_restriction_type r;
    Speed_t best;
    int status = RTE_get_1st_restriction(view, list, block, &cursor, &r, route);
    // Once the cost is all ones, nothing further can make it worse, so the rest of the list is not
    // read.
    for (; status == MDB_DONE && *cost != cNone; status = RTE_get_nxt_restriction(view, &cursor, &r)) {
        if (ignore_restriction(cfg, &r, candidate)) continue;
        if (r.both_dirs) {
            // Only a single link can be restricted in both directions, so another node count means
            // that the data is damaged.
            if (r.node_cnt != 2) return MDB_FAILED;
            auto const either = [&](std::uint32_t id) { return id == r.rstr_nodes[0] || id == r.rstr_nodes[1]; };
            if (!either(s0) || !either(keys.Local(s1)) || candidate->adj_lnk_ofs != r.rstr_links[0]) continue;
        } else if (!matches(r)) {
            continue;
        }
        bool applies = false;
        if (int const read = AppliesInTime(cfg, view, block, r, AtArrival(route, &node->posn), &applies)) return read;
        if (!applies) continue;
        Speed_t speed;
        // A timed one-way rule under time_restr_always does not change the direction bits. It goes
        // to the last branch and is charged as a cost instead.
        if (r.rstr_type == cOneWayRule && !(TimeDependent(r) && cfg->time_restr_always)) {
            if (cfg->vehicle == 0 && Bit(r.exempt_mask, 7)) continue;
            // Bit 1 closes travel from s1 to s0, bit 0 from s0 to s1.
            constexpr std::uint32_t cClosedIn = MDB_ADJ_ONEWAY_ALONG, cClosedOut = MDB_ADJ_ONEWAY_AGAINST;
            // Starts from the link's own bits, so data other than 0, 1 and 2 changes nothing, and
            // 2 clears both. The record may name the link's nodes in either order, hence the two
            // comparisons with s0.
            std::uint32_t bits = candidate->adj_flags & (cClosedIn | cClosedOut);
            bool const toFirst = s0 == r.rstr_nodes[0], toSecond = s0 == r.rstr_nodes[1];
            if (r.rstr_data == 2) {
                bits = 0;
            } else if (r.rstr_data == 0) {
                bits = (toFirst ? cClosedOut : 0) | (toSecond ? cClosedIn : 0);
            } else if (r.rstr_data == 1) {
                bits = (toSecond ? cClosedOut : 0) | (toFirst ? cClosedIn : 0);
            }
            candidate->adj_flags = (candidate->adj_flags & ~(cClosedIn | cClosedOut)) | bits;
        } else if (r.rstr_type == cSpecialSpeed && SpeedOf(r, cfg, &speed)) {
            // The first special speed that applies replaces the link's own, even a lower one, as
            // `best` starts with no speed. After that only a lower one does.
            if (speed.Lower(best)) {
                best = speed;
                WriteSpeed(candidate, speed);
            }
        } else {
            *cost = std::max(*cost, get_restriction_cost(route, &r));
        }
    }
    return status == MDB_NONE ? MDB_DONE : status;
}

int rte_is_path_restricted(RTE_wa_type* route, std::uint32_t const* nodes, std::uint8_t reversed, std::uint8_t start,
                           std::uint8_t limit, std::uint8_t* restricted, std::uint32_t* cost,
                           std::uint32_t const* inner) {
    *restricted = 0;
    MDB_rte_cfg_type const* cfg = route->cfg;
    Keys_t const keys(cfg);
    // `limit` gives just the direction in which the path is read. How far it may be read is
    // bounded by RTE_path_slots.
    int const step = start <= limit ? 1 : -1;
    // The slot of a path position, or -1 outside the window.
    auto const slot = [](int at) { return at >= 0 && at < RTE_path_slots ? at : -1; };
    if (slot(start) < 0 || slot(start + step) < 0) return MDB_DONE;
    std::uint32_t const cur = nodes[start], next = nodes[start + step];
    // Restrictions are stored within one map, so a step that crosses maps, or an empty slot, has
    // none to test.
    if (cur == cNone || next == cNone || keys.Prefix(cur) != keys.Prefix(next)) return MDB_DONE;
    std::uint32_t const prefix = keys.Prefix(next);
    MDB_rte_nod_wa_type* view = ViewOf(route, keys.Index(next));
    if (view == nullptr) return MDB_FAILED;
    MDB_rte_node_block_type block;
    MDB_rte_node_info_type node;
    node.node_id = keys.Local(next);
    if (int const status = RTE_get_node_info(view, &block, &node, route)) return status;
    if (!(node.node_flags & cHasRestrictions)) return MDB_DONE;
    std::uint8_t count = 0;
    std::uint32_t list = 0;
    std::uint32_t const towards = keys.Local(cur);
    // Overwrites the route's shared adjacency buffer. What is wanted is `list`, and 0 there means
    // that no restrictions were found.
    int status = RTE_get_node_adj_list(view, route, &node, &block, 0, route->adj.data(), cAdjacencies, &count, &list,
                                       &towards, nullptr, 1);
    if (status == MDB_NONE || (status == MDB_DONE && list == 0)) return MDB_DONE;
    if (status != MDB_DONE) return status;
    RTE_restr_read_wa_t cursor;
    mdb_rte_restriction_type r;
    status = RTE_get_1st_restriction(view, list, &block, &cursor, &r, route);
    for (; status == MDB_DONE && *restricted == 0; status = RTE_get_nxt_restriction(view, &cursor, &r)) {
        if (ignore_restriction(cfg, &r, nullptr)) continue;
        bool match = true;
        if (r.both_dirs) {
            if (r.node_cnt != 2) return MDB_FAILED;
            auto const either = [&](std::uint32_t id) { return id == r.rstr_nodes[0] || id == r.rstr_nodes[1]; };
            match = either(keys.Local(cur)) && either(keys.Local(next));
        } else {
            for (std::uint32_t m = 0; m < r.node_cnt && match; ++m) {
                // With `reversed` the record's last node belongs to the start: three nodes from
                // slot 2 upwards put node 2 in slot 2, node 1 in slot 3 and node 0 in slot 4. A
                // node that falls outside the window means no match.
                std::uint32_t const along = reversed ? r.node_cnt - 1 - m : m;
                int const at = slot(start + static_cast<int>(along) * step);
                match = at >= 0 && (prefix | r.rstr_nodes[m]) == nodes[at];
            }
        }
        if (!match) continue;
        // Unlike the turn check, which charges it, a timed one-way rule is left out here when
        // timed rules count at all times.
        if (r.rstr_type == cOneWayRule && !(TimeDependent(r) && cfg->time_restr_always)) continue;
        bool applies = false;
        if (int const read = AppliesInTime(cfg, view, &block, r, AtArrival(route, &node.posn), &applies)) return read;
        if (!applies) continue;
        std::uint32_t const c = get_restriction_cost(route, &r);
        // Closed is reported through `*restricted`, and `*cost` is left as it was.
        if (c == cNone) {
            *restricted = 1;
            break;
        }
        // With `inner`, a cost counts only if that node lies strictly inside the record. Records
        // of two nodes have no inside and so never add a cost then, though a closed one has
        // already been reported above.
        bool through = inner == nullptr;
        if (!through && keys.Prefix(*inner) == prefix) {
            for (std::uint32_t i = 1; i + 1 < r.node_cnt; ++i)
                through = through || r.rstr_nodes[i] == keys.Local(*inner);
        }
        // `*cost` is raised and never reset in this function, so the caller must set it before the
        // first call and can collect over several.
        if (through) *cost = std::max(*cost, c);
    }
    return status == MDB_NONE ? MDB_DONE : status;
}

int RTE_get_money_restrs(MDB_rte_nod_wa_type* view, RTE_wa_type* route, MDB_rte_node_info_type const* node,
                         MDB_rte_node_block_type const* block, std::uint32_t list, MDB_adj_node_info_type const* link,
                         std::uint8_t reversed) {
    MDB_rte_monetary_cost_wa_t* money = route->money_wa;
    if (money == nullptr) return MDB_FAILED;
    // The list is created at the first use, and again after the area was destroyed. The counters
    // are reset with it, while the total is not.
    if (money->charge_ids == nullptr) {
        void* ids = nullptr;
        MDB_mem_alloc(cIdStep * sizeof(std::uint32_t), &ids);
        if (ids == nullptr) return MDB_NO_ROOM;
        money->charge_ids = static_cast<std::uint32_t*>(ids);
        money->charge_cap = cIdStep;
        money->charge_cnt = money->kept_cnt = 0;
    }
    MDB_rte_cfg_type const* cfg = route->cfg;
    std::uint32_t const x = node->node_id, y = link->adj_node;
    auto const charge = [&](std::uint32_t amount) {
        money->total = RTE_saturate(std::uint64_t{money->total} + amount);
    };
    // Mode 2 enters the id into the second run; mode 1 charges when it was entered.
    auto const toll = [&](mdb_rte_dtm_type const& m, std::uint32_t mode) {
        if (mode == 3) {
            charge(m.ext_amount);
            return 0;
        }
        if (!m.has_ext_id) return 0;
        std::uint32_t* const ids = money->charge_ids;
        std::uint32_t* const kept = ids + money->kept_cnt;
        std::uint32_t* const end = ids + money->charge_cnt;
        // The list is two sorted runs, 0 to kept_cnt and kept_cnt to charge_cnt. Each has to be
        // searched by itself, because the whole is not sorted.
        bool const found = std::binary_search(ids, kept, m.ext_id) || std::binary_search(kept, end, m.ext_id);
        if (mode == 1) {
            if (found) charge(m.ext_amount);
            return 0;
        }
        if (found) return 0;
        // The new block is filled before the old one is freed, so when memory runs out the list is
        // still whole and owned by the area.
        if (money->charge_cnt + 1 > money->charge_cap) {
            void* grown = nullptr;
            MDB_mem_alloc((std::size_t{money->charge_cap} + cIdStep) * sizeof(std::uint32_t), &grown);
            if (grown == nullptr) return 1;
            std::memcpy(grown, money->charge_ids, std::size_t{money->charge_cnt} * sizeof(std::uint32_t));
            std::free(money->charge_ids);
            money->charge_ids = static_cast<std::uint32_t*>(grown);
            money->charge_cap += cIdStep;
        }
        // Taken again from the area, since the pointers above refer to the old block once the list
        // has grown.
        std::uint32_t* const first = money->charge_ids + money->kept_cnt;
        std::uint32_t* const last = money->charge_ids + money->charge_cnt;
        std::uint32_t* const at = std::lower_bound(first, last, m.ext_id);
        // Opens a gap at the sorted place: entering 5 into 3, 9 moves the 9 up and gives 3, 5, 9.
        // The growth above guarantees the free slot.
        std::copy_backward(at, last, last + 1);
        *at = m.ext_id;
        ++money->charge_cnt;
        return 0;
    };
    RTE_restr_read_wa_t cursor;
    mdb_rte_restriction_type r;
    int status = RTE_get_1st_restriction(view, list, block, &cursor, &r, route);
    for (; status == MDB_DONE; status = RTE_get_nxt_restriction(view, &cursor, &r)) {
        std::uint32_t const mode = r.rstr_data & 3;
        // The amount and id sit in the date-time modifiers, so a toll record without them has
        // nothing to charge.
        if (r.node_cnt != 2 || r.rstr_type != cToll || mode == 0 || !TimeDependent(r)) continue;
        if (ignore_restriction(cfg, &r, link)) continue;
        bool const along = r.rstr_nodes[0] == x && r.rstr_nodes[1] == y;
        bool const against = r.rstr_nodes[0] == y && r.rstr_nodes[1] == x;
        // `reversed` means that the link is travelled from its far end to the node, so a record
        // for one direction must then name the far end first.
        if (!(r.both_dirs ? along || against : reversed ? against : along)) continue;
        std::uint32_t position = r.dtm_ofs;
        std::uint32_t const end = DataEnd(view, block);
        // The modifiers are read one at a time, unlike elsewhere, because each carries its own
        // amount and id and is judged and charged by itself.
        int read = 2;
        for (std::uint32_t reads = 0; read == 2 && reads <= block->dr_len; ++reads) {
            mdb_rte_dtm_type m;
            std::uint8_t count = 0;
            read = mdb_get_date_time_mods(view, &position, end, &m, 1, &count);
            if (read != 0 && read != 2) return MDB_FAILED;
            if (count == 0) continue;
            bool const applies =
                cfg->time_restr_always || (cfg->depart_date && AtArrival(route, &node->posn)(&m, std::uint8_t{1}));
            if (!applies) continue;
            if (int const failed = toll(m, mode)) return failed;
        }
        // The reads ran out while the list still claimed to go on, which is taken as damaged data.
        if (read == 2) return MDB_FAILED;
    }
    return status == MDB_NONE ? MDB_DONE : status;
}

int RTE_get_goal_money_restrs(RTE_wa_type* route, std::uint32_t nodeId, std::uint8_t origin) {
    // The backward side's target is the origin's goal and the forward side's target the
    // destination.
    MDB_rte_goal_type const* goal = origin ? route->bwd.target : route->fwd.target;
    if (goal == nullptr) return MDB_FAILED;
    Keys_t const keys(route->cfg);
    std::uint32_t const id = keys.Local(nodeId);
    bool const offNodes = (goal->flags & MDB_GOAL_OFF_NODES) != 0;
    std::uint32_t direction = 0;
    if (id == goal->node_a) {
        // The goal lies on the node itself, so no part of the link is travelled and no toll can
        // arise.
        if (!offNodes && goal->dist_a == 0) return MDB_DONE;
        direction = 1;
    } else if (id == goal->node_b) {
        if (!offNodes && goal->dist_b == 0) return MDB_DONE;
    }
    MDB_rte_nod_wa_type* view = nullptr;
    // The goal names its map by id, not by table index, so the table is searched. ViewOf then
    // reopens the files where needed.
    for (std::uint16_t i = 0; i < route->map_cnt && view == nullptr; ++i) {
        if (route->maps[i]->values.map_id == goal->map_id) view = ViewOf(route, i);
    }
    if (view == nullptr) return MDB_FAILED;
    MDB_rte_node_block_type block;
    MDB_rte_node_info_type node;
    node.node_id = id;
    int status = RTE_get_node_info(view, &block, &node, route);
    if (status != MDB_DONE) return status == MDB_NONE ? MDB_DONE : status;
    if (!(node.node_flags & cHasRestrictions)) return MDB_DONE;
    MDB_adj_node_info_type entries[2];
    std::uint8_t count = 0;
    std::uint32_t list = 0;
    std::uint32_t const link = goal->lnk_ofs;
    status = RTE_get_node_adj_list(view, route, &node, &block, 0, entries, 2, &count, &list, nullptr, &link, 1);
    if (status != MDB_DONE && status != MDB_NO_ROOM) return status == MDB_NONE ? MDB_DONE : status;
    for (std::uint8_t i = 0; i < count; ++i) {
        // Of the goal's link at this node, the entry going the right way is wanted: forward from
        // A, not forward from B. Without such an entry nothing is charged.
        if (((entries[i].adj_flags & MDB_ADJ_FORWARD) != 0) == (direction != 0)) {
            // At the origin the route comes from the goal to the node, against the entry's
            // direction, so `origin` serves as `reversed`. At the destination it leaves the node
            // along the entry.
            status = RTE_get_money_restrs(view, route, &node, &block, list, &entries[i], origin);
            return status == MDB_NONE ? 0 : status;
        }
    }
    return MDB_DONE;
}

int RTE_find_speed_restr(MDB_rte_nod_wa_type* view, RTE_wa_type* route, MDB_rte_cfg_type const* cfg,
                         MDB_rte_node_info_type const* node, MDB_rte_node_block_type const* block, std::uint32_t list,
                         std::uint8_t windowed, std::uint8_t takePlain, MDB_adj_node_info_type* link,
                         std::uint8_t* plain) {
    // Two minima are kept: the speed written into the link, and the lowest speed of the plain kind
    // for `*plain`. They differ when takePlain is off.
    Speed_t forLink, forPlain;
    std::uint32_t const x = node->node_id, y = link->adj_node;
    auto const test = [&](mdb_rte_dtm_type const* batch, std::uint8_t count) {
        return check_time_restrictions(route, cfg->depart_date, cfg->depart_time, &node->posn, windowed, batch, count);
    };
    RTE_restr_read_wa_t cursor;
    mdb_rte_restriction_type r;
    int status = RTE_get_1st_restriction(view, list, block, &cursor, &r, route);
    for (; status == MDB_DONE; status = RTE_get_nxt_restriction(view, &cursor, &r)) {
        if (r.rstr_type != cSpecialSpeed || r.node_cnt != 2 || r.rstr_links[0] != link->adj_lnk_ofs) continue;
        bool const along = r.rstr_nodes[0] == x && r.rstr_nodes[1] == y;
        // A record naming the nodes the other way round counts only if it holds in both
        // directions.
        bool const against = r.both_dirs && r.rstr_nodes[0] == y && r.rstr_nodes[1] == x;
        if (!(along || against) || ignore_restriction(cfg, &r, link)) continue;
        bool applies = false;
        if (int const read = AppliesInTime(cfg, view, block, r, test, &applies)) return read;
        Speed_t speed;
        if (!applies || !SpeedOf(r, cfg, &speed)) continue;
        // Selector 0 is the plain kind. It enters the link just with takePlain, while the other
        // kinds always compete for it.
        bool const selPlain = (r.rstr_data & 0xF) == 0;
        if (speed.Lower(forLink) && (!selPlain || takePlain)) {
            forLink = speed;
            WriteSpeed(link, speed);
        }
        if (selPlain && speed.Lower(forPlain)) forPlain = speed;
    }
    // On this error, or a failed read above, `*plain` is untouched, but the link may already carry
    // a speed from an earlier record.
    if (status != MDB_DONE && status != MDB_NONE) return status;
    // Bit 7 is the caller's and is kept. The other seven take class, steps and mph in the layout
    // of the goal's speed bits, and 0x3F there means that no plain speed was found.
    if (plain) {
        *plain = static_cast<std::uint8_t>((*plain & 0x80) | forPlain.speedClass | forPlain.steps << 3 |
                                           (forPlain.mph ? 0x40 : 0));
    }
    return MDB_DONE;
}
