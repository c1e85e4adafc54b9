// The map reader's road-network and label readers that the other map harnesses do not reach, on damaged subfiles:
// driving restrictions by offset with their date-time modifiers and lane connections, restriction lists, link
// headers, rush-hour and route attributes, link lines and sublinks, the road signs of every link, the lines of a
// stretch of network, nearest crossing lines, points' brand ids, details and entry points, text lists, aliases, generic
// labels, local fields and the Japanese records looked up by key. Input as for fz_map: byte 0 = base (high nibble: 0
// the small map, 1 the road map in NOD format 2, 2 in format 1, 3 a map of points with details) and subfile (low
// nibble, in extension order) that the rest replaces; past the last, the rest is one VMP.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "MDB_TestMap.h"
#include "MPB_FileHooks.h"
#include "Test_MapsDatabase.h"
#include "address/MDB_CrossLines.h"
#include "core/MDB_Open.h"
#include "core/MDB_WorkArea.h"
#include "features/MDB_LocalFields.h"
#include "features/MDB_Points.h"
#include "fz_fix.h"
#include "guidance/MDB_RoadSigns.h"
#include "labels/MDB_Aliases.h"
#include "labels/MDB_Details.h"
#include "labels/MDB_GenericLabels.h"
#include "labels/MDB_Japan.h"
#include "labels/MDB_Texts.h"
#include "roads/MDB_LinkAttributes.h"
#include "roads/MDB_LinkHeader.h"
#include "roads/MDB_LinkLines.h"
#include "roads/MDB_LinkPoints.h"
#include "roads/MDB_NetLines.h"
#include "roads/MDB_Restrictions.h"
#include "roads/MDB_RouteNodes.h"

