// The adjacency lists behind the node records, in both formats (docs/map-format.md, "Routing nodes").
#include "MDB_Adjacency.h"

#include <algorithm>
#include <array>
#include <optional>

#include "MDB_FixedPoint.h"
#include "MDB_LinkAttributes.h"
#include "MDB_NodImpl.h"
#include "MDB_NodeBlocks.h"
#include "MDB_RouteNodes.h"

using namespace mdb;

namespace {

// Turns the packed list behind a routing node into one entry for each road that leaves it, in
// either map format. RTE_get_node_adj_list is the way in: it sends format-1 nodes through
// ListFormat1 and format-2 nodes through rte_get_node_adj_list_frmt2. Records lean on the ones
// before them for link, bearing and running distance, so a list is decoded from its first record
// even when one neighbour is wanted. In format 2 that memory is adj_prv_workarea_type, which
// init_prv_wa must set up first. There a reverse record may borrow its distance and link from the
// neighbour's own list, so the reader calls itself once more; kept forward records and link tables
// spare much of that rereading.
constexpr std::uint32_t cNoType = 64;
constexpr std::int16_t cRoundaboutType = 12;
constexpr std::int16_t cUnpavedType = 10;
// Room for the link and bearing pairs that forward records leave for later reverse records; one
// more pair ends the list with status 2.
constexpr std::uint32_t cMaxPairs = 30;
// Bit 2 of adj_rec_flags, set while an entry's bearing still waits for the next known one. Tests
// mask with 0x0C, so bit 3 must be clear as well.
constexpr std::uint8_t cPending = 1u << 2;

// Scales a fraction of 2^32 to metres. The product needs 64 bits, and adding 2^31 before the shift
// rounds to the nearest metre instead of down.
std::uint32_t Metres(std::uint32_t distance) {
    return static_cast<std::uint32_t>((std::uint64_t{distance} * MDB_rte_metres_per_circle + (1ull << 31)) >> 32);
}

// A signal from ListFormat1 to RTE_get_node_adj_list, which then starts the list again with paged
// reading off.
constexpr int cLonger = -1;  // A list that runs past the page it starts in.

// A forward reader over the list's bytes, spent at the first failure. With `paged`, it reads straight from the page
// that holds the list's start; a list longer than that page holds is `exhausted` and must be read again without.
struct ListBits_t {
    // Falls back to the bit buffer even with `paged` when the page cannot be had or has 8 bytes or
    // fewer left. In that case `page` stays empty, and a later failure counts as a real one and
    // not as exhaustion.
    ListBits_t(MDB_nod_wa_type const* nod, std::uint64_t position, bool paged) : start(position) {
        std::uint32_t available = 0;
        std::uint8_t const* bytes = paged ? NodBytes(nod, nod->files[1], position, &available) : nullptr;
        if (bytes && available > 8) {
            // With 100 bytes left in the page, 92 are offered to the reader.
            page = MemoryBits_t(bytes, available - 8, 0);  // The field loads take 8 bytes beyond the last one read.
            return;
        }
        failed = NodBits(nod, nod->files[1], position, &reader) != 0;
    }
    // Failure sticks and later calls give 0, so a caller may read a whole record and test `failed`
    // once, before it uses what it read.
    std::uint32_t Get(std::uint32_t bits) {
        std::uint32_t value = 0;
        if (bits == 0 || failed) return 0;
        if (page) {
            // Within a page a failure means that the bytes ran out, not that the data are bad;
            // `exhausted` keeps the two apart for the caller.
            failed = exhausted = !page->Get(&value, bits);
        } else {
            failed = bits > 32 || mdb_fbitbuf_fetch(&reader, &value, bits) != 0;
        }
        return failed ? 0 : value;
    }
    // A byte begun counts as used: after 17 bits from the page, (17 + 7) / 8 = 3 bytes are added
    // to the start.
    std::uint64_t Position() const { return page ? start + (page->bit + 7) / 8 : mdb_fbitbuf_position(&reader); }
    // Filled by the constructor when `page` is empty, and otherwise not read.
    mdb_fbitbuf_tag_type reader;
    std::optional<MemoryBits_t> page;
    std::uint64_t start;
    bool exhausted = false;
    bool failed = false;
};

// The extra data that may follow each record, by network flags bits 3-4.
void SkipExtra(ListBits_t& bits, std::uint32_t netFlags) {
    // The data are dropped but must be read past, or the next record would start at the wrong bit.
    switch ((netFlags >> 3) & 3u) {
        case 1: bits.Get(8); break;
        case 2: bits.Get(16); break;
        case 3:
            // The low four bits of a count byte hold the number of bytes less one: 0x23 is
            // followed by 3 + 1 = 4 bytes. The count is read once, when the loop starts.
            for (std::uint32_t n = (bits.Get(8) & 15u) + 1; n > 0 && !bits.failed; --n) bits.Get(8);
            break;
        default: break;
    }
}

// A position estimate: one byte with angle and ratio, or a ratio byte and an angle byte.
void ReadEstimate(ListBits_t& bits, std::uint8_t* angle, std::uint8_t* ratio) {
    // The top three bits choose the form. When they are zero, the low five bits are the ratio and
    // a full byte of angle follows: 0x05, 0x40 gives ratio 40 and angle 64. Otherwise the low five
    // bits are the angle and the top three the ratio: 0x4A gives angle 10 * 8 = 80 and ratio (2 +
    // 8) * 16 = 160. The casts to 8 bits drop the form bits from the product.
    std::uint32_t const b = bits.Get(8);
    if ((b >> 5) == 0) {
        *ratio = static_cast<std::uint8_t>(b * 8);
        *angle = static_cast<std::uint8_t>(bits.Get(8));
    } else {
        *angle = static_cast<std::uint8_t>(b * 8);
        *ratio = static_cast<std::uint8_t>(((b >> 5) + 8) * 16);
    }
}

// The flags that both formats take from the link's attributes.
[[gnu::always_inline]] inline std::uint32_t LinkFlags(std::uint32_t attributes, std::uint16_t value, bool forward,
                                                      std::uint32_t level) {
    std::uint32_t flags = 0;
    // Bit 3 is a property of the link, while the flag is relative to the traveller: leaving the
    // node along the link's direction gives ALONG, against it AGAINST.
    if (attributes & 8u) flags |= forward ? MDB_ADJ_ONEWAY_ALONG : MDB_ADJ_ONEWAY_AGAINST;
    flags |= (level & 7u) << MDB_ADJ_LEVEL_SHIFT;
    // The speed class goes into an empty field here. RushHour must therefore run after this
    // function, since it clears that field before it puts the category in.
    flags |= (attributes & 7u) << MDB_ADJ_SPEED_SHIFT;
    flags |= (std::uint32_t{value} & 0x3FFu) << MDB_ADJ_VALUE_SHIFT;
    if (attributes & 0x80u) flags |= MDB_ADJ_ATTR7;
    flags |= ((attributes >> 4) & 7u) << MDB_ADJ_ROAD_SHIFT;
    return flags;
}

// The link's rush-hour category in place of its speed class, the link class then 7. A link without categories keeps
// its speed class.
int RushHourCategory(MDB_rte_nod_wa_type* view, RTE_wa_type const* route, MDB_rte_node_block_type const* block,
                     std::uint32_t linkIndex, std::uint32_t* flags, std::uint32_t* linkClass) {
    // Both categories are read, then the search's option picks one; the flags and the class change
    // only once the read has succeeded.
    std::uint8_t first = 0, second = 0;
    int const status = mdb_get_rushhour_cats(&view->nod, block, linkIndex, &first, &second);
    if (status == 3) return 0;  // Nothing there: the speed class stays.
    if (status != 0) return status;
    // RushHour has already turned away option 0, so any value but 1 means the second category.
    std::uint32_t const category = route->cfg->adj_opt == 1 ? first : second;
    *flags = (*flags & ~(7u << MDB_ADJ_SPEED_SHIFT)) | (category & 7u) << MDB_ADJ_SPEED_SHIFT;
    *linkClass = 7;
    return 0;
}

// The route search's configuration may ask for the rush-hour category; most reads are made without.
[[gnu::always_inline]] inline int RushHour(MDB_rte_nod_wa_type* view, RTE_wa_type const* route,
                                           MDB_rte_node_block_type const* block, std::uint32_t linkIndex,
                                           std::uint32_t* flags, std::uint32_t* linkClass) {
    // Without a route, a configuration, the option or the map's flag bit 14, the speed class stays
    // and the result is 0. The null tests must come before the option is read.
    if (!route || !route->cfg || route->cfg->adj_opt == 0 || !(NodHeader_t(&view->nod).NetFlags() & (1u << 14))) {
        return 0;
    }
    return RushHourCategory(view, route, block, linkIndex, flags, linkClass);
}

// True when the route has a block cache of nonzero size. Readers then leave their own tables aside
// and go through that cache.
bool CountedBlocks(RTE_wa_type const* route) {
    return route && route->blk_cache && route->cfg && route->cfg->blk_cache_cnt != 0;
}

// The id of an external neighbour of the list's node. The list's block header is at hand: only a route's block cache,
// which counts its hits, is asked for it again.
int ExternalId(MDB_rte_nod_wa_type* view, RTE_wa_type* route, MDB_rte_node_block_type const* block, std::uint32_t index,
               std::uint32_t* id) {
    if (CountedBlocks(route)) {
        // The call gets its own copy of the header, so the caller's const one stays as it is
        // whatever the call does with it.
        MDB_rte_node_block_type header = *block;
        return rte_get_external_node_id(route, view, &header, index, id);
    }
    return mdb_nod_is_frmt2(&view->nod) ? mdb_get_extern_node_id_frmt2(&view->nod, block, index, id)
                                        : mdb_get_extern_node_id_frmt1(&view->nod, block, index, id);
}

// Works on the sum of a run, not on single records. With shift 4, a sum of 3 gives 48, and a sum
// of 0 gives 1 << 2 = 4, a quarter of a unit, so that no road has length zero. Results above 32
// bits are held at the largest value.
std::uint32_t RunningDistance(std::uint64_t raw, std::uint32_t shift) {
    std::uint64_t distance = raw << shift;
    if (distance == 0) distance = shift > 2 ? 1ull << (shift - 2) : 1;
    return distance > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(distance);
}

// The link records and external ids of a format-1 block, read once for a whole list, together. A route's caches,
// which count their hits, are asked instead; so is the file when the two tables cannot be read at once.
struct Tables1_t {
    // Reads both tables at the first call and remembers the outcome in `state`. Later calls answer
    // without touching the file.
    bool Load(MDB_rte_nod_wa_type* view, MDB_rte_node_block_type const* block) {
        if (state == 0) {
            // Set before the attempt, so that a failing test or read leaves the table marked
            // unreadable and is not tried again for each record of the list.
            state = 2;
            NodHeader_t const h(&view->nod);
            size = h.LinkRecordSize();
            std::uint64_t const bytes = std::uint64_t{block->lnk_cnt} * size + 3ull * block->ext_cnt;
            std::uint64_t relative = 0;
            // The size test guards the fixed array: 10 links of 5 bytes and 4 external ids take 50
            // + 12 = 62 bytes. The link records come first and the ids directly behind them, which
            // the index arithmetic in External relies on.
            if (size >= 5 && bytes <= sizeof table && Shifted(block->blk_id, h.BlockShift(), &relative) &&
                relative < h.Node1Size() &&
                NodRead(&view->nod, view->nod.files[0], std::uint64_t{h.Node1Offset()} + relative + 9, table,
                        static_cast<std::uint32_t>(bytes)) == 0) {
                state = 1;
            }
        }
        return state == 1;
    }
    int Link(MDB_rte_nod_wa_type* view, RTE_wa_type* route, MDB_rte_node_block_type const* block,
             rte_link_info_type* info) {
        // The caller must have set the block id and link index in `info`. Load stands last in the
        // test, so nothing is read when a cache will answer; an index past the block's links goes
        // to rte_get_link_info, whose status is passed on.
        if ((route && route->lnk_cache) || info->lnk_ndx >= block->lnk_cnt || !Load(view, block)) {
            return rte_get_link_info(view, route, info, block);
        }
        info->map_id = view->values.map_id;
        mdb_unpack_link_info_frmt1(table + std::size_t{info->lnk_ndx} * size, block, info);
        return 0;
    }
    int External(MDB_rte_nod_wa_type* view, RTE_wa_type* route, MDB_rte_node_block_type const* block,
                 std::uint32_t index, std::uint32_t* id) {
        // Ids are three bytes each, behind the link records: with 10 links of 5 bytes, id 2 starts
        // at byte 50 + 6 = 56. An index out of range is left to ExternalId, which gives the
        // status.
        if (CountedBlocks(route) || index >= block->ext_cnt || !Load(view, block)) {
            return ExternalId(view, route, block, index, id);
        }
        *id = U24(table, std::size_t{block->lnk_cnt} * size + 3 * index);
        return 0;
    }
    std::uint8_t table[2048 + 768];
    std::uint32_t size = 0;
    int state = 0;  // 0 not read, 1 read, 2 unreadable at once.
};

// Decodes records in order, keeps the wanted ones and appends them at `*count`, which the caller
// must have set to zero. Gives 0, 1 for data that do not decode, 2 when `out` is full, cLonger, or
// the status of a failing lookup; entries stored before a failure stay counted.
int ListFormat1(bool paged, MDB_rte_nod_wa_type* view, RTE_wa_type* route, MDB_rte_node_info_type const* node,
                MDB_rte_node_block_type const* block, std::uint8_t minLevel, MDB_adj_node_info_type* out,
                std::uint8_t capacity, std::uint8_t* count, std::uint32_t* end, std::uint32_t const* neighbour,
                std::uint32_t const* link, std::uint8_t allLevels) {
    NodHeader_t const h(&view->nod);
    // A node without a record length has no list: success with no entries, and `end` stays as the
    // caller set it.
    if (node->rec_len == 0) return 0;
    std::uint64_t relative = 0;
    if (!Shifted(node->node_id, h.NodeShift(), &relative)) return 1;
    // The list starts directly behind the node's own record.
    ListBits_t bits(&view->nod, h.Node1Offset() + relative + node->rec_len, paged);
    std::uint32_t const netFlags = h.NetFlags();
    std::uint32_t const shift = (netFlags >> 5) & 7u;
    // The low bytes of the block's base coordinates serve here as link counts. Links are ordered
    // by type, so an index alone tells the type: with c1 = 2, c2 = 3 and c3 = 1, links 0 and 1 are
    // roundabouts, 2 to 4 unpaved and 5 a ferry.
    std::uint32_t const c1 = static_cast<std::uint32_t>(block->lon_base) & 0xFFu;
    std::uint32_t const c2 = static_cast<std::uint32_t>(block->lat_base) & 0xFFu;
    std::uint32_t const c3 = block->cnt3;
    // Chosen by the first record for the whole list: bearings are then four bits, and two
    // successive runs share one byte.
    bool halfBearings = false;
    std::uint32_t heldNibble = 0;
    bool nibbleHeld = false;
    std::uint32_t linkIndex = 0, direction = 0, bearing = 0, runFirst = 0xFFFFFFFF;
    std::uint64_t running = 0;
    bool lastKeptValid = false;
    std::uint32_t keptLink = 0, keptDirection = 0;
    // Each record takes at least three bytes of the node section.
    std::uint64_t const steps = h.Node1Size() / 3 + 1;
    Tables1_t tables;
    bool last = false;
    for (std::uint64_t record = 0; !last; ++record) {
        // A list that shows no last mark within the number of records the section could hold is
        // given up.
        if (record >= steps) return 1;
        // Bit 15 marks the last record, 14 an external neighbour, 8-13 the high part of the
        // neighbour, 7 the link byte (in the first record, half bearings), 6 the direction, 5 and
        // 3-4 the distance form, 0-2 the level.
        std::uint32_t const head = bits.Get(16);
        last = (head >> 15) & 1u;
        bool const external = (head >> 14) & 1u;
        std::uint32_t const high = (head >> 8) & 0x3Fu;
        std::uint32_t target = 0xFFFFFFFF;
        std::uint32_t externalIndex = 0;
        if (external) {
            // External indexes 0 to 62 fit in the head; 63 is the escape for an index in a byte of
            // its own.
            externalIndex = high == 63 ? bits.Get(8) : high;
        } else {
            std::uint32_t const value = (high << 8) | bits.Get(8);
            // A neighbour of the same section is a signed 14-bit step from this node's id.
            // Unsigned addition wraps, so a negative step leads to a lower id.
            target = node->node_id + static_cast<std::uint32_t>(Signed(value, 14));
        }
        std::uint32_t const recordDirection = (head >> 6) & 1u;
        std::uint32_t recordLink = linkIndex;
        if (record == 0) {
            // The first record has no link to inherit, so its link byte is there in any case and
            // bit 7 is free for the bearing form.
            halfBearings = (head >> 7) & 1u;
            recordLink = bits.Get(8);
        } else if ((head >> 7) & 1u) {
            recordLink = bits.Get(8);
        }
        std::uint32_t raw = 0;
        bool estimate = false;
        std::uint32_t const highDistance = (head >> 3) & 3u;
        // Four distance forms. Bit 5 clear gives ten bits without an estimate: high bits 2 and
        // byte 0x10 make 2 * 256 + 16 = 528. Bit 5 set gives the same ten bits with an estimate,
        // unless the high bits are 3, which opens the longer forms.
        if (!((head >> 5) & 1u)) {
            raw = highDistance * 256 + bits.Get(8);
        } else if (highDistance == 3) {
            // The top bits of this byte choose the length: 0 means 15 bits with an estimate, 10
            // means 14 bits without one, 11 means 22 bits with one. So 0x85 followed by 0x02 is 2
            // * 64 + 5 = 133, without an estimate.
            std::uint32_t const b = bits.Get(8);
            if (!(b & 0x80u)) {
                raw = bits.Get(8) * 128 + (b & 0x7Fu);
                estimate = true;
            } else if (!(b & 0x40u)) {
                raw = bits.Get(8) * 64 + (b & 0x3Fu);
            } else {
                raw = bits.Get(16) * 64 + (b & 0x3Fu);
                estimate = true;
            }
        } else {
            raw = highDistance * 256 + bits.Get(8);
            estimate = true;
        }
        // The same link in the same direction as the record before is a further node along the
        // same road: it has no bearing of its own, and its length adds to the run.
        bool const continuation = record != 0 && recordLink == linkIndex && recordDirection == direction;
        if (!continuation) {
            if (!halfBearings) {
                bearing = bits.Get(8);
            } else if (!nibbleHeld) {
                // The low half goes to this run and the high half waits for the next: 0x4A gives
                // 160 now and 64 later. Continuations in between leave the held half alone.
                std::uint32_t const both = bits.Get(8);
                bearing = (both & 15u) * 16;
                heldNibble = both >> 4;
                nibbleHeld = true;
            } else {
                bearing = heldNibble * 16;
                nibbleHeld = false;
            }
        }
        std::uint8_t angle = 0, ratio = 0;
        if (estimate) ReadEstimate(bits, &angle, &ratio);
        SkipExtra(bits, netFlags);
        // The one check for everything read in this record, placed before any of it is used or
        // carried over to the next.
        if (bits.failed) return bits.exhausted ? cLonger : 1;
        // Carried over only now, since the continuation test above compares with the previous
        // record's values.
        linkIndex = recordLink;
        direction = recordDirection;
        running = continuation ? running + raw : raw;
        // The first node of a run is looked up even if its record is then dropped, because
        // adj_first_node of later entries in the run names it.
        if (external && !continuation) {
            if (int const status = tables.External(view, route, block, externalIndex, &target)) return status;
        }
        if (!continuation) runFirst = target;
        std::uint32_t const level = head & 7u;
        bool keep = allLevels || level >= minLevel;
        // Without allLevels a run yields its nearest node of sufficient level. With levels 0, 2, 3
        // and minLevel 1, the second record is kept with the length of the first two, and the
        // third is dropped.
        if (keep && !allLevels && continuation && lastKeptValid && keptLink == linkIndex &&
            keptDirection == direction) {
            keep = false;
        }
        if (!keep) continue;
        // The id of a continuation is looked up only when the record is kept, which saves a lookup
        // for the dropped ones.
        if (external && continuation) {
            if (int const status = tables.External(view, route, block, externalIndex, &target)) return status;
        }
        rte_link_info_type info;
        info.blk_id = block->blk_id;
        info.lnk_ndx = static_cast<std::uint8_t>(linkIndex);
        if (int const status = tables.Link(view, route, block, &info)) return status;
        std::uint32_t const attributes = info.lnk_attr;
        std::uint32_t linkClass = (attributes >> 8) & 7u;
        std::uint32_t flags = LinkFlags(attributes, info.lnk_val, direction != 0, level);
        if (direction) flags |= MDB_ADJ_FORWARD;
        if (continuation) flags |= MDB_ADJ_CONTINUATION;
        if (estimate) flags |= MDB_ADJ_ESTIMATE;
        bool ferry = false;
        if (linkIndex < c1) {
            flags |= MDB_ADJ_ROUNDABOUT;
        } else if (linkIndex < c1 + c2) {
            flags |= MDB_ADJ_UNPAVED;
        } else if (linkIndex < c1 + c2 + c3) {
            ferry = true;
        }
        // Must follow LinkFlags, whose speed class it may replace.
        if (int const status = RushHour(view, route, block, linkIndex, &flags, &linkClass)) return status;
        // Noted before the neighbour and link filters. A search for a node beyond the run's
        // nearest suitable one thus finds nothing unless allLevels is set.
        lastKeptValid = true;
        keptLink = linkIndex;
        keptDirection = direction;
        if ((neighbour && *neighbour != target) || (link && *link != info.lnk_ofs)) continue;
        // Full: the entries stored so far remain valid. The format-2 reader reports the same case
        // with 3, not 2.
        if (*count >= capacity) return 2;
        // Filled in place: an entry put together beside the array and copied in whole costs more than its fields.
        MDB_adj_node_info_type& entry = out[(*count)++];
        entry.adj_node = target;
        entry.adj_lnk_ofs = info.lnk_ofs;
        // 256 position units to each unit of the running distance: with shift 4, a sum of 3 gives
        // 48 * 256 = 12288. The product is held at the largest 32-bit value instead of wrapping to
        // a short road.
        entry.adj_dist = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(std::uint64_t{RunningDistance(running, shift)} * 256, 0xFFFFFFFFu));
        entry.adj_dist_m = Metres(entry.adj_dist);
        entry.adj_flags = flags;
        entry.adj_lnk_ndx = static_cast<std::uint8_t>(linkIndex);
        entry.adj_bearing = static_cast<std::uint8_t>(bearing);
        // Without an estimate the entry says straight along its bearing, with the ratio at its
        // largest.
        entry.adj_est_angle = estimate ? angle : entry.adj_bearing;
        entry.adj_est_ratio = estimate ? ratio : 255;
        entry.adj_first_node = runFirst;
        entry.adj_rec_flags = 0;
        // Bits 0-2 hold the link class, bits 3-6 attribute bits 11-14, and bit 7 marks a ferry:
        // class 2 with the value 5 gives 2 + 40 = 42, on a ferry 170.
        entry.adj_class =
            static_cast<std::uint8_t>(linkClass | (((attributes >> 11) & 15u) << 3) | (ferry ? 0x80u : 0u));
    }
    // Set only when the last record has been read; the early returns leave the caller's value.
    if (end) *end = static_cast<std::uint32_t>(bits.Position());
    return 0;
}

}  // namespace

