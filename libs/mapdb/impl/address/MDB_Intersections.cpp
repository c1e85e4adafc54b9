// Where two streets meet: the segment crossing test and the sort text of a label first, then the intersection
// search, which finds the streets, meets their lines or links and ranks the results. MDB_intrsctn_srch, at the end.
#include "address/MDB_Intersections.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "bits/MDB_FixedPoint.h"
#include "bits/MDB_Search.h"
#include "bits/MDB_Status.h"
#include "features/MDB_TypeLists.h"
#include "impl/bits/MDB_NoValue.h"
#include "labels/MDB_Labels.h"
#include "labels/MDB_Places.h"
#include "roads/MDB_LinkGeometry.h"
#include "roads/MDB_LinkHeader.h"
#include "roads/MDB_LinkLines.h"
#include "roads/MDB_NodeBlocks.h"

namespace {

// The latitude that mdb_segx_chk leaves in `out` whenever it returns false.
constexpr std::uint32_t cNoCrossing = 0xBFFFFFFF;
constexpr std::uint32_t cHalfTurn = 0x7FFFFFFE;

// Wraps modulo 2^32, where a signed subtraction would overflow. Across the 180 degree meridian
// this yields the short way: -2147483548 minus 2147483548 gives 200.
std::int32_t Minus(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
std::int32_t Plus(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// The box of a segment: latitudes without their marker bit, longitudes the shorter way round.
MDB_bbox_type_tag SegmentBox(scposn_type const& a, scposn_type const& b) {
    std::int32_t const latA = a.lat & ~1, latB = b.lat & ~1;
    std::int32_t const low = a.lon < b.lon ? a.lon : b.lon, high = a.lon < b.lon ? b.lon : a.lon;
    // A longitude span above half a turn means the segment crosses the 180 degree meridian, so the
    // numerically higher longitude becomes the west bound and the lower one the east bound. The
    // box is filled in the order north, east, south, west.
    bool const across = static_cast<std::uint32_t>(high) - static_cast<std::uint32_t>(low) > cHalfTurn;
    return {latA > latB ? latA : latB, across ? low : high, latA < latB ? latA : latB, across ? high : low};
}

bool Same(scposn_type const& a, scposn_type const& b) {
    return a.lat == b.lat && a.lon == b.lon;
}

// The cross product of direction (from → to) with (point − from), longitude as x and latitude as y.
std::int64_t Cross(scposn_type const& from, scposn_type const& to, scposn_type const& point) {
    // Widened to 64 bits because the product of two 32-bit differences does not fit in 32. A
    // positive result puts the point to the left of the direction, a negative one to the right,
    // and zero on its line.
    std::int64_t const dx = Minus(to.lon, from.lon), dy = Minus(to.lat, from.lat);
    std::int64_t const ex = Minus(point.lon, from.lon), ey = Minus(point.lat, from.lat);
    return dx * ey - dy * ex;
}

// Zero counts as either side, so a segment that ends exactly on the other one's line still passes.
bool Apart(std::int64_t a, std::int64_t b) {
    return (a <= 0 && b >= 0) || (a >= 0 && b <= 0);
}

std::int32_t Rounded(std::int32_t value) {
    // To the nearest multiple of 256, halves upward: 383 becomes 256 and 384 becomes 512. This
    // also leaves bit 0 clear, which marks nodes in latitudes.
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(value) + 128u) & ~0xFFu);
}

// The byte after the icon codes: the letter of road icon `code`.
char IconLetter(std::uint8_t code) {
    static char const cLetters[] = " IUSMPO";
    return code < 7 ? cLetters[code] : ' ';
}

}  // namespace

// Two segments cross when the ends of each lie on different sides of the other. The box test comes
// first because it is cheap and settles pairs that are far apart.
bool mdb_segx_chk(scposn_type const* p, scposn_type const* q, scposn_type* out) {
    out->lat = static_cast<std::int32_t>(cNoCrossing);
    MDB_bbox_type_tag const boxP = SegmentBox(p[0], p[1]), boxQ = SegmentBox(q[0], q[1]);
    std::uint8_t overlap = 0;
    MDB_bbxs_ovrlp(&boxP, &boxQ, &overlap);
    if (overlap == 0) return false;
    // Segments that share an end point meet there and do not count as crossing. The pair p[1],
    // q[1] is not compared here; get_nrst_xlines and check_lines_for_int have both done so before
    // they call.
    if (Same(p[0], q[0]) || Same(p[0], q[1]) || Same(p[1], q[0])) return false;
    std::int64_t const c1 = Cross(p[0], p[1], q[0]), c2 = Cross(p[0], p[1], q[1]);
    if (!Apart(c1, c2) || !Apart(Cross(q[0], q[1], p[0]), Cross(q[0], q[1], p[1]))) return false;
    // The two cross products are proportional to the distances of q[0] and q[1] from the line of
    // p, so a / (a + b) is how far along q the crossing lies: 3 and 1 give three quarters of the
    // way. Halving both until the sum fits 31 bits keeps that ratio nearly unchanged.
    std::uint64_t a = static_cast<std::uint64_t>(std::llabs(c1)), b = static_cast<std::uint64_t>(std::llabs(c2));
    while (a + b > 0x7FFFFFFFu) a >>= 1, b >>= 1;
    std::int32_t const t = mdb_fxd_div_s32(static_cast<std::int32_t>(a), static_cast<std::int32_t>(a + b));
    out->lat = Rounded(Plus(q[0].lat, mdb_fxd_mul_s32(t, Minus(q[1].lat, q[0].lat))));
    out->lon = Rounded(Plus(q[0].lon, mdb_fxd_mul_s32(t, Minus(q[1].lon, q[0].lon))));
    return true;
}