namespace {

// Goes with every line buffer handed to the link, sublink, stretch and crossing-line readers, so
// all of them work to the same limit.
constexpr std::uint16_t cCapacity = 257;
// Caps the first/next walks. They otherwise end only when a reader returns non-zero, which damaged
// bytes may put off for a very long time.
constexpr int cMostSteps = 300;

struct Line_t {
    MDB_uline_type line;
};

// Tries the restrictions of one node in two ways: by guessed offsets inside the node's block, then
// through the list that the node record leads to. A node that cannot be read is skipped, because
// both ways need the block that MDB_get_node_info fills.
void Restrictions(MDB_rte_nod_wa_type& view, std::uint32_t node) {
    MDB_rte_node_block_type block;
    MDB_rte_node_info_type info;
    info.node_id = node;
    if (MDB_get_node_info(&view, &block, &info) != 0) return;
    // Tries 0, 4, 8 up to 60, sixteen offsets that are not taken from the node. One that fails
    // only moves on to the next.
    for (std::uint32_t offset = 0; offset < 64; offset += 4) {
        mdb_rte_restriction_type record;
        if (RTE_get_driving_restriction(&view, &block, &record, offset, nullptr) != 0) continue;
        // A copy, since the modifier reader takes its address; the record still goes unchanged to
        // the lane reader below. An offset of zero skips the modifiers. An offset of 100 is passed
        // with an upper argument of 164 and room for four modifiers.
        std::uint32_t position = record.dtm_ofs;
        mdb_rte_dtm_type modifiers[4];
        std::uint8_t count = 0;
        if (position != 0) mdb_get_date_time_mods(&view, &position, position + 64, modifiers, 4, &count);
        mdb_rte_lane_wa_type lanes;
        if (mdb_init_lane_con_read(&view.nod, &record, &lanes) == 0) {
            mdb_rte_lane_con_type out[16];
            std::uint32_t got = 0;
            // Only status 2 keeps the loop going, and any other status ends it. Eight calls with
            // room for 16 entries allow at most 128 lane connections, each call reusing the same
            // array.
            for (int n = 0; n < 8 && mdb_get_lane_cons(&lanes, out, 16, &got) == 2; ++n) {
            }
        }
    }
    // The node's list, which follows its adjacency list.
    std::uint32_t const list = info.rec_len;
    RTE_restr_read_wa_t cursor;
    mdb_rte_restriction_type record;
    for (int status = RTE_get_1st_restriction(&view, list, &block, &cursor, &record, nullptr), n = 0;
         status == 0 && n < cMostSteps; status = RTE_get_nxt_restriction(&view, &cursor, &record), ++n) {
    }
    // Reads the same list once more, this time as bare offsets, with room for eight however long
    // the list is.
    std::uint32_t offsets[8];
    std::uint8_t count = 0;
    mdb_get_restriction_offsets(&view, list, &block, offsets, 8, &count);
}

// Runs the per-link readers on one link. The header comes first because the attribute and line
// readers take it as input, so a link whose header cannot be read is dropped at once.
void Link(MDB_work_area_tag_type& wa, std::uint32_t link, scposn_type const& centre) {
    MDB_ulnk_hdr_type header{};
    header.lnk_id = link;
    // One buffer serves the header, sublink, stretch and nearest-line calls in turn. Nothing in
    // this function reads its contents.
    Line_t line;
    if (MDB_get_lnk_hdr(&wa, &header, 0, &line.line, cCapacity) != 0) return;
    std::uint8_t first = 0, second = 0;
    MDB_get_lnk_rush_hour_info(&wa, &header, &first, &second);
    MDB_lnk_rte_info_ex_wa_t attributes{};
    MDB_get_lnk_rte_info_ex(&wa, &header, &attributes);
    std::uint32_t ids[16];
    MDB_get_lnk_lines(&wa, &header, ids, 16);
    std::uint8_t geometry = 0;
    MDB_lnk_has_geo_at_lvl(&wa, &header, &geometry);
    MDB_sublink_type sublink;
    // The same position is given for both ends, so the requested piece starts and ends at the
    // centre of the map.
    MDB_get_sublink(&wa, &line.line, cCapacity, link, &centre, &centre, nullptr, &sublink);
    // A stretch of that one link, along its lines.
    std::uint32_t const entries[] = {link, link | 1u << 22};
    // The list names the same link twice, the second time with bit 22 set: link 5 gives the
    // entries 5 and 4194309.
    MDB_lnk_dscrptr_type stretch;
    // The count must match the length of the array above. The list holds a pointer to that array,
    // which therefore has to live until the nearest-line search below is done.
    stretch.list.lnk_cnt = 2;
    stretch.list.lnk_entries = entries;
    stretch.list.start_pos = stretch.list.end_pos = centre;
    MDB_netline_ws_type walk;
    for (int status = MDB_get_1st_net_line(&wa, &line.line, cCapacity, &stretch, &walk), n = 0;
         status == 0 && n < cMostSteps;
         status = MDB_get_nxt_net_line(&wa, &line.line, cCapacity, &stretch, &walk), ++n) {
    }
    MDB_nrst_linfo_type nearest;
    MDB_get_nrst_net_line(&wa, &centre, &line.line, cCapacity, &nearest, &stretch);
    fz::ReadRoadSigns(wa, link, cMostSteps);  // Every sign of the link, with its texts.
}

// Reads what hangs on points and labels and needs no road network, so it runs even when the node
// view cannot be opened. The points come first, because their types feed the generic label
// lookups; the later blocks use fixed offsets and numbers.
void Labels(MDB_work_area_tag_type& wa) {
    MDB_upnt_type point;
    // A set, so that a type shared by many points is looked up once per kind. With no readable
    // point it stays empty and the generic label loop does nothing.
    std::set<std::uint16_t> types;
    for (int status = MDB_get_1st_pnt(&wa, &point), n = 0; status == 0 && n < cMostSteps;
         status = MDB_get_nxt_pnt(&wa, &point), ++n) {
        std::uint32_t brand = 0;
        MDB_get_brand_id(&wa, &point, &brand);
        MDB_upinfo_type details;
        MDB_get_pinfo(&wa, &details, &point);
        // The two extremes of the option word, no bit set and all bits set, into the same details
        // record.
        for (std::uint32_t const options : {0u, 0xFFFFFFFFu}) MDB_get_pinfo_with_opts(&wa, &details, &point, options);
        types.insert(point.values.type);
    }
    // Fixed guesses rather than the details references of the points above, so some of them may
    // well fall in the middle of a record or past the end.
    for (std::uint32_t details : {0u, 1u, 4u, 16u}) {
        MDB_entry_pnt_sws_type entry;
        entry.details = details;
        for (int status = MDB_get_1st_entry_point(&wa, &entry), n = 0; status == 0 && n < cMostSteps;
             status = MDB_get_nxt_entry_point(&wa, &entry), ++n) {
        }
    }
    char text[64];
    for (std::uint16_t const type : types) {
        for (std::uint8_t kind = 0; kind < 3; ++kind) mdb_typ_get_generic_lbl(&wa, kind, type, 0, text, sizeof text);
    }
    for (std::uint32_t offset : {0u, 1u, 4u, 16u, 64u}) {
        for (std::uint8_t key = 0; key < 4; ++key) {
            std::uint16_t length = 0, compressed = 0;
            std::uint32_t reference = 0;
            // The size call yields the reference and the compression value that both text calls
            // need, so a failure skips the pair. The length is not used to size the buffers.
            if (MDB_get_txtlist_sz(&wa, offset, key, &length, &compressed, &reference) != 0) continue;
            MDB_get_txtlist_text(&wa, reference, text, sizeof text, compressed);
            // The text that was just read into 64 bytes is asked for again with room for two,
            // which covers a text that does not fit.
            char tiny[2];
            MDB_get_txtlist_text(&wa, reference, tiny, sizeof tiny, compressed);
        }
    }
    for (std::uint32_t block : {0u, 1u, 2u}) {
        for (std::uint32_t label : {1u, 2u, 5u}) {
            std::uint32_t found = 0;
            for (std::uint32_t index = 0; index < 3; ++index) MDB_get_alias_id(&wa, block, label, &found, index);
            mdb_lcl_alias_info_type info;
            // The local aliases can only be read through the info record filled here. The plain
            // alias lookup above is independent of it and runs for indexes 0 to 2 of every pair.
            if (mdb_get_lcl_alias_info(&wa, block, label, &info) == 0) {
                mdb_lcl_alias_type aliases[8];
                std::uint32_t count = 0;
                mdb_get_lcl_aliases(&wa, &info, aliases, 8, &count);
            }
        }
    }
    for (std::uint32_t position : {0u, 1u, 8u, 32u}) {
        std::uint8_t a = 0, b = 0, c = 0;
        MDB_get_lcl_color_style(&wa, position, &a, &b);
        MDB_get_lcl_fill_style(&wa, position, &a, &b, &c);
        MDB_lcl_clear_info_type clear;
        MDB_get_lcl_clear_info(&wa, position, &clear);
        MDB_lcl_txtfnt_type font;
        MDB_get_lcl_txtfnt(&wa, position, &font);
        MDB_lcl_hgtdepth_type height;
        MDB_get_lcl_hgtdepth(&wa, position, &height);
        std::uint32_t symbol = 0;
        MDB_get_lcl_pnt_symbol(&wa, position, &symbol);
    }
    // Follows a chain from prefecture to city to housing area. Each step needs the record or
    // number that the previous one filled, hence the continue on failure. At most 4 x 4 x 4 = 64
    // housing area lookups are made.
    for (std::uint32_t number = 1; number <= 4; ++number) {
        MDB_unpacked_prefecture_type prefecture;
        if (MDB_get_prefecture_rec(&wa, number, &prefecture) != 0) continue;
        for (std::uint32_t k = 0; k < 4; ++k) {
            std::uint32_t city = 0;
            if (MDB_get_pref_city_id_by_skey(&wa, &prefecture, k, &city) != 0) continue;
            MDB_unpacked_prefecture_city_type record;
            if (MDB_get_prefecture_city_rec(&wa, city, &record) != 0) continue;
            for (std::uint32_t j = 0; j < 4; ++j) {
                std::uint32_t area = 0;
                MDB_get_housing_area_id_by_skey(&wa, &record, j, &area);
            }
        }
    }
}

}  // namespace