namespace {

// Failure sticks in the state as in ListBits_t, and the value is 0 then. Asking for 0 bits reads
// nothing and reports how the state stands.
[[gnu::always_inline]] inline bool Get(adj_prv_workarea_type* s, std::uint32_t* value, std::uint32_t bits) {
    *value = 0;
    if (bits == 0) return !s->failed;
    s->failed = s->failed || bits > 32 || mdb_fbitbuf_fetch(&s->bits, value, bits) != 0;
    return !s->failed;
}

// For callers that read several fields and test `failed` afterwards.
[[gnu::always_inline]] inline std::uint32_t Take(adj_prv_workarea_type* s, std::uint32_t bits) {
    std::uint32_t value = 0;
    Get(s, &value, bits);
    return value;
}

// The relative-coding record codes: kind, then which parts are present.
struct Code_t {
    // 1 is a forward record, 0 a reverse one that borrows from the neighbour's list, 2 a record
    // without a neighbour.
    std::uint8_t kind;
    bool neighbour, distance, link, bearing;
};
// Indexed by flag bits 4-6. Flags 0x70 give entry 7, a forward record that has all its parts; 0x40
// give entry 4, with a neighbour alone, whose length and bearing then come from the two positions.
constexpr std::array<Code_t, 8> cCodes = {{{0, true, false, false, true},
                                           {2, false, false, false, true},
                                           {0, true, false, false, false},
                                           {2, false, false, false, false},
                                           {1, true, false, false, false},
                                           {1, true, true, false, false},
                                           {1, true, false, true, false},
                                           {1, true, true, true, true}}};

// The bearing from one position to another as the forward records derive it: a fixed-point angle of the
// cosine-scaled difference, turned so that north is 0 and east 64.
std::uint8_t DirectBearing(scposn_type const& from, scposn_type const& to, std::int32_t cosine) {
    // Differences are taken unsigned, so they wrap at the 180th meridian and two nodes on either
    // side of it stay close together.
    auto const dlon =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(to.lon) - static_cast<std::uint32_t>(from.lon));
    auto const dlat =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(to.lat) - static_cast<std::uint32_t>(from.lat));
    // Negated in unsigned arithmetic, because negating the smallest signed value would overflow.
    std::int32_t const x = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(mdb_fxd_mul_s32(cosine, dlon)));
    std::int32_t const angle = mdb_fxd_atan2_s32(x, dlat);
    // The shift leaves nine bits, 512 to a turn. Taking off 127 removes a quarter turn of 128 and
    // adds one for rounding, and the halving gives 256 to a turn: 128 gives 0, north, and -256
    // gives -192, which as a byte is 64, east.
    return static_cast<std::uint8_t>(((angle >> 23) - 127) >> 1);
}

