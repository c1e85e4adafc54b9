// The house-number search of one map: the streets that carry the label, the number ranges of their links and the
// matches ranked by how well they fit the typed number. MDB_adr_srch, at the end, runs it.
#include "address/MDB_AddressSearch.h"

#include <array>

#include "bits/MDB_FixedPoint.h"
#include "bits/MDB_Search.h"
#include "bits/MDB_Status.h"
#include "impl/address/MDB_AddressWalk.h"
#include "impl/bits/MDB_NoValue.h"
#include "labels/MDB_Labels.h"
#include "labels/MDB_Places.h"
#include "roads/MDB_LinkLines.h"

namespace {

using mdb::cNone;
constexpr std::uint32_t cLabelText = 151;
constexpr std::uint32_t cBody =
    MDB_LBL_OPT_BODY_ONLY | MDB_LBL_OPT_KEEP_CODE_PAGE;  // Label options: the body, in the map's code page.
constexpr std::uint32_t cWhole = MDB_LBL_OPT_WHOLE_NAME | MDB_LBL_OPT_KEEP_CODE_PAGE;  // The whole name.
// Upper bound on the ranges read from one link; the loop in LinkRanges ends there with MDB_DONE,
// so later ranges are ignored without an error.
constexpr std::uint32_t cMaxRanges = 1024;
// In an entry of the request's link list the low 24 bits are the link id and the top three bits
// the label slot.
constexpr std::uint32_t cLinkMask = 0xFFFFFF;
constexpr std::uint32_t cCityMask = 0x3FFFFFFF;
constexpr std::uint32_t cNearest = 0x80000000;  // A city cache entry's map id bit: the key was inexact.
constexpr std::uint8_t cCandidates = 4;

bool IsCity(std::int32_t city) {
    return city != 0 && city != -1;
}

// The state and country of a city, read once for a run of equal cities.
struct CityMemo_t {
    std::int32_t city = -1;
    std::uint16_t state = 0, country = 0;
    bool known = false;
};

// Gives the side its city and that city's state and country; a side without a city has state and country 0.
int SetCity(MDB_work_area_tag_type* wa, MDB_ainfo_type* side, std::int32_t city, CityMemo_t* memo) {
    side->city = static_cast<std::uint32_t>(city);
    side->state = side->country = 0;
    if (!IsCity(city)) return MDB_DONE;
    // `known` is cleared before the read, so a failed read can't leave the old state and country
    // looking valid for a later call.
    if (!memo->known || memo->city != city) {
        memo->known = false;
        if (int const status = mdb_get_city_sc_info(wa, static_cast<std::uint32_t>(city), &memo->state, &memo->country))
            return status;
        memo->city = city, memo->known = true;
    }
    side->state = memo->state, side->country = memo->country;
    return MDB_DONE;
}

// A zone list's value as a result holds it: level in bits 30-31, city index below; 0 and −1 are none.
std::int32_t ZoneValue(mdb_zone_slot_type const& zone, std::int32_t value) {
    if (value == -1) return -1;
    auto const v = static_cast<std::uint32_t>(value);
    // A shifted value carries its own level in the two low bits and the index above them: 0x16 is
    // level 2, index 5, and becomes 0x80000005. Results can therefore be negative, and only −1
    // means none.
    if (zone.shifted) return (v >> 2) == 0 ? -1 : static_cast<std::int32_t>((v & 3) << 30 | v >> 2);
    if (v == 0) return -1;
    return static_cast<std::int32_t>(std::uint32_t{zone.lvl} << 30 | (v & cCityMask));
}

// Whether an entry of `csc` holds the side (kind 1 its city or a zone's city, 2 its state, 3 its country; 0 holds
// nothing). A match through a zone makes the zone's city the side's. 0; a city read's status.
int MatchRegion(MDB_work_area_tag_type* wa, MDB_dsrd_adr_type const* dsrd, MDB_ainfo_type* side, bool* match) {
    *match = false;
    // The first entry that holds the side ends the search, so the order of `csc` decides which
    // zone's city a side may take over.
    for (std::uint32_t i = 0; i < dsrd->csc_cnt; ++i) {
        MDB_csc_type const& entry = dsrd->csc[i];
        if (entry.id == 0) continue;
        switch (entry.kind) {
            case 1:
                if (IsCity(static_cast<std::int32_t>(side->city)) && side->city == entry.id) {
                    *match = true;
                    return MDB_DONE;
                }
                for (std::int32_t const zone : side->zone) {
                    // The level bits are masked off before comparing. −1 has to be ruled out
                    // first, because masked it would read as city 0x3FFFFFFF.
                    if (zone == -1 || (static_cast<std::uint32_t>(zone) & cCityMask) != entry.id) continue;
                    CityMemo_t memo;
                    // Rewrites the side's city, state and country together, so the result, its
                    // cached city and the duplicate test in insert_ainfo all use the zone's city.
                    if (int const status = SetCity(wa, side, static_cast<std::int32_t>(entry.id), &memo)) return status;
                    *match = true;
                    return MDB_DONE;
                }
                break;
            // 0 stands for no state or country and must not match, even against an entry of the
            // same value.
            case 2: *match = side->state != 0 && side->state == entry.id; break;
            case 3: *match = side->country != 0 && side->country == entry.id; break;
            default: break;
        }
        if (*match) return MDB_DONE;
    }
    return MDB_DONE;
}

// The search's request, candidates and results.
struct Search_t {
    MDB_work_area_tag_type* wa;
    MDB_dsrd_adr_type const* dsrd;
    std::array<mdb_adr_fmt_nmbr_type, cCandidates> candidates{};
    std::uint8_t candidateCount = 0;
    // Set by VisitLink before the link's ranges are scored; get_adr_range_info passes it on to
    // dtrmn_adr_skey.
    bool exact = false;  // The link in hand is named exactly.
    MDB_ainfo_type* results;
    std::uint16_t count;
    std::uint32_t* cache = nullptr;  // Used when longer than one entry.
    // In bytes. An entry is two 32-bit words, the map id and the city, so a length of 24 holds
    // three entries.
    std::uint32_t cacheLength = 0;
    std::uint32_t cacheCount = 0;
};

// The sides of one range from a stream: the side's label slot must be in the stream's mask.
int get_adr_range_info(Search_t* search, mdb_strm_state_type const* stream, MDB_ainfo_type sides[2],
                       MDB_ainfo_type* better) {
    for (int i = 0; i < 2; ++i) {
        MDB_ainfo_type& side = sides[i];
        // A side whose label slot is outside the mask gets the range 0 to 0, which dtrmn_adr_skey
        // scores as having no numbers. It stays in the comparison but gets the worst number key.
        bool const named = side.lbl_ndx < 8 && ((stream->mask >> side.lbl_ndx) & 1) != 0;
        side.lo = named ? (i == 0 ? stream->lo1 : stream->lo2) : 0;
        side.hi = named ? (i == 0 ? stream->hi1 : stream->hi2) : 0;
        side.par = named ? (i == 0 ? stream->par1 : stream->par2) : 1;
        side.fmt = named ? (i == 0 ? stream->fmt1 : stream->fmt2) : 0;
    }
    bool region[2] = {false, false};
    // Regions are matched before scoring, since the outcome goes into the key. Without a `csc`
    // list both sides count as unmatched.
    if (search->dsrd->csc != nullptr) {
        for (int i = 0; i < 2; ++i) {
            if (int const status = MatchRegion(search->wa, search->dsrd, &sides[i], &region[i])) return status;
        }
    }
    // Both sides are scored in place, and the smaller key wins; on equal keys the first side is
    // kept.
    for (int i = 0; i < 2; ++i) {
        dtrmn_adr_skey(&sides[i], search->candidates.data(), search->candidateCount, search->dsrd, search->exact,
                       region[i]);
    }
    *better = sides[1].key < sides[0].key ? sides[1] : sides[0];
    return MDB_DONE;
}

// Whether the range's best side passes the wanted region and postcode.
bool Passes(MDB_dsrd_adr_type const* dsrd, MDB_ainfo_type const& best) {
    if (best.key >= MDB_ADR_KEY_EMPTY) return false;
    // A set region bit means that no entry matched, which rules the range out only if the request
    // names regions.
    if (dsrd->csc != nullptr && dsrd->csc_cnt != 0 && (best.key & MDB_ADR_KEY_REGION)) return false;
    return dsrd->pcode == -1 || best.pcode == dsrd->pcode;
}

// The compare callback of the city cache: the key {map id, city} against entry `index`.
struct CacheSearch_t {
    std::uint32_t const* cache;
    std::uint32_t id, city;
};

// Orders entries by map id, then by city, both unsigned and ascending. RecordCity has to insert in
// this same order or later lookups miss. As cNearest is part of the id, a city can be held once as
// exact and once as inexact.
int cr_bscf(void* context, std::uint32_t index) {
    auto const* search = static_cast<CacheSearch_t const*>(context);
    std::uint32_t const id = search->cache[2 * index], city = search->cache[2 * index + 1];
    if (search->id != id) return search->id < id ? MDB_BSCF_BEFORE : MDB_BSCF_AFTER;
    if (search->city != city) return search->city < city ? MDB_BSCF_BEFORE : MDB_BSCF_AFTER;
    return MDB_BSCF_MATCH;
}

// Keeps the cache sorted and free of duplicates by inserting at the place the binary search
// reports.
void RecordCity(Search_t* search, MDB_ainfo_type const& best) {
    if (search->cache == nullptr) return;
    // Both bits set means neither the region nor the postcode matched. A request with neither sets
    // both bits for every candidate, so such a search adds nothing to the cache.
    if ((best.key & (MDB_ADR_KEY_REGION | MDB_ADR_KEY_POSTCODE)) == (MDB_ADR_KEY_REGION | MDB_ADR_KEY_POSTCODE)) return;
    // A full cache drops the city silently. With 24 bytes and three entries, a fourth would need
    // 32.
    if (std::uint64_t{search->cacheCount + 1} * 8 > search->cacheLength) return;
    std::uint32_t const id = search->wa->values.map_id | ((best.key & MDB_ADR_KEY_INEXACT) ? cNearest : 0u);
    CacheSearch_t key{search->cache, id, best.city};
    std::uint32_t at = 0;
    // A nonzero answer means the pair is already there; otherwise `at` is where it belongs. An
    // empty cache skips the search because `cacheCount - 1` would wrap.
    if (search->cacheCount != 0 && mdb_binary_search(cr_bscf, &key, 0, search->cacheCount - 1, &at) != 0) return;
    if (search->cacheCount == 0) at = 0;
    // Moves from the end downwards so that no pair is overwritten before it has been copied.
    for (std::uint32_t i = search->cacheCount; i > at; --i) {
        search->cache[2 * i] = search->cache[2 * i - 2];
        search->cache[2 * i + 1] = search->cache[2 * i - 1];
    }
    search->cache[2 * at] = id;
    search->cache[2 * at + 1] = best.city;
    ++search->cacheCount;
}

// One link's ranges, read in lock-step, into its best candidate.
int LinkRanges(Search_t* search, MDB_ulnk_hdr_type const* hdr, MDB_ainfo_type const& first, mdb_lnk_loc_type const* loc,
               MDB_ainfo_type* linkBest) {
    MDB_work_area_tag_type* wa = search->wa;
    mdb_uadr_hdr_type adr;
    if (int const status = mdb_get_adr_hdr(wa, hdr, &adr, loc)) return status;
    adr_fbuf_type readers;
    if (int const status = mdb_open_adr_fbufs(wa, &adr, &readers)) return status;
    // A stream with offset 0 is absent. An absent stream counts as ended in the loop's exit test,
    // since it would otherwise hold the loop open.
    bool const masks = mdb::HasMaskStream(adr);
    bool const main = adr.anum.ofs != 0, aux = adr.aux_anum.ofs != 0;
    // One memo for each side: with a shared one, a road along a city border would reread both
    // cities at every range.
    CityMemo_t memo[2];
    for (std::uint32_t range = 0; range < cMaxRanges; ++range) {
        // Each range starts from fresh sides, because scoring writes numbers, keys and possibly a
        // zone's city into them. Zones are set to −1 so that slots beyond `zone_cnt` can't match.
        MDB_ainfo_type sides[2] = {first, first};
        sides[1].side = 1;
        for (MDB_ainfo_type& side : sides) {
            for (std::int32_t& zone : side.zone) zone = -1;
        }
        // Postcode, city, zone and number streams each advance once per range, wanted or not.
        // Skipping one would pair later numbers with the wrong city or postcode.
        if (int const status = mdb_get_nxt_list_item(&adr.pcode, &readers.pcode_type.fbuf)) return status;
        if (int const status = mdb_get_nxt_list_item(&adr.city, &readers.city_type.fbuf)) return status;
        bool listsDone = adr.pcode.done && adr.city.done;
        for (std::uint32_t z = 0; z < adr.zone_cnt && z < adr.zone.size(); ++z) {
            mdb_zone_slot_type& zone = adr.zone[z];
            if (int const status = mdb_get_nxt_list_item(&zone.list, &readers.zone_list_type[z].fbuf)) return status;
            listsDone = listsDone && zone.list.done;
            sides[0].zone[z] = ZoneValue(zone, zone.list.val1);
            sides[1].zone[z] = ZoneValue(zone, zone.list.val2);
        }
        sides[0].pcode = adr.pcode.val1, sides[1].pcode = adr.pcode.val2;
        if (int const status = SetCity(wa, &sides[0], adr.city.val1, &memo[0])) return status;
        // Equal cities share the first side's answer, so the first side has to be filled before
        // this test.
        if (adr.city.val2 == adr.city.val1) {
            sides[1].city = sides[0].city, sides[1].state = sides[0].state, sides[1].country = sides[0].country;
        } else if (int const status = SetCity(wa, &sides[1], adr.city.val2, &memo[1])) {
            return status;
        }
        if (int const status = mdb::StepMainRange(wa, &adr, &readers, masks)) return status;
        MDB_ainfo_type best;
        if (int const status = get_adr_range_info(search, &adr.anum, sides, &best)) return status;
        if (aux) {
            // An auxiliary group belongs to the current main range and is read up to its
            // `grp_end`, even after a good match, to keep the stream in step with the main one.
            for (std::uint32_t place = 1;; ++place) {
                if (int const status = mdb_get_nxt_anum_rng(wa, &adr.aux_anum, &readers.aux_anum_type.fbuf, 1))
                    return status;
                // Copies, since scoring overwrites the number fields and the next member of the
                // group needs the sides' city, postcode and zones again.
                MDB_ainfo_type auxSides[2] = {sides[0], sides[1]};
                MDB_ainfo_type better;
                if (int const status = get_adr_range_info(search, &adr.aux_anum, auxSides, &better)) return status;
                // Only a strictly smaller key replaces the best so far, so the main range wins a
                // tie with an auxiliary one.
                if (better.key < best.key) {
                    best = better;
                    // `place` counts from 1 within the group and is capped at 255 to fit the byte.
                    best.aux_ndx = static_cast<std::uint8_t>(place > 255 ? 255 : place);
                }
                if (adr.aux_anum.grp_end) break;
            }
        }
        // True once every stream present has ended. Range 0 is still considered in that case, so a
        // link always gets one range examined; a later exhausted range is not offered and ends the
        // loop.
        bool const exhausted = (!main || adr.anum.eos) && (!aux || adr.aux_anum.eos) && listsDone;
        if ((range == 0 || !exhausted) && Passes(search->dsrd, best) && best.key < linkBest->key) {
            *linkBest = best;
            // The range's index doubles as the interval number that Position looks for on the
            // link's lines.
            linkBest->rng = static_cast<std::uint16_t>(range);
        }
        if (exhausted && range != 0) break;
    }
    return MDB_DONE;
}

// One candidate link of a pass: its best candidate offered to the results.
int VisitLink(Search_t* search, std::uint32_t link, std::uint8_t slot, mdb_lnk_loc_type const* loc, bool refined,
              std::uint8_t pass) {
    MDB_work_area_tag_type* wa = search->wa;
    MDB_dsrd_adr_type const* dsrd = search->dsrd;
    // Checked before the slot indexes `hdr.lbl`; a link list entry can encode slots up to 7.
    if (slot > 3) return MDB_FAILED;
    MDB_ulnk_hdr_type hdr{};
    hdr.lnk_id = link;
    if (int const status = MDB_get_lnk_hdr(wa, &hdr, 0, nullptr, 0)) return status;
    MDB_ainfo_type first;
    first.lbl_id = hdr.lbl[slot].lbl_id;
    first.lnk = link;
    first.lbl_ndx = slot;
    first.side = 0;
    search->exact = first.lbl_id == dsrd->lbl_id || refined;
    MDB_ainfo_type linkBest;
    if (hdr.has_adr) {
        if (int const status = LinkRanges(search, &hdr, first, loc, &linkBest)) return status;
    } else if (dsrd->csc_cnt == 0 && dsrd->pcode == -1) {
        // A link without address data can still stand for the street, but only if no region or
        // postcode is asked for, as it has none to compare. Parity 0 makes dtrmn_adr_skey treat it
        // as numberless, with number 0.
        MDB_ainfo_type side = first;
        side.city = cNone;
        side.par = 0;
        dtrmn_adr_skey(&side, search->candidates.data(), search->candidateCount, dsrd, search->exact, false);
        linkBest = side;
        linkBest.rng = 0;
    }
    // Results are sorted by key, so the last one is the worst, and a candidate that doesn't beat
    // it can't enter. The count is tested first because `count - 1` is used as an index.
    if (search->count != 0 && linkBest.key < search->results[search->count - 1].key) {
        insert_ainfo(search->results, search->count, &linkBest, linkBest.rng, pass);
        // Runs whether or not insert_ainfo kept the candidate: an inexact one turned away in pass
        // 0 still leaves its city, marked with cNearest.
        RecordCity(search, linkBest);
    }
    MDB_srch_wa_type::values_type const& s = wa->srch.values;
    // Asked after every link. A refusal ends the search with MDB_CANCELLED, leaving the results
    // found so far in the array without positions.
    if (s.progress != nullptr && !s.progress(0, 0, s.progress_context)) return MDB_CANCELLED;
    return MDB_DONE;
}

// The run of road index entries named like the wanted street, and the refined run inside it.
struct Streets_t {
    std::uint32_t first = 0, count = 0;
    std::uint32_t refinedFirst = 0, refinedCount = 0;
};

int FindStreets(Search_t* search, std::uint8_t whole, Streets_t* streets) {
    MDB_work_area_tag_type* wa = search->wa;
    MDB_dsrd_adr_type const* dsrd = search->dsrd;
    // Refining needs the sort file, the request's wish and bit 0 of the map flags; without all
    // three the refined run stays empty.
    bool const refinable = wa->srt.file && dsrd->refine != 0 && (wa->lbl.values.map_flags & 1) != 0;
    std::array<char, cLabelText> body{}, name{};
    std::uint32_t label = dsrd->lbl_id;
    if (int const status = MDB_get_lbl_id(wa, &label, MDB_LBL_OFFSET, body.data(), cLabelText, cBody)) return status;
    if (refinable || whole) {
        // The first call got `label` by address, so it is set again before the second read.
        label = dsrd->lbl_id;
        if (int const status = MDB_get_lbl_id(wa, &label, MDB_LBL_OFFSET, name.data(), cLabelText, cWhole))
            return status;
    }
    mdb_street_srch_type compare{wa, body.data(), name.data()};
    // Must not be 0, or `total - 1` would wrap; MDB_adr_srch returns before this call when the
    // index is empty.
    std::uint32_t const total = wa->net.values.location_count;
    streets->count =
        mdb_binary_search(whole ? mdb_street_lbl_bscf : mdb_street_body_bscf, &compare, 0, total - 1, &streets->first);
    // The compare callback reports a failed read through `compare.status`. It matters only when
    // nothing was found.
    if (compare.status != MDB_DONE && streets->count == 0) return compare.status;
    if (!refinable || streets->count == 0) return MDB_DONE;
    std::uint32_t const last = streets->first + streets->count - 1;
    // Searches by whole name inside the body's run only, so the refined entries are a part of
    // `streets` and not an extra set to visit.
    streets->refinedCount =
        mdb_binary_search(mdb_street_lbl_bscf, &compare, streets->first, last, &streets->refinedFirst);
    if (streets->refinedCount != 0 &&
        (streets->refinedFirst < streets->first || streets->refinedFirst + streets->refinedCount - 1 > last))
        return MDB_FAILED;
    return MDB_DONE;
}

// The position of a result on its link: its number interpolated along the range's interval.
int Position(MDB_work_area_tag_type* wa, MDB_uline_type* line, std::uint16_t capacity, MDB_ainfo_type* result) {
    MDB_ulnk_hdr_type hdr{};
    hdr.lnk_id = result->lnk;
    if (int const status = MDB_get_lnk_hdr(wa, &hdr, 0, nullptr, 0)) return status;
    std::uint32_t const wanted = result->rng;
    std::uint32_t length = 0;
    // The first walk only adds up the length of the wanted interval, which the second needs to
    // turn a number into a distance. Intervals never decrease along the walk, so it can stop at
    // the first one beyond.
    int status = mdb::WalkIntervals(wa, &hdr, line, capacity, [&](mdb::Segment_t const& s) {
        if (s.interval > wanted) return false;
        if (s.interval == wanted) length += s.length;
        return true;
    });
    if (status != MDB_DONE) return status;
    auto const L = static_cast<std::int32_t>(length);
    // Works for descending ranges too, as both differences are then negative. With 200 to 100,
    // number 150 and a length of 80, `d` is 80 · −50 / −100 = 40. Equal ends give no direction, so
    // the middle is taken.
    std::int32_t const span = mdb::Minus(result->hi, result->lo);
    std::int32_t const d = span == 0 ? L / 2 : mdb_scale_s32(L, mdb::Minus(result->num, result->lo), span);
    // Measured from the start of the interval, not of the link.
    result->dist = d;
    std::int32_t left = d;
    bool found = false;
    scposn_type last{};
    status = mdb::WalkIntervals(wa, &hdr, line, capacity, [&](mdb::Segment_t const& s) {
        if (s.interval > wanted) return false;
        // Remembered as a fallback: if no segment takes up the distance, the result gets the end
        // of the last segment walked up to and including the wanted interval.
        last = s.end;
        if (s.interval < wanted) return true;
        auto const segment = static_cast<std::int32_t>(s.length);
        // With segments of 30 and 50 and a distance of 40, the first leaves 10 and the point lies
        // 10 along the second. A distance equal to a segment's length stays on that segment, at
        // its end.
        if (segment < left) {
            left -= segment;
            return true;
        }
        result->pos = mdb::Along(s, left);
        found = true;
        return false;
    });
    if (!found) result->pos = last;
    return status;
}

}  // namespace

