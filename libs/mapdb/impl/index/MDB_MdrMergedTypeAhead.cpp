// The merged city and postcode-finder type-ahead.
#include "index/MDB_MdrMergedTypeAhead.h"

#include <algorithm>

#include "bits/MDB_Search.h"
#include "bits/MDB_Status.h"
#include "core/MDB_Collation.h"
#include "impl/index/MDB_MdrRecord.h"
#include "index/MDB_MdrLabels.h"

namespace {

bool CityIndexOnly(MDB_mdr_merged_city_sws_type const* m) {
    return ((m->city.flags >> MDB_MDR_CITY_INDEX_FLAG_SHIFT) & 3) == 2;
}

std::uint32_t Longer(MDB_mdr_work_area_type const* wa, char const* a, char const* b) {
    return std::max(mdb_mdr_ta_elements(wa, a), mdb_mdr_ta_elements(wa, b));
}

// The order of the city text against the finder text over the longer of them.
int Order(MDB_mdr_work_area_type const* wa, MDB_mdr_merged_city_sws_type const* m) {
    return mdb_chr_strncmp_lvls(&wa->srt, m->city.text, m->finder.text, Longer(wa, m->city.text, m->finder.text), 0);
}

int set_cur_match(MDB_mdr_work_area_type* wa, MDB_mdr_merged_city_sws_type* m) {
    if (m->city_done && m->finder_done) return MDB_NONE;
    if (m->city_done || m->finder_done) {
        m->from_finder = m->city_done ? 1 : 0;
        return MDB_DONE;
    }
    int const order = Order(wa, m);
    m->from_finder = m->forward ? (order > 0 ? 1 : 0) : (order <= 0 ? 1 : 0);
    return MDB_DONE;
}

int CityName(MDB_mdr_work_area_type* wa, MDB_mdr_merged_city_sws_type* m) {
    return MDB_mdr_get_lbl(wa, &m->city.city, MDB_MDR_LBL_CITY, m->city.text, m->city.text_size,
                           MDB_LBL_OPT_KEEP_CODE_PAGE);
}

int FinderStep(MDB_mdr_work_area_type* wa, MDB_mdr_merged_city_sws_type* m, bool forward) {
    return forward ? MDB_mdr_splfnd_nxt_pcode_fndr(wa, &m->finder) : MDB_mdr_splfnd_prev_pcode_fndr(wa, &m->finder);
}

int CityStep(MDB_mdr_work_area_type* wa, MDB_mdr_merged_city_sws_type* m, bool forward) {
    return forward ? MDB_mdr_splfnd_nxt_city(wa, &m->city, 0) : MDB_mdr_splfnd_prev_city(wa, &m->city, 0);
}

bool FindersAvailable(MDB_mdr_work_area_type* wa, MDB_mdr_merged_city_sws_type const* m) {
    return is_pcode_fnd_avail(wa, m->finder.region_kind, m->finder.region) && !CityIndexOnly(m);
}

int Step(MDB_mdr_work_area_type* wa, MDB_mdr_merged_city_sws_type* m, bool forward) {
    if (wa == nullptr || m == nullptr) return MDB_FAILED;
    int status = 0;
    // After a change of direction the side that is not current stands on the entry just left: move it past it.
    if (m->forward != (forward ? 1 : 0)) {
        if (!FindersAvailable(wa, m)) {
            m->finder_done = 1;
            m->from_finder = 0;
        } else if (!m->from_finder) {
            if (m->finder_done) {
                status = CityName(wa, m);
                if (status != MDB_DONE) return status;
                status = MDB_mdr_splfnd_nrst_pcode_fndr(wa, m->city.text, &m->finder);
            } else {
                status = FinderStep(wa, m, forward);
            }
            if (status != MDB_DONE && status != MDB_NONE) return status;
            m->finder_done = status != MDB_DONE;
        } else {
            if (m->city_done) {
                std::uint32_t const flags = m->city.flags;
                m->city.flags &= ~3u;
                status = CityStep(wa, m, forward);
                m->city.flags = flags;
                if (status != MDB_DONE && status != MDB_NONE) return status;
                m->city_done = 0;
            } else {
                status = CityStep(wa, m, forward);
                if (status != MDB_DONE && status != MDB_NONE) return status;
                m->city_done = status != MDB_DONE;
            }
        }
        m->forward = forward ? 1 : 0;
    }
    if (m->from_finder) {
        status = FinderStep(wa, m, forward);
        if (status == MDB_NONE) {
            m->finder_done = 1;
            status = 0;
        }
        if (status != MDB_DONE) return status;
        if (m->city_done) return set_cur_match(wa, m);
        status = CityName(wa, m);
        if (status != MDB_DONE) return status;
        bool const matching = (m->city.flags & 3) == MDB_MDR_TA_MATCHING;
        if (matching && m->finder_done &&
            mdb_mdr_ta_compare(wa, m->finder.text, m->city.text, m->finder.typed_length) != MDB_BSCF_MATCH) {
            return MDB_NONE;
        }
    } else {
        status = CityStep(wa, m, forward);
        if (status == MDB_NONE) {
            m->city_done = 1;
            status = 0;
        }
        if (status != MDB_DONE) return status;
        if (!m->finder_done && FindersAvailable(wa, m)) {
            status = MDB_mdr_get_lbl(wa, &m->finder.finder, MDB_MDR_LBL_PCODE_FNDR, m->finder.text, m->finder.text_size,
                                     MDB_LBL_OPT_KEEP_CODE_PAGE);
            if (status != MDB_DONE) return status;
        }
    }
    return set_cur_match(wa, m);
}

}  // namespace