// A map of points with details (their name, street, city, postcode, brand, house number, trailing text, phone and
// entry points), one of them without, in one subdivision.
fz::Files DetailsMap() {
    test::MapModel_t model = test::OneSubdivision();
    model.detailsShift = 1;
    test::MapDetails_t cafe;
    cafe.name = "Cafe";
    // The hex escape ends before the Q, which is no hex digit, so the byte between the two words
    // is 0x1F.
    cafe.street = "Harbour\x1FQuay";
    cafe.city = 3;
    cafe.postcode = 2;
    cafe.brand = 77;
    cafe.houseNumber = "12a";
    cafe.trailing = "Unit 4";
    cafe.phone = "0123 456 789 012 345 678 901 234 567";
    // The shifts bind tighter than the bars, so the first link value is 0x12345 + 0x400000 +
    // 0x1000000 = 0x1412345. The second entry has negative offsets and a plain 7.
    cafe.entryPoints = {{{100, 200}, 0x12345 | 1u << 22 | 2u << 23}, {{-5, -6}, 7}};
    test::MapDetails_t plain;
    plain.name = "Well";
    model.details = {cafe, plain};
    // This first write serves only to learn where the details records land. The points then take
    // those references and the model is written again, which works only as long as adding points
    // does not move the details.
    std::vector<std::uint32_t> const references = test::WriteMap(model).detailsReferences;
    for (std::size_t i = 0; i < 3; ++i) {
        test::MapPoint_t point;
        point.type = 0x2A;
        if (i < references.size()) point.details = references[i];
        model.subdivisions[0].points.push_back(point);
    }
    return test::WriteMap(model).subfiles;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    // Built once per process and shared by all inputs. DetailsMap goes last so that the bases
    // before it keep their numbers in the high nibble of byte 0.
    static std::vector<fz::Files> const bases = [] {
        std::vector<fz::Files> all = fz::MapBases();
        all.push_back(DetailsMap());
        return all;
    }();
    if (char const* dir = std::getenv("FZ_MAPNET_SEEDS")) {  // Each intact subfile of each base, as a seed.
        static bool const written = (fz::WriteMapSeeds(dir, bases), true);
        (void)written;
    }
    std::unique_ptr<test::MemoryMapsDatabase_t> const database = fz::MapOfInput(bases, data, size);
    if (!database) return 0;
    MDB_user_hndl_type handle;
    handle.database = *database;
    MDB_work_area_tag_type wa;
    if (MDB_open(&wa, "M", nullptr, handle) != 0) {
        MDB_close(&wa);
        return 0;
    }
    // Halves before adding, so that the sum of two large coordinates cannot overflow: 2000000000
    // twice gives 2000000000, where adding first would pass the 32-bit signed limit. The price is
    // a unit of rounding: 5 and 3 give 2 + 1 = 3.
    scposn_type const centre{(wa.values.bbox.north / 2) + (wa.values.bbox.south / 2),
                             (wa.values.bbox.east / 2) + (wa.values.bbox.west / 2)};
    Labels(wa);
    Line_t nearest, scratch;
    MDB_nrst_xinfo_type crossings[8];
    for (std::uint8_t mode = 0; mode < 3; ++mode) {
        MDB_get_nrst_xlines(&wa, &centre, &nearest.line, &scratch.line, cCapacity, crossings, 8, mode);
    }
    MDB_rte_nod_wa_type view;
    if (MDB_open_rte_nod_work_area(&wa, &view, 0, 0) == 0) {
        std::set<std::uint32_t> links;
        // Looks at nodes 0 to 63 and collects their links. The set keeps a link once even when the
        // nodes at both ends list it. Its size is tested only between nodes, so with 63 links
        // already held, one more node can bring it to 93.
        for (std::uint32_t node = 0; node < 64 && links.size() < 64; node += 1) {
            MDB_rte_node_block_type block;
            MDB_rte_node_info_type info;
            info.node_id = node;
            if (MDB_get_node_info(&view, &block, &info) != 0) continue;
            MDB_adj_node_info_type records[30];
            std::uint8_t count = 0;
            MDB_get_node_adj_list(&view, info.node_id, records, 30, &count, nullptr, nullptr, 1);
            // Bounded by the size of the array as well as by the count, so a count above 30 cannot
            // lead past the records.
            for (std::uint8_t r = 0; r < count && r < 30; ++r) links.insert(records[r].adj_lnk_ofs);
            Restrictions(view, node);
        }
        for (std::uint32_t const link : links) Link(wa, link, centre);
        // The view was opened from the work area, so it is closed before the work area is.
        MDB_close_rte_nod_work_area(&view);
    }
    MDB_close(&wa);
    return 0;
}
