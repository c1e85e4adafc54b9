// A link's routing attributes in both NOD formats (MDB_get_lnk_rte_info), and its rush-hour information.
#include "roads/MDB_LinkAttributes.h"

#include "bits/MDB_Status.h"
#include "impl/bits/MDB_NoValue.h"
#include "impl/core/MDB_NodImpl.h"
#include "roads/MDB_LinkLabels.h"
#include "roads/MDB_LinkLines.h"
#include "roads/MDB_LinkNodes.h"
#include "roads/MDB_LinkRouting.h"
#include "roads/MDB_NodeBlocks.h"
#include "roads/MDB_RouteNodes.h"

namespace {

using mdb::NodHeader_t;

constexpr std::uint32_t cEntryWord = 12;  // Bits of a link entry before its link reference.
constexpr std::uint32_t cHeader2 = 19;    // Bytes of a format-2 block header before its optional count.

// The bits a value index needs for V link values: the bit length of V, at least 1.
std::uint32_t IndexBits(std::uint32_t values) {
    // Counts the shifts until the value is zero: 5 (binary 101) gives 3 bits. 0 gives 0 here and
    // is raised to 1 on return, so an index field is never empty.
    std::uint32_t bits = 0;
    for (; values != 0; values >>= 1) ++bits;
    return bits < 1 ? 1 : bits;
}

}  // namespace

// Finds one link's six category bits, from a fixed-size record in the first format or a bit-packed
// entry in format 2, and splits them: the low three go to first, the next three to second. The
// value 43 (binary 101011) gives first 3 and second 5. Both outputs are zeroed on entry, so a
// failure leaves 0 in them and not what the caller stored before.
int mdb_get_rushhour_cats(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* block, std::uint32_t linkIndex,
                          std::uint8_t* first, std::uint8_t* second) {
    *first = *second = 0;
    if (linkIndex >= block->lnk_cnt) return MDB_FAILED;
    NodHeader_t const h(nod);
    std::uint64_t relative = 0;
    if (!mdb::Shifted(block->blk_id, h.BlockShift(), &relative)) return MDB_FAILED;
    std::uint32_t categories = 0;
    if (!h.Format2()) {
        std::uint64_t position = 0;
        if (!mdb::InSection(h.Node1Offset(), h.Node1Size(), relative, &position)) return MDB_FAILED;
        // Bit 2 of the network flags moves the category byte one place further into the link
        // record.
        std::uint32_t const at = (h.NetFlags() & 4) ? 5 : 4;
        // A record too short to hold that byte fails here; reading on would take a byte of the
        // next record.
        if (h.LinkRecordSize() <= at) return MDB_FAILED;
        // Link records start 9 bytes into the block. Link 2 with 6-byte records and the byte at 4
        // is read at 9 + 12 + 4 = 25 from the block's start.
        position += 9 + std::uint64_t{linkIndex} * h.LinkRecordSize() + at;
        std::uint8_t byte = 0;
        if (mdb_fread(nod->files[0], static_cast<std::int64_t>(position), &byte, 1, nullptr) != 0) return MDB_FAILED;
        categories = byte;
    } else {
        std::uint64_t position = 0;
        if (!mdb::InSection(h.Node2Offset(), h.Node2Size(), relative, &position)) return MDB_FAILED;
        // This flag has two effects that must stay together: one more header byte before the
        // table, and a value index inside each entry whose width follows from val_cnt.
        bool const valueCount = (block->blk_flags & 0x800) != 0;
        // Entries are lnk_bits wide and not byte aligned, so the position is kept in bits. The
        // last term is a width of 0 to 31 taken from block flag bits 2 to 6. Link 3 with 40-bit
        // entries and a width of 10 gives 120 + 20 + 10 = 150, which is byte 18, bit 6; a val_cnt
        // of 5 adds 3 and moves it to byte 19, bit 1.
        std::uint64_t bit =
            std::uint64_t{linkIndex} * block->lnk_bits + cEntryWord + 8 + ((block->blk_flags >> 2) & 31);
        if (valueCount) bit += IndexBits(block->val_cnt);
        std::uint64_t const table = position + cHeader2 + (valueCount ? 1 : 0);
        std::uint64_t const byte = table + bit / 8;
        // The bit reader takes a 32-bit byte offset, so a larger one is refused before the cast
        // would cut it.
        if (byte > 0xFFFFFFFFull) return MDB_FAILED;
        mdb_fbitbuf_tag_type reader;
        if (mdb_fbitbuf_init(nod->files[0], static_cast<std::uint32_t>(byte), static_cast<std::uint32_t>(bit % 8),
                             &reader) != 0 ||
            mdb_fbitbuf_fetch(&reader, &categories, 6) != 0)
            return MDB_FAILED;
    }
    *first = static_cast<std::uint8_t>(categories & 7);
    *second = static_cast<std::uint8_t>((categories >> 3) & 7);
    return MDB_DONE;
}