// Builds the sort key, where smaller is better. The best of the typed number's readings supplies
// the distance and format bits; refinement, region and postcode bits are the same for all readings
// and are added after the loop. Without any reading the key has every bit set.
void dtrmn_adr_skey(MDB_ainfo_type* side, mdb_adr_fmt_nmbr_type const* candidates, std::uint8_t candidateCount,
                    MDB_dsrd_adr_type const* dsrd, bool exact, bool region) {
    std::uint32_t best = 0xFFFFFFFF;
    std::int32_t number = 0;
    // Ranges may run downwards along the link, so the ends are ordered first. The 64-bit type
    // keeps the distances below from overflowing.
    std::int64_t const low = side->lo < side->hi ? side->lo : side->hi;
    std::int64_t const high = side->lo < side->hi ? side->hi : side->lo;
    for (std::uint8_t i = 0; i < candidateCount; ++i) {
        mdb_adr_fmt_nmbr_type const& c = candidates[i];
        std::int64_t const v = c.val;
        std::uint32_t key = 0;
        std::int32_t num = c.val;
        auto const far = [](std::int64_t distance) {
            return MDB_ADR_KEY_INEXACT |
                   static_cast<std::uint32_t>(distance > MDB_ADR_KEY_DIST ? MDB_ADR_KEY_DIST : distance);
        };
        // No parity or no numbers: the worst distance and a format mismatch together, so a
        // numbered range with the same remaining bits is never ranked behind it.
        if (side->par == 0 || (side->lo == 0 && side->hi == 0)) {
            key = MDB_ADR_KEY_DIST | MDB_ADR_KEY_FORMAT | MDB_ADR_KEY_INEXACT;
            num = 0;
        } else if (v < low) {
            // Outside the range the nearest end becomes the result's number, so that it can be
            // placed on the link. Typing 15 for 2 to 10 gives distance 5 and number 10.
            key = far(low - v);
            num = static_cast<std::int32_t>(low);
        } else if (v > high) {
            key = far(v - high);
            num = static_cast<std::int32_t>(high);
        } else if (side->par == 3 || (side->par == 1 && v % 2 == 0) || (side->par == 2 && v % 2 != 0)) {
            key = 0;
        } else {
            // Inside the range but of the wrong parity. Typing 7 where 2 to 10 holds even numbers
            // scores distance 1 and yields 6; numbers of 0 or less are left as they are.
            key = far(1);
            num = c.val <= 0 ? c.val : c.val - 1;
        }
        if (c.fmt != side->fmt) {
            std::uint8_t const kind = c.fmt & 31;
            // Kinds 5 to 10 that differ in bit 0x20 alone, such as 0x05 and 0x25, get a bit of
            // their own instead of the general format mismatch.
            bool const compass = kind == (side->fmt & 31) && kind >= 5 && kind <= 10 && (c.fmt ^ side->fmt) == 0x20;
            key |= compass ? MDB_ADR_KEY_COMPASS : MDB_ADR_KEY_FORMAT;
        }
        // On equal keys the earlier reading stays, so the decoder's order of candidates counts.
        if (key < best) best = key, number = num;
    }
    if (!(dsrd->refine != 0 && exact)) best |= MDB_ADR_KEY_UNREFINED;
    if (!region) best |= MDB_ADR_KEY_REGION;
    // A request without a postcode sets this bit on every side, which leaves the ranking
    // unchanged.
    if (dsrd->pcode == -1 || dsrd->pcode != side->pcode) best |= MDB_ADR_KEY_POSTCODE;
    side->key = best;
    side->num = number;
}