// The cosine at the middle latitude of two nodes, which scales longitude differences to the
// measure of latitude ones. Half the difference is added to the first latitude, since the sum of
// both could overflow.
std::int32_t MeanCosine(scposn_type const& a, scposn_type const& b) {
    auto const mean = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(a.lat) +
        static_cast<std::uint32_t>(
            static_cast<std::int32_t>(static_cast<std::uint32_t>(b.lat) - static_cast<std::uint32_t>(a.lat)) / 2));
    // Neighbouring lists ask for the same few latitudes over and over: the last four answers are kept.
    struct Kept_t {
        std::int32_t latitude;
        std::int32_t cosine;
        // Needed because an empty slot would otherwise pass for latitude 0 with cosine 0.
        bool valid;
    };
    // Per thread, so no lock is needed.
    thread_local std::array<Kept_t, 4> kept{};
    thread_local std::uint32_t next = 0;
    for (Kept_t const& k : kept) {
        if (k.valid && k.latitude == mean) return k.cosine;
    }
    std::int32_t const cosine = mdb_fxd_cos_s32(mean);
    // Slots are replaced in turn. The counter may wrap freely, since 4 divides 2^32.
    kept[next++ % kept.size()] = {mean, cosine, true};
    return cosine;
}
// The cosine must be the one MeanCosine gives for these same two positions.
std::uint32_t StraightLength(scposn_type const& a, scposn_type const& b, std::int32_t cosine) {
    auto const dlon = static_cast<std::int32_t>(static_cast<std::uint32_t>(b.lon) - static_cast<std::uint32_t>(a.lon));
    auto const dlat = static_cast<std::int32_t>(static_cast<std::uint32_t>(b.lat) - static_cast<std::uint32_t>(a.lat));
    return mdb_seglen(dlon, dlat, cosine);
}

// A record copied field by field: its fields were just stored one by one, and a copy in wider pieces would wait for
// those stores to land.
[[gnu::always_inline]] inline void Put(MDB_adj_node_info_type& to, MDB_adj_node_info_type const& from) {
    // A field added to the entry type must be added here as well, or it will not reach the
    // caller's list.
    to.adj_node = from.adj_node;
    to.adj_lnk_ofs = from.adj_lnk_ofs;
    to.adj_dist_m = from.adj_dist_m;
    to.adj_dist = from.adj_dist;
    to.adj_flags = from.adj_flags;
    to.adj_lnk_ndx = from.adj_lnk_ndx;
    to.adj_bearing = from.adj_bearing;
    to.adj_est_angle = from.adj_est_angle;
    to.adj_est_ratio = from.adj_est_ratio;
    to.adj_first_node = from.adj_first_node;
    to.adj_rec_flags = from.adj_rec_flags;
    to.adj_class = from.adj_class;
}