namespace {

using mdb::cNone;
constexpr std::uint32_t cNetFormFromReference = 1;  // NET flag word bit 0.
constexpr std::uint32_t cRushHour = 1u << 14;       // NOD network flags.
// Bit 0 of a classic routing record's first byte; the point count and node bitmap are read only
// when it is set.
constexpr std::uint8_t cNodeList = 0x01;

// The form a line type gives a link whose form is `form` otherwise.
std::uint8_t FormOfType(std::uint8_t form, std::uint16_t type) {
    // Types not listed keep the caller's form: the classic path passes 0, the format-2 path the
    // header's form_flag.
    switch (type) {
        case 8:
        case 9: return 3;
        case 12: return 2;
        case 27: return 4;
        default: return form;
    }
}

struct Classes_t {
    std::uint8_t road, speed;
};

// The classes of a classic link without routing data, from the type of its first line.
Classes_t ClassesOfType(std::uint16_t type) {
    switch (type) {
        case 1:
        case 11: return {4, 6};
        case 2: return {3, 5};
        case 3:
        case 4: return {2, 4};
        case 5: return {1, 3};
        case 6: return {0, 2};
        case 7:
        case 10: return {0, 1};
        case 8:
        case 12: return {4, 1};
        case 9: return {4, 5};
        // Type 0 and types above 12 land here too.
        default: return {4, 0};
    }
}

// The position is 64 bits wide so that a record offset plus a distance cannot wrap before the
// range test. Every read error becomes MDB_FAILED.
int ReadByte(fil::FilePtr_t const& file, std::uint64_t position, std::uint8_t* byte) {
    if (position > 0xFFFFFFFFu) return MDB_FAILED;
    return mdb_fread(file, static_cast<std::int64_t>(position), byte, 1, nullptr) != 0 ? MDB_FAILED : MDB_DONE;
}

// Whether the routing record's node bitmap marks both its first and its last segment point.
int ClassicEnds(MDB_work_area_tag_type* wa, std::uint32_t record, std::uint8_t* ends) {
    // The record holds a little-endian 16-bit point count at byte 4 and the bitmap from byte 6,
    // lowest bit first. The result is written only when the first point's bit is set, so the
    // caller must have zeroed it; MDB_get_lnk_rte_info does.
    fil::FilePtr_t const& nod = wa->nod.files[0];
    std::uint8_t count[2] = {}, bits = 0;
    if (mdb_fread(nod, std::int64_t{record} + 4, count, 2, nullptr) != 0) return MDB_FAILED;
    std::uint32_t const points = count[0] | std::uint32_t{count[1]} << 8;
    if (points == 0) return MDB_DONE;  // No bit to read.
    if (ReadByte(nod, std::uint64_t{record} + 6, &bits) != MDB_DONE) return MDB_FAILED;
    if (!(bits & 1)) return MDB_DONE;
    // With 10 points the last is number 9, found in bitmap byte 1, bit 1. With one point, first
    // and last are the same bit.
    std::uint32_t const last = points - 1;
    if (ReadByte(nod, std::uint64_t{record} + 6 + last / 8, &bits) != MDB_DONE) return MDB_FAILED;
    *ends = (bits >> (last % 8)) & 1;
    return MDB_DONE;
}

int ClassicRteInfo(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, std::uint8_t* roadClass,
                   std::uint8_t* speedClass, std::uint8_t* form, std::uint8_t* endsNodes) {
    bool const classes = roadClass != nullptr || speedClass != nullptr;
    std::uint32_t record = 0;
    std::uint8_t reference = 0;
    int const located = mdb_get_lnk_nodes_offset(wa, hdr, &record, &reference);
    // Status 3 means there is no routing record to read, so the classes are derived from the line
    // type. The form and endsNodes outputs are not written on this path.
    if (located == 3) {
        if (!classes) return MDB_NONE;
        std::uint16_t type = 0;
        int const status = mdb_get_lnk_type(wa, hdr, &type);
        Classes_t const c = ClassesOfType(type);
        if (roadClass != nullptr) *roadClass = c.road;
        if (speedClass != nullptr) *speedClass = c.speed;
        // The classes are stored before the type lookup's status is returned, so callers must look
        // at the status before using them.
        return status;
    }
    if (located != 0) return located;
    if (form != nullptr) {
        // With the flag set, the form is in bits 2 to 4 of the reference byte, so 0x0C gives 3,
        // and no line type has to be looked up.
        if (wa->net.values.flags & cNetFormFromReference) {
            *form = (reference >> 2) & 7;
        } else {
            std::uint16_t type = 0;
            if (int const status = mdb_get_lnk_type(wa, hdr, &type)) return status;
            *form = FormOfType(0, type);
        }
    }
    // When only the form was asked for, the routing record need not be read.
    if (!classes && endsNodes == nullptr) return MDB_DONE;
    std::uint8_t flags = 0;
    if (ReadByte(wa->nod.files[0], record, &flags) != MDB_DONE) return MDB_FAILED;
    // One byte carries both classes and the node list flag: 0x35 gives road class 3, speed class 2
    // and a node list.
    if (roadClass != nullptr) *roadClass = (flags >> 4) & 7;
    if (speedClass != nullptr) *speedClass = (flags >> 1) & 7;
    if (endsNodes != nullptr && (flags & cNodeList)) return ClassicEnds(wa, record, endsNodes);
    return MDB_DONE;
}

// The first routing node of a link along it and its first adjacency record over the link, in a view of the map.
// `*count` 0: the link has no node or the node no record.
int FirstAdjacency(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, mdb_lnk_nodes_wa_type* walk,
                   MDB_adj_node_info_type* out, std::uint8_t* count, std::uint32_t* first) {
    *count = 0;
    walk->hdr = hdr;
    std::uint32_t node = cNone;
    int status = mdb_get_1st_lnk_node(wa, walk, &node);
    // A successful step may still answer cNone, a point without a routing node, so the walk goes
    // on to the first real node. The step limit ends a walk that would not finish.
    for (std::uint32_t steps = 0; status == MDB_DONE && node == cNone && steps < 0xFFFF; ++steps) {
        status = mdb_get_nxt_lnk_node(wa, walk, &node);
    }
    // Running out of points is a normal result here, reported as MDB_DONE with a count of 0; only
    // other statuses are passed on as errors.
    if (status != MDB_DONE || node == cNone) return status == MDB_NONE || status == MDB_DONE ? MDB_DONE : status;
    *first = node;
    MDB_adj_node_info_type records[2];
    std::uint8_t found = 0;
    std::uint32_t const link = hdr->lnk_id;
    // The link id restricts the list to records over this link. The view comes from the walk, so
    // the walk has to run first. Only the first record is used, which is why MDB_NO_ROOM counts as
    // success below.
    status = MDB_get_node_adj_list(&walk->classic.view, node, records, 2, &found, nullptr, &link, 0);
    if (status != MDB_DONE && status != MDB_NO_ROOM) return status;
    if (found > 0) *out = records[0];
    *count = found;
    return MDB_DONE;
}

int Format2RteInfo(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, MDB_lnk_rte_info_ex_wa_t* info) {
    // Must come first: node_blk_ndx and node_info_ndx are used right after it to find the block
    // and the link.
    if (int const status = mdb_complete_lnk_frmt2(wa, hdr)) return status;
    MDB_rte_node_block_type block;
    if (int const status = mdb_get_blk_from_ndx_frmt2(&wa->nod, hdr->node_blk_ndx, &block)) return status;
    mdb_rte_link_info_frmt2_type link;
    link.lnk_ndx = static_cast<std::uint8_t>(hdr->node_info_ndx);
    // The link index field has 8 bits. Without this test an index of 300 would be looked up as 44,
    // another link.
    if (hdr->node_info_ndx > 0xFF) return MDB_FAILED;
    if (int const status = mdb_get_link_info_frmt2(&wa->nod, &block, &link, 1, 0)) return status;
    std::uint32_t const a = link.lnk_attr;
    // Cuts a field of the given width out of the attribute word. For 0x0935, bits(4, 3) is 3,
    // bits(0, 3) is 5 and bits(8, 3) is 1.
    auto const bits = [a](int at, int width) { return static_cast<std::uint8_t>((a >> at) & ((1u << width) - 1)); };
    // The slots are a contract with MDB_get_lnk_rte_info, which hands out 0 as road class, 1 as
    // speed class and 7 as third route. The slot order does not follow the bit order: 4 comes from
    // bit 13 and 5 from bit 12.
    info->attr[0] = bits(4, 3);
    info->attr[1] = bits(0, 3);
    info->attr[2] = bits(8, 3);
    info->attr[3] = bits(11, 1);
    info->attr[4] = bits(13, 1);
    info->attr[5] = bits(12, 1);
    info->attr[6] = bits(14, 1);
    info->attr[7] = bits(3, 1);
    info->attr[8] = bits(7, 1);
    if (info->form != nullptr) {
        MDB_rte_link_type_frmt2_type type;
        if (int const status = mdb_find_link_type_frmt2(&wa->nod, &block, hdr->node_info_ndx, &type)) return status;
        *info->form = FormOfType(hdr->form_flag, static_cast<std::uint16_t>(type.lnk_type));
    }
    if (info->ends_nodes != nullptr) {
        *info->ends_nodes = 0;
        mdb_lnk_nodes_wa_type walk;
        walk.hdr = hdr;
        // The whole link is walked to compare its first and last answers; cNone at either end
        // makes the result 0. A link with a single answer uses it for both ends.
        std::uint32_t node = cNone, firstAnswer = cNone, lastAnswer = cNone;
        int status = mdb_get_1st_lnk_node(wa, &walk, &node);
        if (status == MDB_DONE) firstAnswer = node;
        for (std::uint32_t steps = 0; status == MDB_DONE; ++steps) {
            // Stored before the next step, so the call that ends the walk cannot replace the last
            // valid answer.
            lastAnswer = node;
            if (steps >= 0xFFFF) return MDB_FAILED;
            status = mdb_get_nxt_lnk_node(wa, &walk, &node);
        }
        // MDB_NONE is the regular end of the walk; anything else is an error.
        if (status != MDB_NONE) return status;
        *info->ends_nodes = firstAnswer != cNone && lastAnswer != cNone ? 1 : 0;
    }
    return MDB_DONE;
}

}  // namespace

