// The road straight ahead through a junction (MDB_find_straight_adj), a link's guidance form, and the projection of
// a distance along a road.
#include "route/MDB_StraightAhead.h"

#include <array>
#include <cstdlib>

#include "bits/MDB_Status.h"
#include "impl/bits/MDB_NoValue.h"
#include "impl/core/MDB_NodImpl.h"
#include "roads/MDB_LinkAttributes.h"
#include "roads/MDB_LinkHeader.h"
#include "roads/MDB_RouteNodes.h"
#include "route/MDB_Goals.h"

namespace {

using mdb::cNone;
constexpr std::uint8_t cContinuingForm = 3;  // A form that only continues a road of its own form.
constexpr int cStraight = 33;                // Deviations below it count as straight on.
constexpr int cRival = 48;                   // A rival below it, and within cRivalBand of the choice, drops it.
constexpr int cRivalBand = 32;
constexpr std::uint32_t cUnitsPerMetre = 107;  // Goal distances as the route search rounds them.
constexpr std::uint8_t cMaxAdjacencies = 30;
constexpr std::uint32_t cShortestStep = 31;  // Metres: a shorter record on which the distance ends is not taken.

int Deviation(MDB_adj_node_info_type const& record, MDB_adj_node_info_type const& arriving) {
    return std::abs(static_cast<std::uint8_t>(record.adj_bearing - arriving.adj_bearing) - 128);
}

std::uint8_t RoadClass(MDB_adj_node_info_type const& record) {
    return static_cast<std::uint8_t>((record.adj_flags >> MDB_ADJ_ROAD_SHIFT) & 7);
}

}  // namespace

int RTE_get_link_guid_attr(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, std::uint32_t link, std::uint8_t* form) {
    if (wa == nullptr || hdr == nullptr || form == nullptr) return MDB_FAILED;
    hdr->lnk_id = link;
    if (int const status = MDB_get_lnk_hdr(wa, hdr, 0, nullptr, 0)) return status;
    return MDB_get_lnk_rte_info(wa, hdr, nullptr, nullptr, form, nullptr, nullptr);
}

std::uint8_t MDB_find_straight_adj(MDB_work_area_tag_type* wa, MDB_adj_node_info_type const* records,
                                   std::uint8_t count, MDB_ulnk_hdr_type* hdr, std::uint8_t arriving,
                                   std::uint8_t* chosen, std::uint8_t acceptNoNeighbour) {
    if (chosen == nullptr) return 0;
    *chosen = count;
    if (wa == nullptr || records == nullptr || hdr == nullptr || arriving >= count) return 0;
    MDB_adj_node_info_type const& a = records[arriving];
    std::uint8_t arrivingForm = 0;
    if (RTE_get_link_guid_attr(wa, hdr, a.adj_lnk_ofs, &arrivingForm) != MDB_DONE) return 0;
    // The form of a record, with whether it may continue the arriving road; false after a failed read.
    auto const allowed = [&](MDB_adj_node_info_type const& record, bool& read) {
        std::uint8_t form = arrivingForm;
        read = true;
        if (record.adj_lnk_ofs != a.adj_lnk_ofs && record.adj_lnk_ofs != cNone) {
            read = RTE_get_link_guid_attr(wa, hdr, record.adj_lnk_ofs, &form) == MDB_DONE;
        }
        return read && (form != cContinuingForm || arrivingForm == cContinuingForm);
    };
    int best = 128;
    std::uint8_t bestClass = 0;
    bool onArriving = false;
    for (std::uint8_t i = 0; i < count; ++i) {
        MDB_adj_node_info_type const& r = records[i];
        if (i == arriving) continue;
        if ((r.adj_node == cNone && !acceptNoNeighbour) || (r.adj_flags & MDB_ADJ_ONEWAY_AGAINST)) continue;
        int const deviation = Deviation(r, a);
        bool const sameLink = r.adj_lnk_ofs == a.adj_lnk_ofs;
        if (!(deviation < best || sameLink) || !(deviation < cStraight || count == 2)) continue;
        bool read = true;
        bool const ok = allowed(r, read);
        if (!read) break;
        if (!ok) continue;
        *chosen = i;
        best = deviation;
        bestClass = sameLink ? RoadClass(a) : RoadClass(r);
        onArriving = sameLink;
        if (sameLink) break;
    }
    if (*chosen == count) return 0;
    for (std::uint8_t i = 0; i < count; ++i) {
        MDB_adj_node_info_type const& r = records[i];
        if (i == arriving || i == *chosen || (r.adj_flags & MDB_ADJ_ONEWAY_AGAINST)) continue;
        int const deviation = Deviation(r, a);
        if (deviation >= cRival || std::abs(deviation - best) > cRivalBand) continue;
        bool read = true;
        if (!allowed(r, read)) continue;
        if (RoadClass(r) >= bestClass || !onArriving) {
            *chosen = count;
            return 0;
        }
    }
    return 1;
}