void mdb_lbl2sortkey(MDB_work_area_tag_type* wa, char* text, std::uint32_t length) {
    (void)wa;
    // The text may fill the whole buffer without a terminator, so the length is bounded. The
    // rewrite below keeps this length.
    std::size_t const n = strnlen(text, length);
    if (n == 0) return;
    // Read as unsigned, because a plain char may be signed and letters above 127 would then pass
    // for control codes.
    auto const first = static_cast<std::uint8_t>(text[0]);
    if (first <= 31) {
        // Moves a leading code to the end as a letter, so that the text sorts by what follows the
        // icon: code 2 before "101" becomes "101U".
        std::memmove(text, text + 1, n - 1);
        text[n - 1] = IconLetter(first);
    }
    // Runs after the move, so codes further inside the text turn into blanks without changing its
    // length.
    for (std::size_t i = 0; i < n; ++i) {
        if (static_cast<std::uint8_t>(text[i]) <= 31) text[i] = ' ';
    }
}

namespace {

using mdb::cNone;
constexpr std::uint32_t cLabelText = 151;
constexpr std::uint32_t cBody =
    MDB_LBL_OPT_BODY_ONLY | MDB_LBL_OPT_KEEP_CODE_PAGE;  // Label options: the body, in the map's code page.
// Flag in the top bit of the caller's result count; it asks for segment crossings as well as
// shared points.
constexpr std::uint32_t cCrossings = 0x80000000;
// Added to the capacity when reading line A, so that its points come with the node mark in bit 0
// of the latitude.
constexpr std::uint16_t cNodeMarks = 0x8000;
constexpr std::uint8_t cNoDirection = 10;
// Bytes 0 to 11 hold the box as four 24-bit bounds, byte 12 the two flags below and byte 14 the
// label slot.
constexpr std::uint32_t cCacheRecord = 16;
constexpr std::uint8_t cPassedRegion = 1;
constexpr std::uint8_t cBoxKnown = 2;
constexpr std::uint32_t cMaxRanges = 1024;
// Above any key dtrmn_int_skey can give, whose four bits reach at most 15, so empty entries sort
// last and give way to any result.
constexpr std::uint8_t cEmptyKey = 0xFF;

// A street's run of entries in the sorted road index.
struct Street_t {
    std::uint32_t label = cNone;
    std::uint32_t first = 0, count = 0;
};

// Searches the sorted road index by the label's text and not by its offset, so the run can take in
// entries whose label differs from the one asked for. dtrmn_int_skey later ranks exact labels
// higher.
int FindStreet(MDB_work_area_tag_type* wa, Street_t* street) {
    char body[cLabelText] = {};
    std::uint32_t label = street->label;
    if (int const status = MDB_get_lbl_id(wa, &label, MDB_LBL_OFFSET, body, cLabelText, cBody)) return status;
    mdb_street_srch_type compare{wa, body, nullptr};
    std::uint32_t const total = wa->net.values.location_count;
    // `total - 1` would wrap for an empty index; Search returns before calling when there are no
    // entries.
    street->count = mdb_binary_search(mdb_street_body_bscf, &compare, 0, total - 1, &street->first);
    // A failure inside the comparison is reported only when nothing was found. A street without
    // entries is no error: its count is 0 and the loops over its links do nothing.
    if (compare.status != MDB_DONE && street->count == 0) return compare.status;
    return MDB_DONE;
}

// A link of one street: its sorted-road entry, header, and the label of its slot.
struct Link_t {
    mdb_lnk_loc_type loc{};
    MDB_ulnk_hdr_type hdr{};
    std::uint32_t label = cNone;
    std::uint8_t slot = 0;
};

int ReadLink(MDB_work_area_tag_type* wa, std::uint32_t index, MDB_uline_type* line, std::uint16_t capacity,
             Link_t* link) {
    if (int const status = mdb_get_lnk_loc(wa, &wa->net.files[1], index, &link->loc)) return status;
    // The slot indexes the header's label array below, so it is checked before the header is read.
    if (link->loc.lbl_ndx > 3) return MDB_FAILED;
    link->hdr = {};
    link->hdr.lnk_id = link->loc.lnk_id;
    if (int const status = MDB_get_lnk_hdr(wa, &link->hdr, 0, line, capacity)) return status;
    link->slot = static_cast<std::uint8_t>(link->loc.lbl_ndx);
    link->label = link->hdr.lbl[link->slot].lbl_id;
    return MDB_DONE;
}

bool Carries(MDB_ulnk_hdr_type const& hdr, std::uint32_t label) {
    return std::any_of(hdr.lbl.begin(), hdr.lbl.end(), [&](MDB_lnk_lbl_type const& l) { return l.lbl_id == label; });
}

// An entry that holds no result: all ones.
MDB_iinfo_type Empty() {
    MDB_iinfo_type e;
    e.dir_a = e.slot_a = e.dir_b = e.slot_b = e.zone_ndx = e.side2 = e.key = 0xFF;
    e.line_a = e.line_b = e.state = e.country = 0xFFFF;
    e.lbl_a = e.lnk_a = e.lbl_b = e.lnk_b = e.city = cNone;
    e.pcode = -1;
    e.pos = {-1, -1};
    return e;
}

bool Regions(MDB_dsrd_int_type const* wanted) {
    return wanted->csc != nullptr && wanted->csc_cnt != 0;
}

}  // namespace

