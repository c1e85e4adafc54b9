// The prefix and suffix tokens of a street body.
#include "index/MDB_MdrStreetTokens.h"

#include <algorithm>
#include <map>

#include "bits/MDB_Search.h"
#include "bits/MDB_Status.h"
#include "impl/bits/MDB_NoValue.h"
#include "impl/index/MDB_MdrRecord.h"
#include "index/MDB_MdrLabels.h"
#include "index/MDB_MdrStreetMatch.h"
#include "index/MDB_MdrTypeAhead.h"

namespace {

using mdb::cNone;

std::uint32_t Flags(MDB_mdr_work_area_type const* wa, MDB_mdr_tbl_index index) {
    return mdb::MdrTable(wa, index).flags;
}

// The locality kind that the state's locality names, with the city's block where it has one.
int KindOf(MDB_mdr_work_area_type* wa, MDB_mdr_prefix_suffix_sws_type* s, bool first) {
    s->kind = MDB_LLOC_STREETS;
    if (s->locality == 0 || s->locality == cNone) return MDB_DONE;
    switch (s->locality_kind) {
        case 1:
            if (Flags(wa, MDB_MDR_CITY_LLOCS) & 0x40000) {
                s->kind = MDB_LLOC_CITIES;
                if (first) {
                    s->use_block = 1;
                    return mdb_mdr_get_city_lloc_blk_info(wa, s->locality, &s->block);
                }
            } else if ((Flags(wa, MDB_MDR_CITIES) & 0x100) && mdb::MdrLocalityCount(wa, MDB_LLOC_CITIES) != 0) {
                s->kind = MDB_LLOC_CITIES;
            }
            return MDB_DONE;
        case 9:
            if ((Flags(wa, MDB_MDR_SPELLED_STATES) & 0x2) && mdb::MdrLocalityCount(wa, MDB_LLOC_STATES) != 0) {
                s->kind = MDB_LLOC_STATES;
            }
            return MDB_DONE;
        case 10:
            if ((Flags(wa, MDB_MDR_SPELLED_CNTRIES) & 0x2) && mdb::MdrLocalityCount(wa, MDB_LLOC_COUNTRIES) != 0) {
                s->kind = MDB_LLOC_COUNTRIES;
            }
            return MDB_DONE;
        default: s->kind = MDB_LLOC_CITIES; return MDB_DONE;
    }
}

// The bytes of the extra field of the kind's records: 0 when they have none.
std::uint32_t ExtraWidth(MDB_mdr_work_area_type const* wa, std::uint8_t kind) {
    std::uint32_t const streets = Flags(wa, MDB_MDR_STREETS);
    std::uint32_t const streetWidth = (streets & 0x4000) ? 0 : (streets >> 6) & 7;
    auto const regional = [&](MDB_mdr_tbl_index index) {
        std::uint32_t const f = Flags(wa, index);
        return (f & 0x1000) ? streetWidth : (f >> 3) & 7;
    };
    switch (kind) {
        case MDB_LLOC_STREETS: return streetWidth;
        case MDB_LLOC_CITIES: {
            std::uint32_t const f = Flags(wa, MDB_MDR_CITY_LLOCS);
            if (f & 0x20000) {
                return regional(mdb::MdrLocalityCount(wa, MDB_LLOC_STATES) != 0 ? MDB_MDR_STATE_LLOCS
                                                                                : MDB_MDR_CNTRY_LLOCS);
            }
            return (f & 0x800) ? streetWidth : (f >> 3) & 7;
        }
        case MDB_LLOC_STATES: return regional(MDB_MDR_STATE_LLOCS);
        default: return regional(MDB_MDR_CNTRY_LLOCS);
    }
}

int Read(MDB_mdr_work_area_type* wa, MDB_mdr_prefix_suffix_sws_type const* s, std::uint32_t n,
         MDB_mdr_ustreet_type* street) {
    return mdb_mdr_get_lloc_rec(wa, street, n, s->kind, s->use_block != 0, &s->block);
}

int ReadToken(MDB_mdr_work_area_type* wa, MDB_mdr_prefix_suffix_sws_type* s, bool prefix) {
    MDB_mdr_ustreet_type street{};
    int const status = Read(wa, s, s->current, &street);
    if (status != MDB_DONE) return status;
    return MDB_mdr_get_lbl(
        wa, &street, MDB_MDR_LBL_BODY, s->text, s->text_size,
        MDB_LBL_OPT_KEEP_CODE_PAGE | MDB_LBL_OPT_WHOLE_NAME | (prefix ? MDB_LBL_OPT_PREFIX : MDB_LBL_OPT_SUFFIX));
}

// The records that share record n's body: by body-start flags, or by a search of the bodies.
int BodyRun(MDB_mdr_work_area_type* wa, MDB_mdr_prefix_suffix_sws_type* s, std::uint32_t n,
            MDB_mdr_ustreet_type const& street) {
    std::int32_t lo = 0, hi = 0;
    bool const byName = s->kind == MDB_LLOC_CITIES && (s->use_block || (Flags(wa, MDB_MDR_CITY_LLOCS) & 0x20800));
    if (s->use_block) {
        hi = static_cast<std::int32_t>(s->block.entry_count) - 1;
    } else if (s->kind == MDB_LLOC_STREETS) {
        hi = static_cast<std::int32_t>(mdb::MdrLocalityCount(wa, MDB_LLOC_STREETS)) - 1;
    } else {
        int const status = mdb_mdr_get_csc_lloc_range(wa, s->locality, s->kind, &lo, &hi);
        if (status != MDB_DONE) return status;
    }
    if (hi < lo) return MDB_NONE;
    if (byName) {
        char body[MDB_MDR_TA_TEXT_SIZE];
        int const status = MDB_mdr_get_lbl(wa, &street, MDB_MDR_LBL_BODY, body, sizeof body, 0x800006);
        if (status != MDB_DONE) return status;
        mdb_mdr_street_ctx_type c{
            wa,      body, cNone, 0, cNone, cNone, mdb_mdr_ta_elements(wa, body) + 1, 0, s->kind, s->use_block != 0,
            s->block};
        std::uint32_t at = 0;
        std::uint32_t const count = mdb_binary_search(mdb_mdr_street_body_bscf, &c, static_cast<std::uint32_t>(lo),
                                                      static_cast<std::uint32_t>(hi), &at);
        if (c.status != MDB_DONE) return c.status;
        if (count == 0) return MDB_FAILED;
        s->run_first = at + 1;
        s->run_last = at + count;
        return MDB_DONE;
    }
    MDB_mdr_ustreet_type r = street;
    std::uint32_t first = n;
    while (!r.part_flag) {
        if (first <= static_cast<std::uint32_t>(lo) + 1) return MDB_FAILED;
        int const status = Read(wa, s, --first, &r);
        if (status != MDB_DONE) return status;
    }
    std::uint32_t last = n;
    while (last < static_cast<std::uint32_t>(hi) + 1) {
        int const status = Read(wa, s, last + 1, &r);
        if (status != MDB_DONE) return status;
        if (r.part_flag) break;
        ++last;
    }
    s->run_first = first;
    s->run_last = last;
    return MDB_DONE;
}

bool InMaps(MDB_mdr_prefix_suffix_sws_type const* s, std::uint32_t map) {
    if (s->map_count == 0) return true;
    if (s->map_filter == nullptr) return false;
    return std::find(s->map_filter, s->map_filter + s->map_count, map) != s->map_filter + s->map_count;
}

int get_first_prefix_suffix(MDB_mdr_work_area_type* wa, std::uint32_t n, MDB_mdr_prefix_suffix_sws_type* s,
                            bool prefix) {
    if (wa == nullptr || s == nullptr || n == cNone || s->text == nullptr || s->text_size == 0) return MDB_FAILED;
    s->text[0] = 0;
    s->use_block = 0;
    s->block = {};
    int status = KindOf(wa, s, true);
    if (status != MDB_DONE) return status;
    if (ExtraWidth(wa, s->kind) == 0) return MDB_FAILED;
    MDB_mdr_ustreet_type start{};
    status = Read(wa, s, n, &start);
    if (status == MDB_DONE) status = BodyRun(wa, s, n, start);
    if (status != MDB_DONE) return status;
    // One entry per index that a record of the run carries: the first such record, in index order.
    std::map<std::uint32_t, std::uint32_t> found;
    for (std::uint32_t r = s->run_first; r <= s->run_last; ++r) {
        MDB_mdr_ustreet_type street{};
        status = Read(wa, s, r, &street);
        if (status != MDB_DONE) return status;
        std::uint32_t const index = prefix ? street.low_part : street.high_part;
        std::uint32_t const other = prefix ? street.high_part : street.low_part;
        bool const same =
            !(s->flags & MDB_MDR_TOKEN_SAME_OTHER) || other == (prefix ? start.high_part : start.low_part);
        if (same && InMaps(s, street.map_rnum)) found.emplace(index, r);
    }
    s->tokens.clear();
    for (auto const& [index, record] : found) s->tokens.push_back(record);
    s->token_count = static_cast<std::uint32_t>(s->tokens.size());
    if (s->tokens.empty()) return MDB_FAILED;
    s->current = s->tokens.front();
    return ReadToken(wa, s, prefix);
}

int get_nxt_prev_prefix_suffix(MDB_mdr_work_area_type* wa, MDB_mdr_prefix_suffix_sws_type* s, bool forward,
                               bool prefix) {
    if (wa == nullptr || s == nullptr || s->text == nullptr || s->text_size == 0) return MDB_FAILED;
    int status = KindOf(wa, s, false);
    if (status != MDB_DONE) return status;
    if (ExtraWidth(wa, s->kind) == 0) return MDB_FAILED;
    MDB_mdr_ustreet_type street{};
    status = Read(wa, s, s->current, &street);
    if (status != MDB_DONE) return status;
    if (s->tokens.empty()) return MDB_FAILED;
    auto const at = std::find(s->tokens.begin(), s->tokens.end(), s->current);
    std::uint64_t const i = at != s->tokens.end() ? static_cast<std::uint64_t>(at - s->tokens.begin())
                                                  : (prefix ? street.low_part : street.high_part);
    std::uint64_t const count = s->tokens.size();
    if (i >= count) return MDB_FAILED;
    bool const wrap = s->flags & MDB_MDR_TOKEN_WRAP;
    std::uint64_t next = 0;
    if (forward) {
        if (i + 1 == count && !wrap) return MDB_NONE;
        next = i + 1 == count ? 0 : i + 1;
    } else {
        if (i == 0 && !wrap) return MDB_NONE;
        next = i == 0 ? count - 1 : i - 1;
    }
    s->current = s->tokens[next];
    return ReadToken(wa, s, prefix);
}

}  // namespace

