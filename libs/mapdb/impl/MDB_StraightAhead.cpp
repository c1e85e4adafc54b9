/*
 * Picks the link that continues straight on from an arriving link at a node, or reports that there
 * is none. A first pass over the adjacent records finds the best candidate by bearing and road
 * form; a second pass drops it again if another link is a close enough rival. Both read forms
 * through the caller's link header, which is overwritten on the way.
 */
#include "MDB_StraightAhead.h"

#include <cstdlib>

#include "MDB_LinkAttributes.h"
#include "MDB_LinkHeader.h"

namespace {

constexpr std::uint32_t cNone = 0xFFFFFFFF;
constexpr std::uint8_t cContinuingForm = 3;  // A form that only continues a road of its own form.
constexpr int cStraight = 33;                // Deviations below it count as straight on.
constexpr int cRival = 48;                   // A rival below it, and within cRivalBand of the choice, drops it.
constexpr int cRivalBand = 32;

int Deviation(MDB_adj_node_info_type const& record, MDB_adj_node_info_type const& arriving) {
    // Bearings count 256 to the circle, and straight on lies 128 from the arriving record. From
    // 200 to 70 the 8-bit difference wraps to 126, a deviation of 2.
    return std::abs(static_cast<std::uint8_t>(record.adj_bearing - arriving.adj_bearing) - 128);
}

std::uint8_t RoadClass(MDB_adj_node_info_type const& record) {
    return static_cast<std::uint8_t>((record.adj_flags >> MDB_ADJ_ROAD_SHIFT) & 7);
}

}  // namespace

int RTE_get_link_guid_attr(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, std::uint32_t link, std::uint8_t* form) {
    if (wa == nullptr || hdr == nullptr || form == nullptr) return 1;
    hdr->lnk_id = link;
    // The header has to be read before the route info, which is taken from it.
    if (int const status = MDB_get_lnk_hdr(wa, hdr, 0, nullptr, 0)) return status;
    return MDB_get_lnk_rte_info(wa, hdr, nullptr, nullptr, form, nullptr, nullptr);
}

// Returns 1 with the index in `chosen`, or 0 with `chosen` equal to `count`.
std::uint8_t MDB_find_straight_adj(MDB_work_area_tag_type* wa, MDB_adj_node_info_type const* records,
                                   std::uint8_t count, MDB_ulnk_hdr_type* hdr, std::uint8_t arriving,
                                   std::uint8_t* chosen, std::uint8_t acceptNoNeighbour) {
    if (chosen == nullptr) return 0;
    *chosen = count;
    if (wa == nullptr || records == nullptr || hdr == nullptr || arriving >= count) return 0;
    MDB_adj_node_info_type const& a = records[arriving];
    std::uint8_t arrivingForm = 0;
    if (RTE_get_link_guid_attr(wa, hdr, a.adj_lnk_ofs, &arrivingForm) != 0) return 0;
    // The form of a record, with whether it may continue the arriving road; false after a failed read.
    auto const allowed = [&](MDB_adj_node_info_type const& record, bool& read) {
        // The arriving link itself, or a record without a link, takes the arriving form without a
        // read.
        std::uint8_t form = arrivingForm;
        read = true;
        if (record.adj_lnk_ofs != a.adj_lnk_ofs && record.adj_lnk_ofs != cNone) {
            read = RTE_get_link_guid_attr(wa, hdr, record.adj_lnk_ofs, &form) == 0;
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
        // The arriving link may beat a smaller deviation, but the limit of 33 still holds for it
        // unless the node has just two records.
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
        // With a best of 10, a rival at 40 counts, being 30 away; with a best of 0 it does not,
        // being 40 away.
        if (deviation >= cRival || std::abs(deviation - best) > cRivalBand) continue;
        bool read = true;
        if (!allowed(r, read)) continue;
        // When the road continues on its own link, only a rival of the same or a higher class
        // drops it; otherwise any rival does.
        if (RoadClass(r) >= bestClass || !onArriving) {
            *chosen = count;
            return 0;
        }
    }
    return 1;
}