// Pending bearings take the mean of their own and the next known bearing, on the side that halves the gap.
void ResolvePending(MDB_adj_node_info_type* out, std::uint8_t count, std::uint8_t bearing) {
    // Settles the waiting entries now that `bearing` is known. The mean is taken clockwise: own 10
    // and next 30 give 20, while own 200 and next 40 give 120 + 128 = 248, halfway across north.
    for (std::uint8_t i = 0; i < count; ++i) {
        if ((out[i].adj_rec_flags & 0x0Cu) != cPending) continue;
        std::uint32_t const e = out[i].adj_bearing, b = bearing;
        auto const resolved = static_cast<std::uint8_t>(b < e ? ((e + b) >> 1) + 128 : (e + b) >> 1);
        out[i].adj_bearing = resolved;
        // A waiting entry right behind this one starts from the value just found, so that the two
        // spread out: own 0 and next 64 give 32 for the first and (32 + 64) / 2 = 48 for the
        // second.
        if (i + 1 < count && (out[i + 1].adj_rec_flags & 0x0Cu) == cPending) out[i + 1].adj_bearing = resolved;
        out[i].adj_rec_flags = static_cast<std::uint8_t>(out[i].adj_rec_flags & ~0x0Cu);
    }
}

}  // namespace

// Fails with 1 for a format-1 map or a position that cannot be reached. The node's record must
// have been read, as its length and flags are used; the fields not set here must hold their
// initial values, so each list needs a fresh state.
int init_prv_wa(MDB_rte_adj_wa_type* request, adj_prv_workarea_type* state) {
    NodHeader_t const h(request->nod);
    std::uint64_t relative = 0;
    if (!h.Format2() || !Shifted(request->node->node_id, h.NodeShift(), &relative)) return 1;
    std::uint64_t const position = std::uint64_t{h.Node2Offset()} + relative + request->node->rec_len;
    if (NodBits(request->nod, request->nod->files[1], position, &state->bits) != 0) return 1;
    state->absolute = request->node->node_flags & 0x20u;
    state->externals = request->node->node_flags & 0x40u;
    std::uint32_t const netFlags = h.NetFlags();
    std::uint32_t const s = (netFlags >> 5) & 7u;
    // The unit is 2^8 moved down or up by s: with s = 2, distances count in units of 64 when flag
    // bit 13 is set and of 1024 otherwise.
    state->shift = (netFlags & (1u << 13)) ? 8 - s : 8 + s;
    // One past the last link index, so that the first record does not pass for a continuation of
    // some link.
    state->prev_link = request->block->lnk_cnt;
    return 0;
}

namespace {

[[gnu::always_inline]] inline int FetchFlags(adj_prv_workarea_type* state, std::uint8_t first) {
    std::uint32_t value = 0;
    if (!Get(state, &value, state->flag_bits)) return 1;
    // Aligned to the top of the byte, so that bits 4-7 mean the same in both widths: a four-bit
    // 0xC becomes 0xC0.
    std::uint32_t f = value << (8 - state->flag_bits);
    if (state->flag_bits == 8) {
        // The short form has no room for a level; the level of the last full byte stays in force.
        state->level = static_cast<std::uint8_t>(f & 7u);
        // In relative lists bit 3 makes the following flags four bits wide, to the end of the
        // list. In absolute lists the same bit announces a position estimate, hence the test.
        if (!state->absolute && (f & 8u)) state->flag_bits = 4;
    }
    // In the first record bit 5 tells the bearing width, so its usual meaning must come from
    // elsewhere: an absolute list takes it as set, a relative one copies bit 6. A relative first
    // record with flags 0x40 is thus read as 0x60, a forward record with its own link.
    if (first) {
        if (f & 0x20u) state->bearing_bits = 4;
        bool const five = state->absolute ? true : (f & 0x40u) != 0;
        f = (f & ~0x20u) | (five ? 0x20u : 0u);
    }
    state->f = f;
    return 0;
}

[[gnu::always_inline]] inline int Classify(adj_prv_workarea_type* state) {
    std::uint32_t const f = state->f;
    // Absolute lists code the parts by single bits. A bearing is present when there is no
    // neighbour, when a new link starts, or when the kind changes, so prev_kind must still be that
    // of the preceding record.
    if (state->absolute) {
        bool const none = f & 0x10u;
        state->kind = none ? 2 : static_cast<std::uint8_t>((f >> 6) & 1u);
        state->has_neighbour = state->has_distance = !none;
        state->has_link = !none && (f & 0x20u);
        state->has_bearing = !state->has_neighbour || state->has_link || state->kind != state->prev_kind;
    } else {
        Code_t const& code = cCodes[(f >> 4) & 7u];
        state->kind = code.kind;
        state->has_neighbour = code.neighbour;
        state->has_distance = code.distance;
        state->has_link = code.link;
        state->has_bearing = code.bearing;
    }
    return 0;
}

[[gnu::always_inline]] inline int ReadDistance(adj_prv_workarea_type* state) {
    state->shape_flag = 1;
    // After a new link byte, the first forward record in an absolute list has one extra bit in
    // front of its distance. It must be taken there even if the flag is of no interest, as the
    // distance starts behind it.
    if (state->absolute && state->kind == 1 && state->distance_flag_due) {
        state->shape_flag = static_cast<std::uint8_t>(Take(state, 1));
        state->distance_flag_due = false;
    }
    // The ones at the low end of the first four bits tell how many more groups of four follow.
    // With c = 0101 there is one, so the remaining bits give 1 and eight more bits follow; if
    // those are 3, the value is 1 + 3 * 4 = 13, and with shift 8 the distance is 3328.
    std::uint32_t const c = Take(state, 4);
    std::uint32_t k = 0;
    while (k < 4 && ((c >> k) & 1u)) ++k;
    std::uint32_t const more = Take(state, 4 * (k + 1));
    std::uint32_t const value = (c >> (k + 1)) | (more << (4 - std::min<std::uint32_t>(k + 1, 4)));
    if (state->failed) return 1;
    std::uint64_t const raw = std::uint64_t{value} << state->shift;
    // Refused instead of cut off, as a cut distance would pass for a short road.
    if (raw > 0xFFFFFFFFu) return 1;
    state->entry.adj_dist = static_cast<std::uint32_t>(raw);
    return 0;
}

[[gnu::always_inline]] inline int ReadNeighbour(MDB_rte_adj_wa_type* request, adj_prv_workarea_type* state) {
    // Lists without external neighbours save the marker bit. Shifting by one puts both forms in
    // the same layout, with the marker at bit 0.
    std::uint32_t group = Take(state, 9);
    if (!state->externals) group <<= 1;
    state->external = state->externals && (group & 1u);
    if (state->external) {
        // The node id stays unset here; the list reader looks it up by this index once the record
        // has been read.
        state->external_index = group >> 1;
        return state->failed ? 1 : 0;
    }
    std::uint32_t const length = (group >> 1) & 7u;
    std::uint32_t const lowBits = state->externals ? 5 : 6;
    std::uint32_t const low = group >> 4;
    // Both forms end up length + 7 bits wide. Without externals, nine bits 000101010 hold length 2
    // and low part 5; three more bits follow, and if they are 1 the step is 5 + 1 * 64 = 69.
    std::uint32_t const high = Take(state, length + (state->externals ? 2 : 1));
    if (state->failed) return 1;
    std::uint32_t const value = low | (high << lowBits);
    state->entry.adj_node = request->node->node_id + static_cast<std::uint32_t>(Signed(value, length + 7));
    // Marks a neighbour given as a step within the section, not through the external ids.
    state->entry.adj_rec_flags |= 2;
    return 0;
}

[[gnu::always_inline]] inline int ReadPositionEstimate(mdb_fbitbuf_tag_type* bits, std::uint8_t* angle,
                                                       std::uint8_t* ratio) {
    std::uint32_t b = 0, second = 0;
    // The same coding as in ReadEstimate. A failure is returned here and not noted in the
    // decoder's state, so the caller must test the result.
    if (mdb_fbitbuf_fetch(bits, &b, 8) != 0) return 1;
    if ((b >> 5) == 0) {
        if (mdb_fbitbuf_fetch(bits, &second, 8) != 0) return 1;
        *ratio = static_cast<std::uint8_t>(b * 8);
        *angle = static_cast<std::uint8_t>(second);
    } else {
        *angle = static_cast<std::uint8_t>(b * 8);
        *ratio = static_cast<std::uint8_t>(((b >> 5) + 8) * 16);
    }
    return 0;
}

[[gnu::always_inline]] inline int SkipOptional(std::uint32_t netFlags, mdb_fbitbuf_tag_type* bits) {
    // The counterpart of SkipExtra for the bit buffer; a failure is returned at once.
    std::uint32_t value = 0;
    switch ((netFlags >> 3) & 3u) {
        case 1: return mdb_fbitbuf_fetch(bits, &value, 8);
        case 2: return mdb_fbitbuf_fetch(bits, &value, 16);
        case 3:
            if (mdb_fbitbuf_fetch(bits, &value, 8) != 0) return 1;
            for (std::uint32_t n = (value & 15u) + 1; n > 0; --n) {
                if (mdb_fbitbuf_fetch(bits, &value, 8) != 0) return 1;
            }
            return 0;
        default: return 0;
    }
}

}  // namespace