// Each output pointer may be null and is then skipped. Format 2 is answered through
// MDB_get_lnk_rte_info_ex, which in turn calls back here for the classic format. Both test the
// format in the same way, so the two cannot call each other endlessly; keep the tests alike.
int MDB_get_lnk_rte_info(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, std::uint8_t* roadClass,
                         std::uint8_t* speedClass, std::uint8_t* form, std::uint8_t* endsNodes,
                         std::uint8_t* thirdRoute) {
    if (wa == nullptr || hdr == nullptr) return MDB_FAILED;
    if (endsNodes != nullptr) *endsNodes = 0;
    if (mdb_nod_is_frmt2(&wa->nod)) {
        MDB_lnk_rte_info_ex_wa_t info;
        info.form = form;
        info.ends_nodes = endsNodes;
        // The form and endsNodes pointers were handed over directly and may already be written
        // when this fails; the other outputs are copied only on success.
        if (int const status = MDB_get_lnk_rte_info_ex(wa, hdr, &info)) return status;
        if (roadClass != nullptr) *roadClass = info.attr[0];
        if (speedClass != nullptr) *speedClass = info.attr[1];
        if (thirdRoute != nullptr) *thirdRoute = info.attr[7];
        return MDB_DONE;
    }
    if (int const status = ClassicRteInfo(wa, hdr, roadClass, speedClass, form, endsNodes)) return status;
    if (thirdRoute != nullptr) *thirdRoute = hdr->rte_flag7;
    return MDB_DONE;
}