// Whether the link has a range in a wanted region with the wanted postcode: always without either.
int is_csc_match(MDB_work_area_tag_type* wa, MDB_dsrd_int_type const* wanted, MDB_ulnk_hdr_type const* hdr,
                 mdb_lnk_loc_type const* loc, std::uint8_t* match) {
    *match = 0;
    // With neither a region nor a postcode wanted, no address data has to be read.
    if (!Regions(wanted) && wanted->pcode == -1) {
        *match = 1;
        return MDB_DONE;
    }
    if (!Regions(wanted)) return mdb_lnk_has_csc_pcode(wa, hdr, nullptr, wanted->pcode, match, loc);
    // Each region is tested together with the postcode in one call, and the first match ends the
    // loop.
    for (std::uint32_t i = 0; i < wanted->csc_cnt && !*match; ++i) {
        if (int const status = mdb_lnk_has_csc_pcode(wa, hdr, &wanted->csc[i], wanted->pcode, match, loc)) {
            return status;
        }
    }
    return MDB_DONE;
}

namespace {

// The pair of values of a list at each of the ranges `low` to `high`.
int StepList(mdb_list_state_type* list, mdb_fbuf_type* reader, std::uint32_t low, std::uint32_t high,
             std::vector<std::array<std::int32_t, 2>>* values) {
    values->clear();
    // The list can only be stepped forward, so it is read from range 0 and the values before `low`
    // are thrown away. On success `values` holds high - low + 1 pairs, which is never empty while
    // low <= high; callers rely on that for front().
    for (std::uint32_t r = 0; r <= high; ++r) {
        if (int const status = mdb_get_nxt_list_item(list, reader)) return status;
        if (r >= low) values->push_back({list->val1, list->val2});
    }
    return MDB_DONE;
}

// Both 0 and -1 stand for no city.
bool Valid(std::int32_t city) {
    return city != 0 && city != -1;
}

int InRegion(MDB_work_area_tag_type* wa, MDB_dsrd_int_type const* wanted, std::int32_t city, bool* in) {
    *in = false;
    if (!Valid(city)) return MDB_DONE;
    for (std::uint32_t i = 0; i < wanted->csc_cnt && !*in; ++i) {
        std::uint8_t flag = 0;
        if (int const status = mdb_city_has_csc(wa, static_cast<std::uint32_t>(city), &wanted->csc[i], &flag)) {
            return status;
        }
        *in = flag != 0;
    }
    return MDB_DONE;
}

}  // namespace