// The decoder's steps, each inlined into the list reader and kept whole for the walks.
int fetch_adj_flags(adj_prv_workarea_type* state, std::uint8_t first) {
    // The first step for a record, and the other steps read what it leaves in the state. `first`
    // must be set for the first record of a list and for no other.
    return FetchFlags(state, first);
}

// Needs the flags of the current record and the kind of the one before it.
int classify_adj_type_frmt2(adj_prv_workarea_type* state) {
    return Classify(state);
}

// For a record that classification gave a distance; its bits lie ahead of those of the neighbour.
int read_adj_dist_frmt2(adj_prv_workarea_type* state) {
    return ReadDistance(state);
}

// Follows the distance, if there is one. After an external neighbour the id still has to be looked
// up.
int read_adj_node_frmt2(MDB_rte_adj_wa_type* request, adj_prv_workarea_type* state) {
    return ReadNeighbour(request, state);
}

int read_posn_est(mdb_fbitbuf_tag_type* bits, std::uint8_t* angle, std::uint8_t* ratio) {
    return ReadPositionEstimate(bits, angle, ratio);
}

// Takes the map's flags from the header itself; must be the last read of a record.
int read_opt_adj_data(MDB_nod_wa_type* nod, mdb_fbitbuf_tag_type* bits) {
    return SkipOptional(NodHeader_t(nod).NetFlags(), bits);
}

namespace {

// The block of an external neighbour, found by its position in the node section, with its digest: in the NOD part's
// found blocks, or else read into `block`. Null when none is found; what it points to holds until the next search for
// a block.
MDB_rte_node_block_type const* NeighbourBlock(MDB_nod_wa_type* nod, std::uint32_t nodeId,
                                              MDB_rte_node_block_type* block, std::uint32_t* digest) {
    NodHeader_t const h(nod);
    std::uint64_t relative = 0;
    if (!Shifted(nodeId, h.NodeShift(), &relative)) return nullptr;
    // The caches hold exact copies of what was read, so they serve here too.
    if (MDB_nod_found_block_type const* found = mdb_found_node_block_frmt2(nod, static_cast<std::uint32_t>(relative))) {
        *digest = found->blk_digest;
        // Points into the cache, so a caller that goes on to search for other blocks must first
        // copy what it needs.
        return &found->block;
    }
    MDB_rte_blk_lctn_type location;
    if (mdb_find_node_block_frmt2(nod, static_cast<std::uint32_t>(relative), &location, block) != 0) return nullptr;
    if (location.blk_id < 0) return nullptr;
    *digest = BlockDigest(block);
    return block;
}

// The set of entries that a node's forward records may be kept in, its room taken when `keep` asks for it; null when
// the part keeps none. Four node ids share a set: a reading through the node section goes from set to set, and the
// records that its reverse records look back at lie in the sets it passed a moment before.
[[gnu::always_inline]] inline MDB_nod_forward_type* ForwardSet(MDB_nod_wa_type const* nod, std::uint32_t node,
                                                               bool keep) {
    // Gives the first of the set's four consecutive entries. The table gets its memory at the
    // first record kept, so maps whose lists are not read cost nothing.
    if (!nod->forwards) return nullptr;
    std::vector<MDB_nod_forward_type>& entries = nod->forwards->entries;
    if (entries.empty()) {
        if (!keep) return nullptr;
        entries.resize(MDB_nod_forwards_type::entry_cnt);
    }
    constexpr std::size_t sets = MDB_nod_forwards_type::entry_cnt / MDB_nod_forwards_type::way_cnt;
    // Ids 8 to 11 all give 2 before the modulo, and so share a set.
    return &entries[(node >> 2) % sets * MDB_nod_forwards_type::way_cnt];
}

// Keeps a node's first forward record towards a neighbour at the front of its set, in place of an older record of
// the same pair or else of the set's oldest.
void KeepForward(MDB_rte_adj_wa_type const* request, std::uint32_t digest, MDB_adj_node_info_type const& entry) {
    MDB_nod_forward_type* set = ForwardSet(request->nod, request->node->node_id, true);
    if (!set) return;
    std::size_t way = 0;
    // Stops at the entry of the same pair or else at the last one; that entry is then overwritten.
    // A set therefore holds a pair once, which KeptForward relies on.
    while (way + 1 < MDB_nod_forwards_type::way_cnt &&
           !(set[way].node == request->node->node_id && set[way].neighbour == entry.adj_node)) {
        ++way;
    }
    // The switch below is written out for four entries and must change with this number.
    static_assert(MDB_nod_forwards_type::way_cnt == 4);
    switch (way) {  // The older entries move back one place, one by one: a loop would become a call.
        case 3: set[3] = set[2]; [[fallthrough]];
        case 2: set[2] = set[1]; [[fallthrough]];
        case 1: set[1] = set[0]; break;
        default: break;
    }
    set[0] = {request->node->node_id, entry.adj_node,
              request->block->blk_id, digest,
              entry.adj_dist,         entry.adj_lnk_ofs,
              entry.adj_lnk_ndx,      entry.adj_est_angle,
              entry.adj_est_ratio,    static_cast<std::uint8_t>((entry.adj_flags & MDB_ADJ_ESTIMATE) != 0)};
}

// A node's first forward record towards a neighbour as a list read against the same block kept it; null when none.
MDB_nod_forward_type const* KeptForward(MDB_nod_wa_type const* nod, std::uint32_t node, std::uint32_t neighbour,
                                        MDB_rte_node_block_type const* block, std::uint32_t digest) {
    MDB_nod_forward_type const* set = ForwardSet(nod, node, false);
    if (!set) return nullptr;
    for (std::size_t way = 0; way < MDB_nod_forwards_type::way_cnt; ++way) {
        MDB_nod_forward_type const& slot = set[way];
        if (slot.node == node && slot.neighbour == neighbour) {
            // The right pair from another block, or from other contents of the same block, is of
            // no use. No second entry for the pair can follow, so the search ends here.
            return slot.blk_id == block->blk_id && slot.blk_digest == digest ? &slot : nullptr;
        }
    }
    return nullptr;
}

// The NOD part's table of a format-2 block's links, emptied when the block takes another's place; null when the
// part keeps none.
MDB_nod_link_table_type* LinkTable(MDB_rte_nod_wa_type* view, MDB_rte_node_block_type const* block,
                                   std::uint32_t digest) {
    // Looks among the few places the block's hash allows and gives the one used longest ago to a
    // block that is not there. A pointer from an earlier call may therefore come to describe
    // another block: whoever holds one must compare its block id and digest before use.
    MDB_nod_link_tables_type* store = view->nod.link_tables.get();
    if (!store) return nullptr;
    constexpr std::size_t ways = MDB_nod_link_tables_type::way_cnt;
    if (store->tables.empty()) store->tables.resize(MDB_nod_link_tables_type::table_cnt);
    std::uint32_t const hash = block->blk_id * 0x9E3779B1u;
    std::size_t const first = (hash ^ (hash >> 16)) % (MDB_nod_link_tables_type::table_cnt / ways) * ways;
    MDB_nod_link_table_type* oldest = &store->tables[first];
    for (std::size_t way = first; way < first + ways; ++way) {
        MDB_nod_link_table_type& table = store->tables[way];
        // The digest tells apart blocks that have the same id but different contents.
        if (table.blk_id == block->blk_id && table.blk_digest == digest) {
            table.used = ++store->clock;
            return &table;
        }
        if (table.used < oldest->used) oldest = &table;
    }
    // Clearing `known` is enough to disown the old links, as they are not read without it; -1
    // means that the external ids have not been asked for.
    oldest->blk_id = block->blk_id;
    oldest->blk_digest = digest;
    oldest->used = ++store->clock;
    oldest->filled = false;
    oldest->known.fill(0);
    oldest->externals_read = -1;
    return oldest;
}

// External node id `index` of the block, through the table: the block's ids are read together the first time.
int TableExternal(MDB_rte_nod_wa_type* view, MDB_nod_link_table_type* table, MDB_rte_node_block_type const* block,
                  std::uint32_t index, std::uint32_t* id) {
    // Negative is not tried yet, 0 is read, and anything else is a failed read. After a failure,
    // ids are read one at a time, as is an index beyond the block's ids, so that the single reader
    // gives the status.
    if (table->externals_read < 0) {
        table->externals_read =
            static_cast<std::int8_t>(mdb_get_extern_node_ids_frmt2(&view->nod, block, table->externals.data()));
    }
    if (table->externals_read != 0 || index >= block->ext_cnt) {
        return mdb_get_extern_node_id_frmt2(&view->nod, block, index, id);
    }
    *id = table->externals[index];
    return 0;
}

// The block's links that the table lacks, from one read, each with its run's line type: the first time from the
// block's first link on, later from `first` on; up to the first that does not decode, which the caller reads alone.
void FillTable(MDB_rte_nod_wa_type* view, MDB_nod_link_table_type* table, MDB_rte_node_block_type const* block,
               std::uint32_t first) {
    // A few blocks have more than 64 links; the rest wait for their turn.
    std::vector<mdb_rte_link_info_frmt2_type>& links = view->nod.link_tables->decoded;
    if (links.empty()) links.resize(64);
    std::uint32_t count = 0;
    // The first fill starts at link 0 when the wanted link lies within one batch. A wanted link
    // further on starts the batch itself, or it would not be in it.
    if (!table->filled && first < links.size()) first = 0;
    table->filled = true;
    if (first >= table->links.size() || mdb_get_links_frmt2(&view->nod, block, first, links.data(),
                                                            static_cast<std::uint32_t>(links.size()), &count) != 0) {
        return;
    }
    // Type -1 marks the run as empty, so the first link looks its type up.
    MDB_rte_link_type_frmt2_type run{-1, 0, 0};
    for (std::uint32_t k = 0; k < count; ++k) {
        std::uint32_t const i = first + k;
        // Keeps what is already there and saves the search for its type.
        if (table->known[i]) continue;
        // A run covers the links from its first to its end: the type cache would answer with it again.
        if (!(run.lnk_type >= 0 && run.first_lnk <= i && i < run.end_lnk) &&
            mdb_find_link_type_frmt2(&view->nod, block, i, &run) != 0) {
            return;
        }
        table->links[i] = {links[k].lnk_ofs, links[k].lnk_val, static_cast<std::uint16_t>(links[k].lnk_attr),
                           run.lnk_type};
        // Set last, when link and type are both in place.
        table->known[i] = 1;
    }
}

// Link `index` of the block into the table, which lacks it.
int TableLinkFill(MDB_rte_nod_wa_type* view, MDB_nod_link_table_type* table, MDB_rte_node_block_type const* block,
                  std::uint32_t index, rte_link_info_type* info) {
    // Tries a batch first. A link that the batch did not reach is read alone, so that its own
    // status comes back and not that of a neighbouring link.
    FillTable(view, table, block, index);
    if (table->known[index]) return 0;
    if (int const status = rte_get_link_info(view, nullptr, info, block)) return status;
    MDB_rte_link_type_frmt2_type run;
    if (int const status = mdb_find_link_type_frmt2(&view->nod, block, index, &run)) return status;
    table->links[index] = {info->lnk_ofs, info->lnk_val, info->lnk_attr, run.lnk_type};
    table->known[index] = 1;
    return 0;
}

// Link `index` of the block and its run's line type, through the table.
[[gnu::always_inline]] inline int TableLink(MDB_rte_nod_wa_type* view, MDB_nod_link_table_type* table,
                                            MDB_rte_node_block_type const* block, std::uint32_t index,
                                            rte_link_info_type* info, std::int16_t* type) {
    // Blocks may hold indexes that the table has no room for; they are refused before `known` is
    // looked at.
    if (index >= table->links.size()) return 1;
    if (!table->known[index]) {
        if (int const status = TableLinkFill(view, table, block, index, info)) return status;
    }
    MDB_nod_link_table_type::link_type const& l = table->links[index];
    info->map_id = view->values.map_id;
    info->lnk_ofs = l.lnk_ofs;
    info->lnk_val = l.lnk_val;
    info->lnk_attr = l.lnk_attr;
    *type = l.lnk_type;
    return 0;
}

// The index of the block's first link with that offset, all ones when none has it; false when some link of the
// block does not decode.
bool TableOffset(MDB_rte_nod_wa_type* view, MDB_nod_link_table_type* table, MDB_rte_node_block_type const* block,
                 std::uint32_t offset, std::uint32_t* index) {
    *index = 0xFFFFFFFF;
    // Fills the table as it goes and stops at the first match. False means that the answer is not
    // known, and the caller must search by other means; true with all ones means that no link has
    // the offset.
    for (std::uint32_t i = 0; i < block->lnk_cnt; ++i) {
        if (!table->known[i]) {
            rte_link_info_type info;
            info.blk_id = block->blk_id;
            info.lnk_ndx = static_cast<std::uint8_t>(i);
            std::int16_t type = 0;
            if (TableLink(view, table, block, i, &info, &type) != 0) return false;
        }
        if (table->links[i].lnk_ofs == offset) {
            *index = i;
            return true;
        }
    }
    return true;
}

// The test of CountedBlocks, for the route's link cache.
bool CountedLinks(RTE_wa_type const* route) {
    return route && route->lnk_cache && route->cfg && route->cfg->lnk_cache_cnt != 0;
}

}  // namespace