int MDB_get_lnk_rte_info_ex(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, MDB_lnk_rte_info_ex_wa_t* info) {
    if (wa == nullptr || hdr == nullptr || info == nullptr) return MDB_FAILED;
    if (mdb_nod_is_frmt2(&wa->nod)) return Format2RteInfo(wa, hdr, info);
    // The classic format takes slots 5 and 6 from the link header and gives slots 2 and 4 fixed
    // values. Slot 8 stays 0 unless an adjacency record sets it below.
    info->attr[5] = hdr->rte_flag5;
    info->attr[6] = hdr->rte_flag6;
    info->attr[4] = 0;
    info->attr[2] = 7;
    info->attr[8] = 0;
    if (int const status = MDB_get_lnk_rte_info(wa, hdr, &info->attr[0], &info->attr[1], info->form, info->ends_nodes,
                                                &info->attr[7])) {
        return status;
    }
    mdb_lnk_nodes_wa_type walk;
    MDB_adj_node_info_type first;
    std::uint8_t count = 0;
    std::uint32_t node = cNone;
    if (int const status = FirstAdjacency(wa, hdr, &walk, &first, &count, &node)) return status;
    // With a count of 0 the record was never filled and must not be read.
    if (count > 0) info->attr[8] = (first.adj_flags & MDB_ADJ_ATTR7) ? 1 : 0;
    return MDB_DONE;
}