// The city, state, country and postcode of a meeting point in ranges `low` to `high` of link A's address data. With
// `*reported` 0 the point does not qualify.
int populate_iinfo(MDB_work_area_tag_type* wa, MDB_dsrd_int_type const* wanted, Link_t const* a, std::uint32_t low,
                   std::uint32_t high, MDB_iinfo_type* result, std::uint8_t* reported) {
    *reported = 0;
    // Bounds the number of list steps and keeps at least one range: 1500 to 1501 becomes 1023 to
    // 1023.
    high = std::min(high, cMaxRanges - 1);
    low = std::min(low, high);
    mdb_uadr_hdr_type adr;
    if (int const status = mdb_get_adr_hdr(wa, &a->hdr, &adr, &a->loc)) return status;
    adr_fbuf_type readers;
    if (int const status = mdb_open_adr_fbufs(wa, &adr, &readers)) return status;
    std::vector<std::array<std::int32_t, 2>> values;
    if (int const status = StepList(&adr.pcode, &readers.pcode_type.fbuf, low, high, &values)) return status;
    std::int32_t pcode = -1;
    // Without a wanted postcode the first side of the first range is reported. Otherwise either
    // side of any range may match, and a point with no match leaves before the city lists are
    // read.
    bool qualifies = wanted->pcode == -1;
    if (qualifies) {
        pcode = values.front()[0];
    } else {
        for (auto const& pair : values) {
            for (std::int32_t side : pair) {
                if (!qualifies && side == wanted->pcode) qualifies = true, pcode = side;
            }
        }
    }
    if (!qualifies) return MDB_DONE;
    if (int const status = StepList(&adr.city, &readers.city_type.fbuf, low, high, &values)) return status;
    // Copied because `values` is refilled by the zone lists below, while a level 1 zone still
    // needs the city of the same range.
    std::vector<std::array<std::int32_t, 2>> const cities = values;
    std::int32_t city = -1;
    std::uint8_t side2 = 0, zone = 0;
    // With no region wanted, the search is over at once: both loops are skipped and the city is
    // the first side of the first range.
    bool found = !Regions(wanted);
    if (found) city = cities.front()[0];
    // The ranges' own cities come before the zones, so a direct match leaves the zone index at 0.
    for (std::size_t r = 0; r < cities.size() && !found; ++r) {
        for (int side = 0; side < 2 && !found; ++side) {
            if (int const status = InRegion(wa, wanted, cities[r][side], &found)) return status;
            if (found) city = cities[r][side], side2 = static_cast<std::uint8_t>(side);
        }
    }
    for (std::size_t z = 0; z < adr.zone.size() && !found; ++z) {
        mdb_zone_slot_type& slot = adr.zone[z];
        if (slot.lvl == 0xFF) continue;
        if (int const status = StepList(&slot.list, &readers.zone_list_type[z].fbuf, low, high, &values)) {
            return status;
        }
        for (std::size_t r = 0; r < values.size() && !found; ++r) {
            for (int side = 0; side < 2 && !found; ++side) {
                std::int32_t const value = values[r][side];
                if (value == 0 || value == -1) continue;
                // A shifted value carries the level in its low two bits and the city above them:
                // 41 is city 10 at level 1.
                std::int32_t const zoneCity = slot.shifted ? value >> 2 : value;
                std::uint32_t const level = slot.shifted ? static_cast<std::uint32_t>(value) & 3u : slot.lvl;
                if (zoneCity == 0) continue;
                if (int const status = InRegion(wa, wanted, zoneCity, &found)) return status;
                if (!found) continue;
                side2 = static_cast<std::uint8_t>(side);
                // At level 1 the range's own city is reported, although the match came through the
                // zone. At other levels the zone's city is reported with the zone's index counted
                // from 1, since 0 means that no zone was used.
                if (level == 1) {
                    city = cities[r][side];
                } else {
                    city = zoneCity;
                    zone = static_cast<std::uint8_t>(z + 1);
                }
            }
        }
    }
    // `result` has not been touched up to here, so a point outside the wanted regions leaves it as
    // the caller passed it.
    if (!found) return MDB_DONE;
    result->city = static_cast<std::uint32_t>(city);
    result->state = result->country = 0;
    if (Valid(city)) {
        if (int const status =
                mdb_get_city_sc_info(wa, static_cast<std::uint32_t>(city), &result->state, &result->country)) {
            return status;
        }
    }
    result->pcode = pcode;
    result->side2 = side2;
    result->zone_ndx = zone;
    *reported = 1;
    return MDB_DONE;
}

// The key of a result: each street's label is compared with the street it was asked for.
std::uint8_t dtrmn_int_skey(MDB_dsrd_int_type const* wanted, bool swapped, MDB_iinfo_type const* result) {
    // After a swap link A belongs to the street asked for second, so the labels are put back into
    // the caller's order before the comparison.
    std::uint32_t const first = swapped ? result->lbl_b : result->lbl_a;
    std::uint32_t const second = swapped ? result->lbl_a : result->lbl_b;
    std::uint8_t key = 0;
    // Each bit marks something that does not match, so 0 is a full match and lower is better. The
    // weights rise from the second street (1) through the first (2) and the region (4) to the
    // postcode (8): two exact labels with the right postcode but no matching region give 4.
    if (!((wanted->exact & 2) && second == wanted->lbl2)) key |= 1;
    if (!((wanted->exact & 1) && first == wanted->lbl1)) key |= 2;
    bool region = false;
    for (std::uint32_t i = 0; wanted->csc != nullptr && i < wanted->csc_cnt && !region; ++i) {
        MDB_csc_type const& c = wanted->csc[i];
        region = (c.kind == 1 && c.id == result->city) || (c.kind == 2 && c.id == result->state) ||
                 (c.kind == 3 && c.id == result->country);
    }
    if (!region) key |= 4;
    if (wanted->pcode != -1 && wanted->pcode != result->pcode) key |= 8;
    return key;
}