int MDB_mdr_splfnd_first_prefix(MDB_mdr_work_area_type* wa, std::uint32_t n, MDB_mdr_prefix_suffix_sws_type* state) {
    return get_first_prefix_suffix(wa, n, state, true);
}

int MDB_mdr_splfnd_first_suffix(MDB_mdr_work_area_type* wa, std::uint32_t n, MDB_mdr_prefix_suffix_sws_type* state) {
    return get_first_prefix_suffix(wa, n, state, false);
}

int MDB_mdr_splfnd_nxt_prefix(MDB_mdr_work_area_type* wa, MDB_mdr_prefix_suffix_sws_type* state) {
    return get_nxt_prev_prefix_suffix(wa, state, true, true);
}

int MDB_mdr_splfnd_prev_prefix(MDB_mdr_work_area_type* wa, MDB_mdr_prefix_suffix_sws_type* state) {
    return get_nxt_prev_prefix_suffix(wa, state, false, true);
}

int MDB_mdr_splfnd_nxt_suffix(MDB_mdr_work_area_type* wa, MDB_mdr_prefix_suffix_sws_type* state) {
    return get_nxt_prev_prefix_suffix(wa, state, true, false);
}

int MDB_mdr_splfnd_prev_suffix(MDB_mdr_work_area_type* wa, MDB_mdr_prefix_suffix_sws_type* state) {
    return get_nxt_prev_prefix_suffix(wa, state, false, false);
}

int MDB_mdr_splfnd_nxt_prefix_suffix(MDB_mdr_work_area_type* wa, MDB_mdr_prefix_suffix_sws_type* state, bool prefix) {
    return get_nxt_prev_prefix_suffix(wa, state, true, prefix);
}

int MDB_mdr_splfnd_prev_prefix_suffix(MDB_mdr_work_area_type* wa, MDB_mdr_prefix_suffix_sws_type* state, bool prefix) {
    return get_nxt_prev_prefix_suffix(wa, state, false, prefix);
}