int fetch_forward_dist_bearing_frmt2(MDB_rte_adj_wa_type* request, adj_prv_workarea_type* state) {
    scposn_type posn;
    // The caller may hand in the position of one node, which saves finding its block.
    if (request->known && request->known->node_id == state->entry.adj_node) {
        posn = request->known->posn;
    } else if (mdb_get_node_posn_frmt2(request->nod, state->external ? nullptr : request->block, state->entry.adj_node,
                                       &posn) != 0) {
        return 1;  // An external neighbour's block is found through the location index.
    }
    state->neighbour_posn = posn;
    // Position and cosine stay in the state, since the list reader needs both again for the length
    // of the road.
    state->cosine = MeanCosine(request->node->posn, posn);
    std::uint8_t bearing = state->entry.adj_bearing;
    // A forward record without a distance is a straight road, so its bearing is that of the line
    // between the nodes. With a distance the record's own or inherited bearing stands.
    if (!state->has_distance) {
        bearing = state->entry.adj_bearing = DirectBearing(request->node->posn, posn, state->cosine);
    }
    // The first forward record on a link leaves its bearing here. A later reverse record on that
    // link without a bearing takes the opposite one.
    if (!state->forward_seen) {
        if (state->pair_cnt >= cMaxPairs) return 2;
        // Each byte from where it was made: a pair read back from the record's two bytes would wait on their stores.
        std::array<std::uint8_t, 2>& pair = state->pairs[state->pair_cnt++];
        pair[0] = static_cast<std::uint8_t>(state->entry.adj_lnk_ndx);
        pair[1] = bearing;
    }
    return 0;
}

// A reverse record says only which neighbour it comes from. Length, link and estimate are those of
// the neighbour's first forward record towards this node, taken from the kept ones or else read
// from the neighbour's list.
int fetch_reverse_dist_idx_frmt2(MDB_rte_nod_wa_type* view, MDB_rte_adj_wa_type* request, adj_prv_workarea_type* state,
                                 RTE_wa_type* route) {
    // The neighbour's block: this one, or for an external neighbour the one its position finds, which is copied
    // only when its list must be read.
    MDB_rte_node_block_type header;
    MDB_rte_node_block_type const* neighbourBlock = request->block;
    std::uint32_t digest = state->block_digest;
    if (state->external && !(neighbourBlock = NeighbourBlock(request->nod, state->entry.adj_node, &header, &digest))) {
        return 1;
    }
    // Taken now, as the block may lie in a cache that a later search changes; the copy below is
    // made for the same reason.
    std::uint32_t const neighbourBlockId = neighbourBlock->blk_id;
    std::uint32_t const self = request->node->node_id;
    MDB_adj_node_info_type forward;
    if (MDB_nod_forward_type const* kept =
            KeptForward(request->nod, state->entry.adj_node, self, neighbourBlock, digest)) {
        forward.adj_dist = kept->dist;
        forward.adj_lnk_ofs = kept->lnk_ofs;
        forward.adj_lnk_ndx = kept->lnk_ndx;
        forward.adj_est_angle = kept->est_angle;
        forward.adj_est_ratio = kept->est_ratio;
        forward.adj_flags = kept->estimate ? std::uint32_t{MDB_ADJ_ESTIMATE} : 0u;
    } else {
        MDB_rte_node_block_type own = *neighbourBlock;
        MDB_rte_node_info_type neighbour;
        neighbour.node_id = state->entry.adj_node;
        if (int const status = mdb_rte_get_node_info_frmt2(request->nod, &own, &neighbour, 0)) return status;
        std::uint8_t found = 0;
        std::uint8_t const kindForward = 1;
        // Asks for one forward record towards this node at any level. As the inner list does not
        // resolve its reverse records when forward ones are asked for, the recursion ends after
        // one step.
        MDB_rte_adj_wa_type inner{request->nod, &neighbour, &own,    0, &forward,     1, &found,
                                  nullptr,      &self,      nullptr, 0, &kindForward, 0};
        int const status = rte_get_node_adj_list_frmt2(view, &inner, route);
        // Status 3 with one entry found is a success: the list had more than the single place
        // given.
        if (status != 0 && !(status == 3 && found == 1)) return status;
        // A reverse record needs a forward partner in the neighbour's list; without one the data
        // do not fit together.
        if (found != 1) return 1;
    }
    std::uint32_t linkIndex = forward.adj_lnk_ndx;
    if (neighbourBlockId != request->block->blk_id) {
        // The neighbour's link index counts in its own block: find the link by its offset in this one.
        MDB_nod_link_table_type* table = state->link_table;
        // The saved table may have been given to another block since, so it is compared before it
        // is used.
        if (!table || table->blk_id != request->block->blk_id || table->blk_digest != state->block_digest) {
            table = state->link_table = LinkTable(view, request->block, state->block_digest);
        }
        if (!(table && TableOffset(view, table, request->block, forward.adj_lnk_ofs, &linkIndex))) {
            if (int const read =
                    mdb_find_link_by_offset_frmt2(request->nod, request->block, forward.adj_lnk_ofs, &linkIndex)) {
                return read;
            }
        }
        if (linkIndex == 0xFFFFFFFF) return 1;
    }
    state->entry.adj_dist = forward.adj_dist;
    state->entry.adj_lnk_ndx = static_cast<std::uint8_t>(linkIndex);
    // Seen from the other end the angle is turned by half a circle: 40 becomes 168, and the byte
    // wraps for larger values.
    state->entry.adj_est_angle = static_cast<std::uint8_t>(forward.adj_est_angle + 128);
    state->entry.adj_est_ratio = forward.adj_est_ratio;
    state->entry.adj_flags |= forward.adj_flags & MDB_ADJ_ESTIMATE;
    return 0;
}