// Puts a result into the list: one per position, the lower key (the earlier on a tie) kept, best key first.
void insert_iinfo(MDB_iinfo_type* results, std::uint32_t count, MDB_iinfo_type const* result) {
    // Empty entries stand at the end of the list, so the first one ends the search for an equal
    // position.
    for (std::uint32_t k = 0; k < count && results[k].key != cEmptyKey; ++k) {
        if (!(results[k].pos == result->pos)) continue;
        if (results[k].key <= result->key) return;
        // Closes the gap left by the worse result and refills the last place, so the list stays
        // sorted and at its full length for the insertion below.
        std::copy(results + k + 1, results + count, results + k);
        results[count - 1] = Empty();
        break;
    }
    std::uint32_t at = 0;
    while (at < count && results[at].key <= result->key) ++at;
    if (at == count) return;
    // Shifts the worse results down by one and drops the last. With three places and keys 1, 4, 7,
    // a new key 4 goes behind the equal one and the 7 falls out: 1, 4, 4.
    std::copy_backward(results + at, results + count - 1, results + count);
    results[at] = *result;
}

namespace {

// Line A's points without their marks, which node each is, and the cursor of the crossing walk.
struct LineA_t {
    std::vector<scposn_type> points;
    std::vector<bool> node;
    // Kept between calls, so each call goes on after the point of the last meeting.
    std::size_t i = 0;
    std::uint32_t nodes = 0;  // Marks met, the nodes of earlier lines included.
};

struct Meeting_t {
    scposn_type pos;
    std::size_t i = 0, j = 0;         // The points of A and B, or the ends of the crossing segments.
    std::uint32_t low = 0, high = 0;  // The ranges of A's address data it lies in.
};

// The direction comes from the segment that ends at the point, or from the first segment when the
// point is the line's first.
std::uint8_t Direction(MDB_uline_type const* line, std::vector<scposn_type> const& points, std::size_t at) {
    if (!line->values.one_way || points.size() < 2) return cNoDirection;
    std::size_t const from = at == 0 ? 0 : at - 1;
    return mdb_determine_1way_dir(&points[from], &points[from + 1]);
}

}  // namespace

// The next meeting point of line A (from its cursor on) with line B: a point both share, or with `crossings` where
// their segments cross. One meeting per point of A.
bool check_lines_for_int(LineA_t* a, std::vector<scposn_type> const& b, bool crossings, Meeting_t* meeting) {
    for (; a->i < a->points.size(); ++a->i) {
        std::size_t const i = a->i;
        // A node separates two address ranges, so a meeting on one belongs to both: with 2 nodes
        // passed it gets ranges 2 to 3, and a shared plain point gets 2 to 2. A crossing on the
        // segment that ends at this point lies before the node and keeps the earlier count.
        std::uint32_t const before = a->nodes;
        if (a->node[i]) ++a->nodes;
        for (std::size_t j = 0; j < b.size(); ++j) {
            scposn_type const& p = a->points[i];
            if (Same(p, b[j])) {
                *meeting = {b[j], i, j, a->node[i] ? before : a->nodes, a->nodes};
                // Moves on before returning; otherwise the next call would find the same meeting
                // again and the caller's loop would not end.
                ++a->i;
                return true;
            }
            if (!crossings || i == 0 || j == 0) continue;
            scposn_type const segmentP[2] = {a->points[i - 1], p}, segmentQ[2] = {b[j - 1], b[j]};
            scposn_type at;
            if (mdb_segx_chk(segmentP, segmentQ, &at)) {
                *meeting = {at, i, j, before, before};
                ++a->i;
                return true;
            }
        }
    }
    return false;
}