// Keeps `results` sorted by ascending key. Pass 0 admits exact numbers only; pass 1 admits the
// rest.
void insert_ainfo(MDB_ainfo_type* results, std::uint16_t count, MDB_ainfo_type* candidate, std::uint16_t rng,
                  std::uint8_t pass) {
    candidate->rng = rng;
    if (pass == 0 && (candidate->key & MDB_ADR_KEY_INEXACT)) return;
    for (std::uint16_t i = 0; i < count; ++i) {
        MDB_ainfo_type const& entry = results[i];
        // In pass 1 an exact entry for the same label, city and postcode shuts the candidate out.
        // This also stops exact matches from entering twice when pass 1 visits the same links
        // again.
        if (pass != 0 && !(entry.key & MDB_ADR_KEY_INEXACT) && entry.lbl_id == candidate->lbl_id &&
            entry.city == candidate->city && entry.pcode == candidate->pcode)
            return;
        // Strictly greater, so equal keys stay in the order they were found. The shift drops the
        // last entry.
        if (entry.key > candidate->key) {
            for (std::uint16_t k = static_cast<std::uint16_t>(count - 1); k > i; --k) results[k] = results[k - 1];
            results[i] = *candidate;
            return;
        }
    }
}

int MDB_adr_srch(MDB_work_area_tag_type* wa, MDB_dsrd_adr_type const* dsrd, MDB_uline_type* line,
                 std::uint16_t capacity, MDB_ainfo_type* results, std::uint16_t count, std::uint8_t whole,
                 std::uint32_t* cache, std::uint32_t cacheLength) {
    for (std::uint16_t i = 0; i < count; ++i) results[i] = MDB_ainfo_type{};
    if (wa->net.values.location_count == 0) return MDB_NONE;
    Search_t search{wa, dsrd};
    search.results = results;
    search.count = count;
    if (cache != nullptr && cacheLength > 8) {
        search.cache = cache;
        search.cacheLength = cacheLength;
        // Counts the entries left by earlier searches, up to the first map id of 0. The caller
        // therefore has to zero unused entries and keep the rest sorted, as RecordCity searches
        // them by halving.
        while (std::uint64_t{search.cacheCount + 1} * 8 <= cacheLength && cache[2 * search.cacheCount] != 0)
            ++search.cacheCount;
    }
    search.candidateCount =
        mdb_decode_address_number(dsrd->text == nullptr ? "" : dsrd->text, search.candidates.data(), cCandidates);
    int status = 0;
    if (dsrd->lbl_id != cNone) {
        Streets_t streets;
        if ((status = FindStreets(&search, whole, &streets)) != 0) return status;
        // Both passes visit the whole run, so each link is read twice unless an error or a
        // cancellation ends the search.
        for (std::uint8_t pass = 0; pass < 2 && status == MDB_DONE; ++pass) {
            for (std::uint32_t i = 0; i < streets.count && status == MDB_DONE; ++i) {
                std::uint32_t const index = streets.first + i;
                mdb_lnk_loc_type loc;
                if ((status = mdb_get_lnk_loc(wa, &wa->net.files[1], index, &loc)) != 0) break;
                // The unsigned difference wraps for an index before the refined run; the second
                // comparison rules that case out.
                bool const refined = streets.refinedCount != 0 && index - streets.refinedFirst < streets.refinedCount &&
                                     index >= streets.refinedFirst;
                status = VisitLink(&search, loc.lnk_id, static_cast<std::uint8_t>(loc.lbl_ndx), &loc, refined, pass);
            }
        }
    } else {
        for (std::uint8_t i = 0; i < dsrd->lnk_cnt && status == MDB_DONE; ++i) {
            // For example, 0x40000123 is link 0x123 with label slot 2. Listed links get pass 0
            // only, so numbers that don't fit a range exactly are not returned for them.
            std::uint32_t const entry = dsrd->lnks[i];
            status = VisitLink(&search, entry & cLinkMask, static_cast<std::uint8_t>(entry >> 29), nullptr, false, 0);
        }
    }
    if (status != MDB_DONE) return status;
    // Positions are read at the lowest level. The loop ends on an error instead of returning, so
    // the caller's level is restored in that case too.
    std::uint8_t const level = wa->srch.values.current_level;
    wa->srch.values.current_level = wa->tre.values.lowest_level;
    // Stops at the first result with a negative number, and positions only what the finished
    // ranking kept.
    for (std::uint16_t i = 0; i < count && results[i].num >= 0 && status == MDB_DONE; ++i) {
        status = Position(wa, line, capacity, &results[i]);
    }
    wa->srch.values.current_level = level;
    return status;
}