int MDB_project_dist_along_road(MDB_work_area_tag_type* wa, std::uint32_t metres, MDB_rte_start_info_type const* start,
                                MDB_uline_type* line, std::uint16_t capacity, std::uint32_t* link,
                                std::uint32_t* behind, std::uint32_t* ahead) {
    *link = *behind = *ahead = cNone;
    MDB_nrst_linfo_type nearest{};
    MDB_rte_goal_type goal;
    int status = MDB_get_nrst_nodes(wa, start, line, capacity, &nearest, &goal);
    bool const towardsA = (goal.flags & MDB_GOAL_A_USABLE) != 0, towardsB = (goal.flags & MDB_GOAL_B_USABLE) != 0;
    if (status != MDB_DONE || towardsA == towardsB) return status;
    std::uint32_t const toEnd = (towardsB ? goal.dist_b : goal.dist_a) / cUnitsPerMetre;
    std::uint32_t left = metres > toEnd ? metres - toEnd : 0;
    *link = goal.lnk_ofs;
    *behind = towardsB ? goal.node_a : goal.node_b;
    *ahead = towardsB ? goal.node_b : goal.node_a;
    if (left == 0) return MDB_DONE;

    MDB_rte_nod_wa_type view;
    if ((status = MDB_open_rte_nod_work_area(wa, &view, 0, 0)) != 0) return status;
    // Each step passes a node: a walk longer than the node section has bytes goes round a cycle.
    mdb::NodHeader_t const h(&view.nod);
    std::uint64_t steps = h.Format2() ? h.Node2Size() : h.Node1Size();
    std::array<MDB_adj_node_info_type, cMaxAdjacencies> records;
    MDB_ulnk_hdr_type hdr{};
    while (left > 0 && status == MDB_DONE) {
        if (steps-- == 0) {
            status = 1;
            break;
        }
        std::uint8_t count = 0;
        if ((status = MDB_get_node_adj_list(&view, *ahead, records.data(), cMaxAdjacencies, &count, nullptr, nullptr,
                                            0)) != 0) {
            break;
        }
        std::uint8_t arriving = count;
        for (std::uint8_t i = 0; i < count && arriving == count; ++i) {
            if (records[i].adj_lnk_ofs == *link && records[i].adj_node == *behind) arriving = i;
        }
        std::uint8_t chosen = count;
        if (arriving == count || !MDB_find_straight_adj(wa, records.data(), count, &hdr, arriving, &chosen, 0)) break;
        MDB_adj_node_info_type const& next = records[chosen];
        std::uint32_t const length = next.adj_dist_m;
        left = left >= length ? left - length : 0;
        if (left == 0 && length < cShortestStep) break;
        *link = next.adj_lnk_ofs;
        *behind = *ahead;
        *ahead = next.adj_node;
    }
    MDB_close_rte_nod_work_area(&view);
    return status;
}