namespace {

bool Overlap(MDB_bbox_type_tag a, MDB_bbox_type_tag b) {
    // The boxes are passed by value, so clearing bit 0 of the latitudes leaves the caller's boxes
    // alone.
    a.north &= ~1, a.south &= ~1, b.north &= ~1, b.south &= ~1;
    std::uint8_t overlap = 0;
    MDB_bbxs_ovrlp(&a, &b, &overlap);
    return overlap != 0;
}

bool Skipped(std::uint16_t type) {
    return type == 8 || type == 9;
}

std::uint32_t U24(std::uint8_t const* b) {
    return b[0] | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16;
}

void PutU24(std::uint8_t* b, std::uint32_t v) {
    b[0] = static_cast<std::uint8_t>(v), b[1] = static_cast<std::uint8_t>(v >> 8),
    b[2] = static_cast<std::uint8_t>(v >> 16);
}

// A cache record's box: each bound shifted right by 8.
MDB_bbox_type_tag CachedBox(std::uint8_t const* r) {
    auto const bound = [](std::uint32_t v) { return static_cast<std::int32_t>(v << 8); };
    // The record stores north, south, east, west, while the struct is filled as north, east,
    // south, west; hence the offsets 0, 6, 3, 9.
    return {bound(U24(r)), bound(U24(r + 6)), bound(U24(r + 3)), bound(U24(r + 9))};
}

void CacheBox(std::uint8_t* r, MDB_bbox_type_tag const& box) {
    // The low byte is dropped and the sign bit kept in the upper 24 bits, so -512 is stored as
    // 0xFFFFFE and comes back as -512.
    auto const bound = [](std::int32_t v) { return static_cast<std::uint32_t>(v) >> 8; };
    PutU24(r, bound(box.north));
    PutU24(r + 3, bound(box.south));
    PutU24(r + 6, bound(box.east));
    PutU24(r + 9, bound(box.west));
}

void Grow(MDB_bbox_type_tag* box, MDB_bbox_type_tag const& more, bool first) {
    // The first box replaces the initial zeros; merging with them would stretch the result to
    // latitude and longitude 0.
    if (first) {
        *box = more;
        return;
    }
    box->north = std::max(box->north, more.north);
    box->south = std::min(box->south, more.south);
    box->east = std::max(box->east, more.east);
    box->west = std::min(box->west, more.west);
}

// The box rounded outward to multiples of 256.
MDB_bbox_type_tag RoundedOut(MDB_bbox_type_tag const& box) {
    auto const up = [](std::int32_t v) {
        return static_cast<std::int32_t>((static_cast<std::uint32_t>(v) + 255u) & ~0xFFu);
    };
    auto const down = [](std::int32_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) & ~0xFFu); };
    return {up(box.north), up(box.east), down(box.south), down(box.west)};
}

// What one search shares between its steps. The lines, results and cache belong to the caller;
// `swapped` is set by Search when it exchanges the streets, and `cacheRecords` is set to 0 for
// classic maps.
struct intrsctn_srch_ws {
    MDB_work_area_tag_type* wa;
    MDB_dsrd_int_type const* wanted;
    MDB_uline_type* lineA;
    MDB_uline_type* lineB;
    std::uint16_t capacity;
    MDB_iinfo_type* results;
    std::uint32_t count;
    bool crossings;
    bool swapped;
    bool format2;
    Street_t a, b;
    std::uint8_t* cache;
    std::uint32_t cacheRecords;
    std::vector<MDB_bbox_type_tag> boxes;  // Classic maps: of each link of street B.
};

// Reads line `index` of a link; for a classic link of street B, only when its subdivision's box overlaps `near`.
int ReadLine(intrsctn_srch_ws* s, MDB_ulnk_hdr_type* hdr, std::uint32_t index, MDB_uline_type* line,
             std::uint16_t capacity, MDB_bbox_type_tag const* near, bool* skip) {
    *skip = false;
    // Looking up the line's id is enough to find its subdivision, whose box can rule the line out
    // before its points are read.
    if (near != nullptr && !s->format2) {
        std::uint32_t id = cNone;
        hdr->line_ndx = static_cast<std::uint16_t>(index);
        if (int const status = MDB_get_lnk_lines(s->wa, hdr, &id, 1)) return status;
        MDB_bbox_type_tag box;
        if (int const status = MDB_get_rgn(s->wa, &box, static_cast<std::uint16_t>(id >> 16))) return status;
        if (!Overlap(box, *near)) {
            *skip = true;
            return MDB_DONE;
        }
    }
    if (int const status = MDB_get_line_from_lnk_feat_ndx(s->wa, hdr, index, line, capacity)) return status;
    *skip = Skipped(line->values.type) || line->points.empty();
    return MDB_DONE;
}

std::uint16_t LineCount(intrsctn_srch_ws* s, MDB_ulnk_hdr_type* hdr) {
    // In format 2 the number of lines comes from the node information and is written back to the
    // header. A failure there, like a count of 0xFFFF, gives 0 lines, so the link is passed over
    // without an error status.
    if (s->format2) {
        if (mdb_complete_lnk_frmt2(s->wa, hdr) != MDB_DONE) return 0;
        std::uint16_t index = 0, lines = 0;
        if (mdb_get_lnk_node_info_frmt2(s->wa, hdr->lnk_id, hdr->node_blk_ndx, &index, &lines) != MDB_DONE) return 0;
        hdr->node_info_ndx = index;
        hdr->line_cnt = lines;
    }
    return hdr->line_cnt == 0xFFFF ? 0 : hdr->line_cnt;
}