namespace {

// The direct bearing towards the neighbour that a search passed over, once a record takes it over.
int LazyBearing(MDB_rte_adj_wa_type* request, adj_prv_workarea_type* state, std::uint8_t* bearing) {
    // A search for one neighbour skips the positions of the others. If the wanted record inherits
    // a bearing from a skipped one, that bearing is worked out here after all.
    MDB_rte_node_block_type own;
    MDB_rte_node_block_type const* block = request->block;
    std::uint32_t digest = 0;
    if (state->lazy_external && !(block = NeighbourBlock(request->nod, state->lazy_node, &own, &digest))) return 1;
    MDB_rte_node_info_type neighbour;
    neighbour.node_id = state->lazy_node;
    if (int const status = mdb_rte_get_node_info_frmt2(request->nod, block, &neighbour, 0)) return status;
    *bearing = DirectBearing(request->node->posn, neighbour.posn, MeanCosine(request->node->posn, neighbour.posn));
    state->lazy = false;
    return 0;
}

}  // namespace

// Reads records up to the last one, or to the first match in a search for a single forward record.
// Gives 0, 1 for data that do not decode, 2 for too many bearing pairs, 3 when `out` is full, or
// the status of a failing read; the entries counted by then are kept.
int rte_get_node_adj_list_frmt2(MDB_rte_nod_wa_type* view, MDB_rte_adj_wa_type* request, RTE_wa_type* route) {
    *request->count = 0;
    if (request->end) *request->end = 0;
    adj_prv_workarea_type state;
    if (init_prv_wa(request, &state) != 0) return 1;
    NodHeader_t const h(request->nod);
    std::uint32_t const netFlags = h.NetFlags();
    MDB_rte_node_block_type const* block = request->block;
    MDB_adj_node_info_type* const out = request->out;
    std::uint8_t& count = *request->count;
    // A search for one neighbour's forward record, as reverse records make it. It stops at the
    // first match and leaves out tables and metres.
    bool const rawOnly = request->neighbour && request->kind && *request->kind == 1;
    // Each record takes at least four bits of the node section.
    std::uint64_t const steps = std::uint64_t{h.Node2Size()} * 2 + 1;
    std::array<std::uint32_t, 32> seen;  // Neighbours of the forward records so far.
    // After 32 different neighbours it can no longer be told whether a record is the first towards
    // its neighbour. Further ones are not kept then, which costs rereading and not correctness.
    std::size_t seenCount = 0;
    // Goes with the block id in the kept records and tables, so that these do not outlive a change
    // of contents.
    state.block_digest = BlockDigest(block);
    bool last = false;
    for (std::uint64_t record = 0; !last; ++record) {
        if (record >= steps) return 1;
        state.entry = {};
        // The link count stands for no link until the record names or inherits one.
        state.entry.adj_lnk_ndx = block->lnk_cnt;
        state.external = false;
        if (FetchFlags(&state, record == 0) != 0) return 1;
        last = state.f & 0x80u;
        Classify(&state);
        std::uint32_t linkIndex = state.prev_link;
        if (state.has_link) {
            linkIndex = Take(&state, 8);
            // A new link byte makes the next absolute forward distance begin with its extra flag
            // bit.
            state.distance_flag_due = true;
        } else if (!state.has_neighbour) {
            // A record without a neighbour does not belong to a link and must not inherit one.
            linkIndex = block->lnk_cnt;
        }
        // A new link starts a new forward run, whose first record is not a continuation.
        if (linkIndex != state.prev_link) state.forward_seen = false;
        state.entry.adj_lnk_ndx = static_cast<std::uint8_t>(linkIndex);
        state.entry.adj_bearing = state.prev_bearing;
        bool pending = false;
        if (state.has_bearing) {
            // Short bearings fill the top of the byte: with four bits, 0xB becomes 176.
            state.entry.adj_bearing =
                static_cast<std::uint8_t>(Take(&state, state.bearing_bits) << (8 - state.bearing_bits));
        } else if (state.kind == 2) {
            // A bare record in a relative list waits for the next known bearing and is settled by
            // ResolvePending.
            if (state.absolute) return 1;
            pending = true;
        }
        // The order of the reads is that of the bits: distance, neighbour, estimate, extra data.
        // It must stay, whichever parts are used later.
        if (state.has_distance && ReadDistance(&state) != 0) return 1;
        if (state.has_neighbour && ReadNeighbour(request, &state) != 0) return 1;
        std::uint8_t angle = 0, ratio = 0;
        bool estimate = false;
        if (state.absolute && (state.f & 8u)) {
            if (ReadPositionEstimate(&state.bits, &angle, &ratio) != 0) return 1;
            estimate = true;
        }
        if (SkipOptional(netFlags, &state.bits) != 0 || state.failed) return 1;
        MDB_adj_node_info_type& entry = state.entry;
        if (state.external) {
            // A whole list takes the ids from the block's table, as its links.
            MDB_nod_link_table_type* table = nullptr;
            if (!rawOnly && !CountedBlocks(route)) {
                table = state.link_table;
                // Reading a neighbour's list in between may have given the table to another block.
                if (!table || table->blk_id != block->blk_id || table->blk_digest != state.block_digest) {
                    table = state.link_table = LinkTable(view, block, state.block_digest);
                }
            }
            if (int const status = table ? TableExternal(view, table, block, state.external_index, &entry.adj_node)
                                         : ExternalId(view, route, block, state.external_index, &entry.adj_node)) {
                return status;
            }
        }
        if (state.has_neighbour && state.kind != 2) {
            // A forward record is kept by node and neighbour, a reverse one looks up the neighbour's: the set is
            // fetched from memory while the record is worked out.
            MDB_nod_forward_type const* set =
                ForwardSet(request->nod, state.kind == 1 ? request->node->node_id : entry.adj_node, false);
            if (set) {
                __builtin_prefetch(set);
                // A set may span two cache lines, so its last entry is fetched as well.
                __builtin_prefetch(set + MDB_nod_forwards_type::way_cnt - 1);
            }
        }
        // Only the first forward record towards a neighbour is what that neighbour's reverse record borrows.
        bool firstTowards = false;
        if (state.kind == 1 && state.has_neighbour && seenCount < seen.size()) {
            firstTowards =
                std::find(seen.begin(), seen.begin() + seenCount, entry.adj_node) == seen.begin() + seenCount;
            if (firstTowards) seen[seenCount++] = entry.adj_node;
        }
        if (estimate) {
            entry.adj_est_angle = angle;
            entry.adj_est_ratio = ratio;
            entry.adj_flags |= MDB_ADJ_ESTIMATE;
        }
        if (state.absolute && state.has_distance) {
            // In absolute lists a bearing starts a new run and later records add to it: 300 with a
            // bearing, then 200 without, give entries of 300 and 500.
            state.running = state.has_bearing ? entry.adj_dist : state.running + entry.adj_dist;
            if (state.running > 0xFFFFFFFFu) return 1;
            entry.adj_dist = static_cast<std::uint32_t>(state.running);
        }
        bool const kindWanted = !request->kind || *request->kind == state.kind;
        // Reverse records are resolved only when wanted. This saves reading the neighbour's list
        // and is what keeps the reading from nesting further.
        if (!state.absolute && state.kind == 0 && state.has_neighbour && kindWanted) {
            if (int const status = fetch_reverse_dist_idx_frmt2(view, request, &state, route)) return status;
            // The link comes from the neighbour's record, so the start of a new reverse run can be
            // told only now.
            linkIndex = entry.adj_lnk_ndx;
            if (state.kind != state.prev_kind || linkIndex != state.prev_link) state.reverse_seen = false;
            if (!state.reverse_seen && !state.has_bearing) {
                std::int32_t pair = -1;
                for (std::uint8_t i = 0; i < state.pair_cnt && pair < 0; ++i) {
                    if (state.pairs[i][0] == linkIndex) pair = i;
                }
                // The forward records of a link must come before its first reverse one without a
                // bearing, or there is nothing to turn round.
                if (pair < 0) return 1;
                // The opposite direction: a forward bearing of 10 gives 138.
                entry.adj_bearing = static_cast<std::uint8_t>(state.pairs[static_cast<std::size_t>(pair)][1] - 128);
            }
        }
        bool lazy = false;
        if (!state.absolute && state.kind == 1) {
            // A search for one neighbour's forward record needs no other neighbour's position.
            bool const passedOver =
                request->neighbour && request->kind && *request->kind == 1 && entry.adj_node != *request->neighbour;
            if (passedOver) {
                // This bearing would come from the neighbour's position. The node is noted
                // instead, in case the wanted record inherits the bearing.
                if (!state.has_bearing && !state.has_distance) {
                    lazy = true;
                    state.lazy_node = entry.adj_node;
                    state.lazy_external = state.external;
                } else if (!state.has_bearing) {
                    // The bearing is inherited, so it is still open if that of the record before
                    // was.
                    lazy = state.lazy;
                }
            } else {
                if (!state.has_bearing && state.has_distance && state.lazy) {
                    // Must come before the fetch below, which notes the bearing for later reverse
                    // records.
                    if (int const status = LazyBearing(request, &state, &entry.adj_bearing)) return status;
                }
                if (int const status = fetch_forward_dist_bearing_frmt2(request, &state)) return status;
            }
        }
        // Changes only with records that also set the bearing to inherit; waiting records leave
        // both as they were.
        if (state.has_neighbour || state.has_bearing) state.lazy = lazy;
        if (state.has_neighbour || state.has_bearing) {
            state.prev_link = linkIndex;
            state.prev_bearing = entry.adj_bearing;
            state.prev_kind = state.kind;
            // Kept for waiting records at the end of the list, whose next known bearing is the
            // first one.
            if (record == 0) state.first_bearing = entry.adj_bearing;
            ResolvePending(out, count, entry.adj_bearing);
        }
        bool continuation = false;
        if (state.has_neighbour) {
            if (state.kind == 1 && !state.forward_seen) {
                state.forward_seen = true;
            } else if (state.kind == 0 && !state.reverse_seen) {
                state.reverse_seen = true;
            } else {
                continuation = true;
            }
        }
        // The filters stand behind the updates of the state, because skipped records still shape
        // the ones after them.
        if (request->neighbour && entry.adj_node != *request->neighbour) continue;
        if (!kindWanted) continue;
        std::int16_t type = static_cast<std::int16_t>(cNoType);
        bool levelPass = false;
        std::uint32_t attributes = 0;
        if (state.has_neighbour) {
            // Successive records often share a link; its data are read once and reused until the
            // index changes.
            if (state.link_index_read != static_cast<std::int32_t>(linkIndex)) {
                state.link = {};
                state.link.blk_id = block->blk_id;
                state.link.lnk_ndx = static_cast<std::uint8_t>(linkIndex);
                // A search for one forward record reads one link: only whole lists take the block's table.
                MDB_nod_link_table_type* table = nullptr;
                if (!rawOnly && !CountedLinks(route)) {
                    table = state.link_table;
                    if (!table || table->blk_id != block->blk_id || table->blk_digest != state.block_digest) {
                        table = state.link_table = LinkTable(view, block, state.block_digest);
                    }
                }
                if (table) {
                    if (int const status = TableLink(view, table, block, linkIndex, &state.link, &state.link_type)) {
                        return status;
                    }
                } else {
                    if (int const status = rte_get_link_info(view, route, &state.link, block)) return status;
                    MDB_rte_link_type_frmt2_type run;
                    if (int const status = mdb_find_link_type_frmt2(request->nod, block, linkIndex, &run)) {
                        return status;
                    }
                    state.link_type = run.lnk_type;
                }
                // Noted only after both the link and its type were read.
                state.link_index_read = static_cast<std::int32_t>(linkIndex);
            }
            type = state.link_type;
            attributes = state.link.lnk_attr;
            // A record passes by its own level or by the road class of its link, whichever is high
            // enough.
            levelPass = state.level >= request->min_level || ((attributes >> 4) & 7u) >= request->min_level;
        }
        bool replace = false;
        if (continuation && count > 0 && out[count - 1].adj_lnk_ndx == linkIndex &&
            ((out[count - 1].adj_flags & MDB_ADJ_FORWARD) != 0) == (state.kind == 1)) {
            // The entry before it on the same road passed by its road class though its node's
            // level is too low. The farther node takes its place; if the earlier one was good
            // enough, this one is dropped unless all levels are wanted.
            if (((out[count - 1].adj_flags >> MDB_ADJ_LEVEL_SHIFT) & 7u) < request->min_level) {
                replace = true;
            } else if (!request->all_levels) {
                continue;
            }
        } else if (!levelPass && !request->all_levels) {
            continue;
        }
        if (request->link && (!state.has_neighbour || state.link.lnk_ofs != *request->link)) continue;
        if (!state.absolute && state.kind == 1) {
            // A relative forward record stores what the road is longer than the straight line,
            // with the line rounded to the unit. With shift 8, a line of 1000 rounds to 1024, and
            // a stored 512 makes the road 1536 long.
            std::uint32_t const straight = StraightLength(request->node->posn, state.neighbour_posn, state.cosine);
            std::uint64_t const unit = 1ull << state.shift;
            std::uint64_t const rounded = (std::uint64_t{straight} + unit / 2) >> state.shift << state.shift;
            std::uint64_t const total = rounded + (state.has_distance ? entry.adj_dist : 0);
            if (total > 0xFFFFFFFFu) return 1;
            // A total of zero is left out, as the ratio divides by it.
            if (state.has_distance && total != 0) {
                std::uint8_t const direct = DirectBearing(request->node->posn, state.neighbour_posn, state.cosine);
                if (entry.adj_bearing != direct || total > rounded) {
                    // The ratio of line to road in 256ths: 1024 of 1536 gives 170. Equal lengths
                    // give 256, which does not fit in a byte and is set to 255 below.
                    std::uint64_t const scaled = rounded * 256 / total;
                    auto low = static_cast<std::uint8_t>(scaled);
                    if (low == 0 && rounded == total) low = 255;
                    entry.adj_est_angle = direct;
                    entry.adj_est_ratio = low;
                    entry.adj_flags |= MDB_ADJ_ESTIMATE;
                }
            }
            entry.adj_dist = static_cast<std::uint32_t>(total);
            if (state.has_distance) entry.adj_rec_flags |= state.shape_flag;
        } else if (state.absolute && state.kind == 1 && state.has_distance) {
            entry.adj_rec_flags |= state.shape_flag;
        }
        if (state.has_neighbour) {
            entry.adj_flags |= LinkFlags(attributes, state.link.lnk_val, state.kind == 1, state.level);
            if (state.kind == 2) entry.adj_flags &= ~(MDB_ADJ_ONEWAY_ALONG | MDB_ADJ_ONEWAY_AGAINST);
            if (state.kind == 1) entry.adj_flags |= MDB_ADJ_FORWARD;
            if (type == cRoundaboutType) entry.adj_flags |= MDB_ADJ_ROUNDABOUT;
            if (type == cUnpavedType) entry.adj_flags |= MDB_ADJ_UNPAVED;
            std::uint32_t linkClass = (attributes >> 8) & 7u;
            // Has to follow LinkFlags, as in format 1.
            if (int const status = RushHour(view, route, block, linkIndex, &entry.adj_flags, &linkClass)) return status;
            // The same layout as in format 1; here the line types 26 and 27 set bit 7.
            entry.adj_class = static_cast<std::uint8_t>(linkClass | (((attributes >> 11) & 15u) << 3) |
                                                        (type == 26 || type == 27 ? 0x80u : 0u));
            entry.adj_lnk_ofs = state.link.lnk_ofs;
        } else {
            entry.adj_flags |= (std::uint32_t{state.level} & 7u) << MDB_ADJ_LEVEL_SHIFT;
        }
        if (continuation) entry.adj_flags |= MDB_ADJ_CONTINUATION;
        // Reverse records in relative lists are left out, since they already have the angle and
        // ratio of the neighbour's record, turned round.
        if (!(entry.adj_flags & MDB_ADJ_ESTIMATE) && (state.absolute || state.kind != 0)) {
            entry.adj_est_angle = entry.adj_bearing;
            entry.adj_est_ratio = 255;
        }
        // Kept once length and estimate are final, since a neighbour's reverse record takes them
        // as they are. Records that a filter dropped do not get here and are read from the list
        // when needed.
        if (firstTowards) KeepForward(request, state.block_digest, entry);
        if (pending) entry.adj_rec_flags |= cPending;
        // A replacement needs no free place, so a full list can still take it.
        if (!replace && count >= request->capacity) return 3;
        std::uint8_t const slot = replace ? static_cast<std::uint8_t>(count - 1) : count;
        // A borrower takes the length in position units, so the metres are left out for it.
        if (!rawOnly) entry.adj_dist_m = Metres(entry.adj_dist);
        Put(out[slot], entry);
        if (!replace) ++count;
        // The first match is the one wanted. The rest of the list stays unread, so `end` remains
        // 0.
        if (rawOnly) return 0;
    }
    // Bearings go round the circle, so entries still waiting at the end lie between their own
    // bearing and the first one. One call settles them all; without a first bearing the list is
    // refused.
    for (std::uint8_t i = 0; i < count; ++i) {
        if ((out[i].adj_rec_flags & 0x0Cu) != cPending) continue;
        if (state.first_bearing < 0) return 1;
        ResolvePending(out, count, static_cast<std::uint8_t>(state.first_bearing));
        break;
    }
    if (request->end) *request->end = static_cast<std::uint32_t>(mdb_fbitbuf_position(&state.bits));
    return 0;
}