int MDB_mdr_splfnd_nrst_merged_city(MDB_mdr_work_area_type* wa, char const* text, MDB_mdr_merged_city_sws_type* m,
                                    std::uint32_t options) {
    if (wa == nullptr || text == nullptr || m == nullptr) return MDB_FAILED;
    m->city_done = m->finder_done = 0;
    m->forward = 1;
    bool const indexOnly = CityIndexOnly(m);
    int city = 3;
    if (mdb::MdrTable(wa, MDB_MDR_CITIES).count == 0) {
        m->city_done = 1;
    } else {
        city = MDB_mdr_splfnd_nrst_city(wa, text, &m->city, options);
        if (city == 3) m->city_done = 1;
    }
    // A cancel or a failed read of one side ends the search.
    if (city != 0 && city != 3) return city;
    int finder = 3;
    if (mdb::MdrTable(wa, MDB_MDR_PCODE_FNDRS).count == 0 || indexOnly) {
        m->finder_done = 1;
    } else {
        finder = MDB_mdr_splfnd_nrst_pcode_fndr(wa, text, &m->finder);
        if (finder == 3) m->finder_done = 1;
        if (finder != 0 && finder != 3) return finder;
    }
    if (city == 0 && finder == 0) {
        std::uint32_t const n = mdb_mdr_ta_elements(wa, text);
        int const a = mdb_chr_strncmp_lvls(&wa->srt, m->city.text, text, n, 0);
        int const b = mdb_chr_strncmp_lvls(&wa->srt, m->finder.text, text, n, 0);
        if (b >= 0 && a < 0) {
            m->city_done = 1;
        } else if (a >= 0 && b < 0) {
            m->finder_done = 1;
        } else if (a < 0 && b < 0) {
            if (Order(wa, m) < 0) {
                m->city_done = 1;
            } else {
                m->finder_done = 1;
            }
        }
    }
    return set_cur_match(wa, m);
}

int MDB_mdr_splfnd_nxt_merged_city(MDB_mdr_work_area_type* wa, MDB_mdr_merged_city_sws_type* state) {
    return Step(wa, state, true);
}

int MDB_mdr_splfnd_prev_merged_city(MDB_mdr_work_area_type* wa, MDB_mdr_merged_city_sws_type* state) {
    return Step(wa, state, false);
}