namespace {

int RushHour(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, std::uint8_t speed, std::uint8_t* first,
             std::uint8_t* second) {
    if (mdb_nod_is_frmt2(&wa->nod)) {
        if (int const status = mdb_complete_lnk_frmt2(wa, hdr)) return status;
        MDB_rte_node_block_type block;
        if (int const status = mdb_get_blk_from_ndx_frmt2(&wa->nod, hdr->node_blk_ndx, &block)) return status;
        // In format 2 the header already names the block and the link's index in it, so no node
        // walk is needed.
        return mdb_get_rushhour_cats(&wa->nod, &block, hdr->node_info_ndx, first, second);
    }
    mdb_lnk_nodes_wa_type walk;
    MDB_adj_node_info_type adjacency;
    std::uint8_t count = 0;
    std::uint32_t node = cNone;
    if (int const status = FirstAdjacency(wa, hdr, &walk, &adjacency, &count, &node)) return status;
    // Without an adjacency record there is no link index to look up, so the speed class stands for
    // both categories.
    if (count == 0) {
        *first = *second = speed;
        return MDB_DONE;
    }
    MDB_rte_node_block_type block;
    MDB_rte_node_info_type info;
    // The node id is the input of the lookup, which supplies the block that the adjacency's link
    // index refers to.
    info.node_id = node;
    if (int const status = MDB_get_node_info(&walk.classic.view, &block, &info)) return status;
    // Node, block and index were all obtained through the walk's view, so its NOD file is read
    // here and not that of wa.
    return mdb_get_rushhour_cats(&walk.classic.view.nod, &block, adjacency.adj_lnk_ndx, first, second);
}

}  // namespace

int MDB_get_lnk_rush_hour_info(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, std::uint8_t* first,
                               std::uint8_t* second) {
    if (wa == nullptr || hdr == nullptr || first == nullptr || second == nullptr) return MDB_FAILED;
    std::uint8_t speed = 0;
    // Any status but MDB_DONE, MDB_NONE included, becomes MDB_FAILED, and the outputs are left
    // untouched.
    if (MDB_get_lnk_rte_info(wa, hdr, nullptr, &speed, nullptr, nullptr, nullptr) != MDB_DONE) return MDB_FAILED;
    *first = *second = speed;
    // Without rush-hour data in the network, both categories equal the speed class.
    if (!(NodHeader_t(&wa->nod).NetFlags() & cRushHour)) return MDB_DONE;
    int const status = RushHour(wa, hdr, speed, first, second);
    // The lookup may have changed the outputs, so the speed class is stored again. For other
    // errors they are not restored and may be 0.
    if (status == MDB_NONE) {
        *first = *second = speed;
        return MDB_DONE;
    }
    return status;
}