// `route` may be null: then no caches are asked and speed classes stay. A null `neighbour` or
// `link` does not filter. A full list gives 2 on format-1 maps and 3 on format-2 maps, with the
// entries so far in place.
int RTE_get_node_adj_list(MDB_rte_nod_wa_type* view, RTE_wa_type* route, MDB_rte_node_info_type const* node,
                          MDB_rte_node_block_type const* block, std::uint8_t minLevel, MDB_adj_node_info_type* out,
                          std::uint8_t capacity, std::uint8_t* count, std::uint32_t* end,
                          std::uint32_t const* neighbour, std::uint32_t const* link, std::uint8_t allLevels) {
    *count = 0;
    if (end) *end = 0;
    if (mdb_nod_is_frmt2(&view->nod)) {
        MDB_rte_adj_wa_type request{&view->nod, node,      block, minLevel, out,     capacity, count,
                                    end,        neighbour, link,  0,        nullptr, allLevels};
        return rte_get_node_adj_list_frmt2(view, &request, route);
    }
    // First tried straight from the page in memory, which serves lists that end within it.
    int const status =
        ListFormat1(true, view, route, node, block, minLevel, out, capacity, count, end, neighbour, link, allLevels);
    if (status != cLonger) return status;
    *count = 0;
    // The first try may have stored entries before its page ran out, so the second starts again
    // from an empty list.
    if (end) *end = 0;
    return ListFormat1(false, view, route, node, block, minLevel, out, capacity, count, end, neighbour, link,
                       allLevels);
}