// The meeting points of line A (index `lineA` of link A) with every line of link B.
int MeetLines(intrsctn_srch_ws* s, Link_t const* a, std::uint16_t lineA, LineA_t const& pointsA, Link_t* b,
              std::uint8_t* record) {
    MDB_work_area_tag_type* wa = s->wa;
    std::uint16_t const lines = LineCount(s, &b->hdr);
    // The box is gathered the first time this link of street B is met and reused for the later
    // links of street A.
    bool const fill = record != nullptr && !(record[12] & cBoxKnown);
    MDB_bbox_type_tag box{};
    bool any = false;
    for (std::uint16_t k = 0; k < lines; ++k) {
        bool skip = false;
        MDB_bbox_type_tag const nearA = s->lineA->values.bbox;
        if (int const status = ReadLine(s, &b->hdr, k, s->lineB, s->capacity, &nearA, &skip)) {
            return status;
        }
        if (skip) continue;
        // Comes before the overlap test so that the cached box covers the link's lines that lie
        // away from line A too; a later link of street A may run there.
        if (fill) {
            Grow(&box, s->lineB->values.bbox, !any);
            any = true;
        }
        if (!Overlap(s->lineB->values.bbox, nearA)) continue;
        // Each line of B needs a fresh copy, since the walk moves the cursor and the node count.
        LineA_t walk = pointsA;
        Meeting_t meeting;
        while (check_lines_for_int(&walk, s->lineB->points, s->crossings, &meeting)) {
            MDB_iinfo_type result = Empty();
            result.dir_a = Direction(s->lineA, walk.points, meeting.i);
            result.slot_a = a->slot;
            result.line_a = lineA;
            result.lbl_a = a->label;
            result.lnk_a = a->hdr.lnk_id;
            result.dir_b = Direction(s->lineB, s->lineB->points, meeting.j);
            result.slot_b = b->slot;
            result.line_b = k;
            result.lbl_b = b->label;
            result.lnk_b = b->hdr.lnk_id;
            result.pos = meeting.pos;
            std::uint8_t reported = 0;
            if (int const status = populate_iinfo(wa, s->wanted, a, meeting.low, meeting.high, &result, &reported)) {
                return status;
            }
            if (!reported) continue;
            result.key = dtrmn_int_skey(s->wanted, s->swapped, &result);
            // The list is sorted, so a result no better than the last entry cannot enter. The
            // index needs at least one place, which MDB_intrsctn_srch ensures.
            if (result.key < s->results[s->count - 1].key) insert_iinfo(s->results, s->count, &result);
        }
    }
    // Written only after all lines have been read without error; an early return leaves the box
    // marked as unknown.
    if (fill && any) {
        CacheBox(record, box);
        record[12] |= cBoxKnown;
    }
    return MDB_DONE;
}

// Every link of street B against link A.
int MeetLinks(intrsctn_srch_ws* s, Link_t* a) {
    MDB_work_area_tag_type* wa = s->wa;
    std::uint16_t const linesA = LineCount(s, &a->hdr);
    for (std::uint32_t n = 0; n < s->b.count; ++n) {
        std::uint8_t* record = n < s->cacheRecords ? s->cache + n * cCacheRecord : nullptr;
        // Once the box is known, the record alone can dismiss the link, which spares reading its
        // location and header again.
        if (record != nullptr && (record[12] & cBoxKnown)) {
            if (!(record[12] & cPassedRegion) || !Overlap(CachedBox(record), a->hdr.bbox)) continue;
        }
        // `boxes` is filled only for classic maps, so the format must be tested first.
        if (!s->format2 && !Overlap(s->boxes[n], a->hdr.bbox)) continue;
        Link_t b;
        if (int const status = ReadLink(wa, s->b.first + n, nullptr, 0, &b)) return status;
        std::uint8_t match = 0;
        if (int const status = is_csc_match(wa, s->wanted, &b.hdr, &b.loc, &match)) return status;
        if (record != nullptr) {
            // Keeps the box flag from an earlier round and sets the region flag anew.
            record[12] = static_cast<std::uint8_t>((record[12] & cBoxKnown) | (match ? cPassedRegion : 0));
            record[14] = b.slot;
            record[15] = 0;
        }
        if (!match) continue;
        if (Carries(a->hdr, b.label) && Carries(b.hdr, a->label)) continue;  // One road known by both names.
        // Counted along the whole of link A, because address ranges run on from line to line. It
        // restarts for each link of B, as the lines of A are walked again.
        std::uint32_t nodes = 0;
        bool endedOnNode = false;
        for (std::uint16_t l = 0; l < linesA; ++l) {
            bool skip = false;
            if (int const status = ReadLine(s, &a->hdr, l, s->lineA,
                                            static_cast<std::uint16_t>(s->capacity | cNodeMarks), nullptr, &skip)) {
                return status;
            }
            if (skip) continue;
            LineA_t points;
            points.points = s->lineA->points;
            points.node.resize(points.points.size());
            for (std::size_t i = 0; i < points.points.size(); ++i) {
                // The mark moves into its own list and is cleared in the latitude; a marked point
                // would otherwise never equal the same point of line B.
                points.node[i] = points.points[i].lat & 1;
                points.points[i].lat &= ~1;
            }
            // Consecutive lines share their joining point, so a node there is counted once, as the
            // first point of the later line. The last point's mark is read for the next line
            // before it is cleared.
            points.node.front() = l > 0 && endedOnNode;  // The link's first point is no node.
            endedOnNode = points.node.back();
            points.node.back() = false;
            points.nodes = nodes;
            if (int const status = MeetLines(s, a, l, points, &b, record)) return status;
            // MeetLines walks copies, so the nodes of this line are added here for the lines that
            // follow.
            for (bool node : points.node) nodes += node ? 1 : 0;
        }
    }
    return MDB_DONE;
}

int Search(intrsctn_srch_ws* s) {
    MDB_work_area_tag_type* wa = s->wa;
    if (wa->net.values.location_count == 0) return MDB_NONE;
    if (int const status = FindStreet(wa, &s->a)) return status;
    if (int const status = FindStreet(wa, &s->b)) return status;
    // Street B is the one whose links are gone through again for each link of A and whose boxes
    // are held in memory, so it should be the one with fewer entries. In the results, `lbl_a` then
    // belongs to the street asked for second.
    if (s->b.count > s->a.count) {
        std::swap(s->a, s->b);
        s->swapped = true;
    }
    if (!s->format2) {
        try {
            s->boxes.resize(s->b.count);
        } catch (std::bad_alloc const&) {
            return MDB_NO_ROOM;
        }
        // Reads each header of street B once in advance, so that most distant pairs can be
        // dismissed by comparing two boxes in memory.
        for (std::uint32_t n = 0; n < s->b.count; ++n) {
            Link_t b;
            if (int const status = ReadLink(wa, s->b.first + n, s->lineB, s->capacity, &b)) return status;
            s->boxes[n] = RoundedOut(b.hdr.bbox);
        }
        // Switches the cache off for classic maps: ReadLine skips lines there without reading
        // them, and a box grown from the rest would be too small.
        s->cacheRecords = 0;
    }
    MDB_srch_wa_type::values_type const& v = wa->srch.values;
    for (std::uint32_t n = 0; n < s->a.count; ++n) {
        // A progress callback that returns zero stops the search between two links of street A;
        // results found so far stay in the list.
        if (v.progress != nullptr && !v.progress(0, 0, v.progress_context)) return MDB_CANCELLED;
        Link_t a;
        if (int const status = ReadLink(wa, s->a.first + n, s->lineA, s->capacity, &a)) return status;
        std::uint8_t match = 0;
        if (int const status = is_csc_match(wa, s->wanted, &a.hdr, &a.loc, &match)) return status;
        if (!match) continue;
        if (int const status = MeetLinks(s, &a)) return status;
    }
    return MDB_DONE;
}

}  // namespace

// Fills `results` with the best meeting points of the two streets, best key first. MDB_DONE does
// not mean that something was found: unused places keep the key 0xFF, and the caller must look for
// it.
int MDB_intrsctn_srch(MDB_work_area_tag_type* wa, MDB_dsrd_int_type const* wanted, MDB_uline_type* lineA,
                      MDB_uline_type* lineB, std::uint16_t capacity, MDB_iinfo_type* results, std::uint32_t count,
                      std::uint8_t* cache, std::uint32_t cacheLength) {
    if (wa == nullptr || wanted == nullptr || lineA == nullptr || lineB == nullptr || results == nullptr)
        return MDB_FAILED;
    // Takes the flag off the number: 0x80000005 asks for 5 results with segment crossings.
    std::uint32_t const n = count & ~cCrossings;
    // Done before anything that can fail, so the list is readable after an error too.
    std::fill(results, results + n, Empty());
    if (n == 0) return MDB_DONE;
    // The flags in the records must start at zero, or boxes of an earlier search would be taken
    // for those of this street's links. Only whole records count: 100 bytes give 6, and links
    // beyond them go without a cache.
    if (cache != nullptr) std::memset(cache, 0, cacheLength);
    intrsctn_srch_ws s{wa,
                       wanted,
                       lineA,
                       lineB,
                       capacity,
                       results,
                       n,
                       (count & cCrossings) != 0,
                       false,
                       mdb_nod_is_frmt2(&wa->nod),
                       {wanted->lbl1},
                       {wanted->lbl2},
                       cache,
                       cache != nullptr ? cacheLength / cCacheRecord : 0,
                       {}};
    // The search runs at the lowest level. The returns inside Search lead back here, so the
    // caller's level is put back whatever the status.
    std::uint8_t const level = wa->srch.values.current_level;
    wa->srch.values.current_level = wa->tre.values.lowest_level;
    int const status = Search(&s);
    wa->srch.values.current_level = level;
    return status;
}
