// The adjacency lists behind the node records, in both formats (docs/map-format.md, "Routing nodes").
#include "roads/MDB_Adjacency.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "bits/MDB_FixedPoint.h"
#include "bits/MDB_Status.h"
#include "impl/core/MDB_NodImpl.h"
#include "impl/roads/MDB_NodeMemo.h"
#include "roads/MDB_LinkAttributes.h"
#include "roads/MDB_NodeBlocks.h"
#include "roads/MDB_RouteNodes.h"

using namespace mdb;

namespace {

constexpr std::uint32_t cNoType = 64;
constexpr std::int16_t cRoundaboutType = 12;
constexpr std::int16_t cUnpavedType = 10;
constexpr std::uint32_t cMaxPairs = 30;
constexpr std::uint8_t cPending = 1u << 2;

std::uint32_t Metres(std::uint32_t distance) {
    return mdb_adj_metres(distance);
}

constexpr int cLonger = -1;      // A list that runs past the page it starts in.
constexpr int cNextRecord = -2;  // A format-2 list goes on with its next record.

// A forward reader over the list's bytes, spent at the first failure. With `paged`, it reads straight from the page
// that holds the list's start; a list longer than that page holds is `exhausted` and must be read again without.
// Every field of a format-1 list is one or two whole bytes, least significant first: in the page they are taken
// byte-wise.
struct ListBits_t {
    ListBits_t(MDB_nod_wa_type const* nod, std::uint64_t position, bool paged) : start(position) {
        std::uint32_t available = 0;
        std::uint8_t const* bytes = paged ? NodBytes(nod, nod->files[1], position, &available) : nullptr;
        if (bytes && available > 8) {
            // The field loads take 8 bytes beyond the last one read.
            first = next = bytes;
            end = bytes + (available - 8);
            return;
        }
        failed = NodBits(nod, nod->files[1], position, &reader) != MDB_DONE;
    }
    std::uint32_t Get(std::uint32_t bits) {
        std::uint32_t value = 0;
        if (bits == 0 || failed) return 0;
        if (next) {
            // Only whole bytes lie in the page's reader: any other width is refused, not read short.
            if (bits % 8 != 0 || bits > 32) {
                failed = true;
                return 0;
            }
            std::uint32_t const length = bits / 8;
            if (static_cast<std::size_t>(end - next) < length) {
                failed = exhausted = true;
                return 0;
            }
            std::uint64_t word = 0;
            std::memcpy(&word, next, sizeof word);  // The hosts we build for are little-endian.
            next += length;
            return static_cast<std::uint32_t>(word & ((std::uint64_t{1} << bits) - 1));
        }
        failed = bits > 32 || mdb_fbitbuf_fetch(&reader, &value, bits) != 0;
        return failed ? 0 : value;
    }
    std::uint64_t Position() const {
        return next ? start + static_cast<std::uint64_t>(next - first) : mdb_fbitbuf_position(&reader);
    }
    mdb_fbitbuf_tag_type reader;
    std::uint8_t const* first = nullptr;  // In the page: the list's first byte, the next one and the window's end.
    std::uint8_t const* next = nullptr;
    std::uint8_t const* end = nullptr;
    std::uint64_t start;
    bool exhausted = false;
    bool failed = false;
};

// The extra data that may follow each record, by network flags bits 3-4.
void SkipExtra(ListBits_t& bits, std::uint32_t netFlags) {
    switch ((netFlags >> 3) & 3u) {
        case 1: bits.Get(8); break;
        case 2: bits.Get(16); break;
        case 3:
            for (std::uint32_t n = (bits.Get(8) & 15u) + 1; n > 0 && !bits.failed; --n) bits.Get(8);
            break;
        default: break;
    }
}

// A position estimate: one byte with angle and ratio, or a ratio byte and an angle byte.
void ReadEstimate(ListBits_t& bits, std::uint8_t* angle, std::uint8_t* ratio) {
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
[[gnu::always_inline]] inline std::uint32_t LinkFlags(std::uint32_t attributes, std::uint32_t value, bool forward,
                                                      std::uint32_t level) {
    std::uint32_t flags = 0;
    if (attributes & 8u) flags |= forward ? MDB_ADJ_ONEWAY_ALONG : MDB_ADJ_ONEWAY_AGAINST;
    flags |= (level & 7u) << MDB_ADJ_LEVEL_SHIFT;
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
    std::uint8_t first = 0, second = 0;
    int const status = mdb_get_rushhour_cats(&view->nod, block, linkIndex, &first, &second);
    if (status == MDB_NONE) return MDB_DONE;  // Nothing there: the speed class stays.
    if (status != MDB_DONE) return status;
    std::uint32_t const category = route->cfg->adj_opt == 1 ? first : second;
    *flags = (*flags & ~(7u << MDB_ADJ_SPEED_SHIFT)) | (category & 7u) << MDB_ADJ_SPEED_SHIFT;
    *linkClass = 7;
    return MDB_DONE;
}

// The route search's configuration may ask for the rush-hour category; most reads are made without.
[[gnu::always_inline]] inline int RushHour(MDB_rte_nod_wa_type* view, RTE_wa_type const* route,
                                           MDB_rte_node_block_type const* block, std::uint32_t linkIndex,
                                           std::uint32_t* flags, std::uint32_t* linkClass) {
    if (!route || !route->cfg || route->cfg->adj_opt == 0 || !(NodHeader_t(&view->nod).NetFlags() & (1u << 14))) {
        return MDB_DONE;
    }
    return RushHourCategory(view, route, block, linkIndex, flags, linkClass);
}

bool CountedBlocks(RTE_wa_type const* route) {
    return route && route->blk_cache && route->cfg && route->cfg->blk_cache_cnt != 0;
}

// The id of an external neighbour of the list's node. The list's block header is at hand: only a route's block cache,
// which counts its hits, is asked for it again.
int ExternalId(MDB_rte_nod_wa_type* view, RTE_wa_type* route, MDB_rte_node_block_type const* block, std::uint32_t index,
               std::uint32_t* id) {
    if (CountedBlocks(route)) {
        MDB_rte_node_block_type header = *block;
        return rte_get_external_node_id(route, view, &header, index, id);
    }
    return mdb_nod_is_frmt2(&view->nod) ? mdb_get_extern_node_id_frmt2(&view->nod, block, index, id)
                                        : mdb_get_extern_node_id_frmt1(&view->nod, block, index, id);
}

std::uint32_t RunningDistance(std::uint64_t raw, std::uint32_t shift) {
    std::uint64_t distance = raw << shift;
    if (distance == 0) distance = shift > 2 ? 1ull << (shift - 2) : 1;
    return distance > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(distance);
}

// The link records and external ids of a format-1 block, read once for a whole list, together, and kept in the NOD
// part for the lists of the block's other nodes, which come one after the other. A route's caches, which count their
// hits, are asked instead; so is the file when the two tables cannot be read at once.
struct Tables1_t {
    bool Load(MDB_rte_nod_wa_type* view, MDB_rte_node_block_type const* block) {
        if (state == 0) [[unlikely]] {
            state = Read(view, block) ? 1 : 2;
        }
        return state == 1;
    }
    bool Read(MDB_rte_nod_wa_type* view, MDB_rte_node_block_type const* block) {
        NodHeader_t const h(&view->nod);
        size = h.LinkRecordSize();
        std::uint64_t const bytes = std::uint64_t{block->lnk_cnt} * size + 3ull * block->ext_cnt;
        std::uint64_t relative = 0;
        if (size < 5 || bytes > MDB_nod_link_tables_type::records_max ||
            !Shifted(block->blk_id, h.BlockShift(), &relative) || relative >= h.Node1Size()) {
            return false;
        }
        MDB_nod_link_tables_type* const kept = view->nod.link_tables.get();
        if (kept && kept->records_blk == block->blk_id && kept->records_bytes == bytes) {
            table = kept->records.data();
            return true;
        }
        std::uint8_t* into = own.data();
        if (kept) {
            // Emptied first: a failed read leaves nothing behind.
            kept->records_blk = ~std::uint32_t{0};
            if (kept->records.empty()) kept->records.resize(MDB_nod_link_tables_type::records_max);
            into = kept->records.data();
        }
        if (NodRead(&view->nod, view->nod.files[0], std::uint64_t{h.Node1Offset()} + relative + 9, into,
                    static_cast<std::uint32_t>(bytes)) != 0) {
            return false;
        }
        if (kept) {
            kept->records_blk = block->blk_id;
            kept->records_bytes = static_cast<std::uint32_t>(bytes);
        }
        table = into;
        return true;
    }
    int Link(MDB_rte_nod_wa_type* view, RTE_wa_type* route, MDB_rte_node_block_type const* block,
             rte_link_info_type* info) {
        if ((route && route->lnk_cache) || info->lnk_ndx >= block->lnk_cnt || !Load(view, block)) {
            return rte_get_link_info(view, route, info, block);
        }
        info->map_id = view->values.map_id;
        mdb_unpack_link_info_frmt1(table + std::size_t{info->lnk_ndx} * size, block, info);
        return 0;
    }
    int External(MDB_rte_nod_wa_type* view, RTE_wa_type* route, MDB_rte_node_block_type const* block,
                 std::uint32_t index, std::uint32_t* id) {
        if (CountedBlocks(route) || index >= block->ext_cnt || !Load(view, block)) {
            return ExternalId(view, route, block, index, id);
        }
        *id = U24(table, std::size_t{block->lnk_cnt} * size + 3 * index);
        return 0;
    }
    std::uint8_t const* table = nullptr;  // The kept tables, or `own` where the part keeps none.
    std::array<std::uint8_t, MDB_nod_link_tables_type::records_max> own;
    std::uint32_t size = 0;
    int state = 0;  // 0 not read, 1 read, 2 unreadable at once.
};

int ListFormat1(bool paged, MDB_rte_nod_wa_type* view, RTE_wa_type* route, MDB_rte_node_info_type const* node,
                MDB_rte_node_block_type const* block, std::uint8_t minLevel, MDB_adj_node_info_type* out,
                std::uint8_t capacity, std::uint8_t* count, std::uint32_t* end, std::uint32_t const* neighbour,
                std::uint32_t const* link, std::uint8_t allLevels) {
    NodHeader_t const h(&view->nod);
    if (node->rec_len == 0) return MDB_DONE;
    std::uint64_t relative = 0;
    if (!Shifted(node->node_id, h.NodeShift(), &relative)) return MDB_FAILED;
    ListBits_t bits(&view->nod, h.Node1Offset() + relative + node->rec_len, paged);
    std::uint32_t const netFlags = h.NetFlags();
    std::uint32_t const shift = (netFlags >> 5) & 7u;
    std::uint32_t const c1 = static_cast<std::uint32_t>(block->lon_base) & 0xFFu;
    std::uint32_t const c2 = static_cast<std::uint32_t>(block->lat_base) & 0xFFu;
    std::uint32_t const c3 = block->cnt3;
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
        if (record >= steps) return MDB_FAILED;
        std::uint32_t const head = bits.Get(16);
        last = (head >> 15) & 1u;
        bool const external = (head >> 14) & 1u;
        std::uint32_t const high = (head >> 8) & 0x3Fu;
        std::uint32_t target = 0xFFFFFFFF;
        std::uint32_t externalIndex = 0;
        if (external) {
            externalIndex = high == 63 ? bits.Get(8) : high;
        } else {
            std::uint32_t const value = (high << 8) | bits.Get(8);
            target = node->node_id + static_cast<std::uint32_t>(Signed(value, 14));
        }
        std::uint32_t const recordDirection = (head >> 6) & 1u;
        std::uint32_t recordLink = linkIndex;
        if (record == 0) {
            halfBearings = (head >> 7) & 1u;
            recordLink = bits.Get(8);
        } else if ((head >> 7) & 1u) {
            recordLink = bits.Get(8);
        }
        std::uint32_t raw = 0;
        bool estimate = false;
        std::uint32_t const highDistance = (head >> 3) & 3u;
        if (!((head >> 5) & 1u)) {
            raw = highDistance * 256 + bits.Get(8);
        } else if (highDistance == 3) {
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
        bool const continuation = record != 0 && recordLink == linkIndex && recordDirection == direction;
        if (!continuation) {
            if (!halfBearings) {
                bearing = bits.Get(8);
            } else if (!nibbleHeld) {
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
        if (bits.failed) return bits.exhausted ? cLonger : MDB_FAILED;
        linkIndex = recordLink;
        direction = recordDirection;
        running = continuation ? running + raw : raw;
        if (external && !continuation) {
            if (int const status = tables.External(view, route, block, externalIndex, &target)) return status;
        }
        if (!continuation) runFirst = target;
        std::uint32_t const level = head & 7u;
        bool keep = allLevels || level >= minLevel;
        if (keep && !allLevels && continuation && lastKeptValid && keptLink == linkIndex &&
            keptDirection == direction) {
            keep = false;
        }
        if (!keep) continue;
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
        if (int const status = RushHour(view, route, block, linkIndex, &flags, &linkClass)) return status;
        lastKeptValid = true;
        keptLink = linkIndex;
        keptDirection = direction;
        if ((neighbour && *neighbour != target) || (link && *link != info.lnk_ofs)) continue;
        if (*count >= capacity) return MDB_NO_ROOM;
        // Filled in place: an entry put together beside the array and copied in whole costs more than its fields.
        MDB_adj_node_info_type& entry = out[(*count)++];
        entry.adj_node = target;
        entry.adj_lnk_ofs = info.lnk_ofs;
        entry.adj_dist = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(std::uint64_t{RunningDistance(running, shift)} * 256, 0xFFFFFFFFu));
        entry.adj_dist_m = Metres(entry.adj_dist);
        entry.adj_flags = flags;
        entry.adj_lnk_ndx = static_cast<std::uint8_t>(linkIndex);
        entry.adj_bearing = static_cast<std::uint8_t>(bearing);
        entry.adj_est_angle = estimate ? angle : entry.adj_bearing;
        entry.adj_est_ratio = estimate ? ratio : 255;
        entry.adj_first_node = runFirst;
        entry.adj_rec_flags = 0;
        entry.adj_class =
            static_cast<std::uint8_t>(linkClass | (((attributes >> 11) & 15u) << 3) | (ferry ? 0x80u : 0u));
    }
    if (end) *end = static_cast<std::uint32_t>(bits.Position());
    return MDB_DONE;
}

}  // namespace

namespace {

[[gnu::always_inline]] inline bool Get(adj_prv_workarea_type* s, std::uint32_t* value, std::uint32_t bits) {
    *value = 0;
    if (bits == 0) return !s->failed;
    s->failed = s->failed || bits > 32 || mdb_fbitbuf_fetch(&s->bits, value, bits) != 0;
    return !s->failed;
}

[[gnu::always_inline]] inline std::uint32_t Take(adj_prv_workarea_type* s, std::uint32_t bits) {
    std::uint32_t value = 0;
    Get(s, &value, bits);
    return value;
}

[[gnu::always_inline]] inline bool Failed(adj_prv_workarea_type const* s) {
    return s->failed;
}

[[gnu::always_inline]] inline int Fetch(mdb_fbitbuf_tag_type* bits, std::uint32_t* value, std::uint32_t count) {
    return mdb_fbitbuf_fetch(bits, value, count);
}

constexpr std::uint64_t cNoPage = ~std::uint64_t{0};

// Where the list reader takes its bytes: in place in the NOD page that holds them, or else from a copy of the next
// few. Reading a list reads other nodes' records and lists, which may give the page's slot to another page; the
// reader then ends its window where it stands, and its next fill finds the bytes again.
struct ListSource_t {
    explicit ListSource_t(MDB_nod_wa_type const* part) : nod(part) {}
    // Whether the page that holds the window is still in its slot.
    bool Holds() const { return page_start == cNoPage || nod->pages->starts[slot] == page_start; }

    MDB_nod_wa_type const* nod;
    std::uint64_t base = 0;  // The stream position of `begin`.
    std::uint8_t const* begin = nullptr;
    std::uint64_t page_start = cNoPage;  // Of the page that holds the window; cNoPage for the copy.
    std::size_t slot = 0;
    bool failed = false;  // A fill found no more bytes; the reader's bits are 0 from then on.
    std::array<std::uint8_t, 64> copy;
};

struct Window_t {
    std::uint8_t const* next;
    std::uint8_t const* end;
};

// The bytes from `position` on: the rest of the page that holds them, or a copy of up to 64 read through the file
// where no page does. Empty where the file has none.
[[gnu::noinline]] Window_t NextWindow(ListSource_t& source, std::uint64_t position) {
    MDB_nod_wa_type const* nod = source.nod;
    source.base = position;
    std::uint32_t available = 0;
    if (std::uint8_t const* bytes = NodBytes(nod, nod->files[1], position, &available)) {
        MDB_nod_pages_type const& store = *nod->pages;
        source.slot = static_cast<std::size_t>(bytes - store.Bytes(0)) >> store.page_shift;
        source.page_start = store.starts[source.slot];
        source.begin = bytes;
        return {bytes, bytes + available};
    }
    source.page_start = cNoPage;
    source.begin = source.copy.data();
    std::uint32_t count = 0;
    mdb_fbitbuf_tag_type reader;
    if (NodBits(nod, nod->files[1], position, &reader) == MDB_DONE) {
        for (std::uint32_t value = 0; count < source.copy.size() && mdb_fbitbuf_fetch(&reader, &value, 8) == 0;) {
            source.copy[count++] = static_cast<std::uint8_t>(value);
        }
    }
    return {source.copy.data(), source.copy.data() + count};
}

// The list reader's register, least significant bit next, as the forward bit reader keeps it: `count` bits of whole
// bytes taken from the window, less those read.
struct Register_t {
    std::uint8_t const* next;
    std::uint8_t const* end;
    std::uint64_t word;
    std::uint32_t count;
};

[[gnu::always_inline]] inline void TopUp(Register_t& r) {
    std::uint64_t word = 0;
    std::memcpy(&word, r.next, sizeof word);  // The hosts we build for are little-endian.
    std::uint32_t const room = (64 - r.count) / 8;
    r.word |= (word << r.count) & (~std::uint64_t{0} >> (64 - r.count) % 8);
    r.next += room;
    r.count += 8 * room;
}

// At least `bits` bits in the register, near a window's end: byte by byte, then from the next window. It works on a
// copy of the register, so that the reader's own never needs an address.
[[gnu::noinline]] void Fill(ListSource_t& source, Register_t* r, std::uint32_t bits) {
    while (r->count < bits) {
        if (r->end - r->next >= 8) {
            TopUp(*r);
        } else if (r->next != r->end) {
            r->word |= std::uint64_t{*r->next++} << r->count;
            r->count += 8;
        } else {
            Window_t const window =
                NextWindow(source, source.base + static_cast<std::uint64_t>(r->next - source.begin));
            r->next = window.next;
            r->end = window.end;
            if (r->next == r->end) {
                source.failed = true;
                *r = {r->next, r->end, 0, 64};
                return;
            }
        }
    }
}

// The list reader's state: the node's coding and the record in hand, as locals of the reader that hold no address,
// so that they stay in registers. The steps below read it under the names of `adj_prv_workarea_type`.
struct Decoder_t {
    struct Entry_t {
        std::uint32_t adj_node = 0xFFFFFFFF;
        std::uint32_t adj_dist = 0;
        std::uint8_t adj_rec_flags = 0;
    };
    bool absolute = false;
    bool externals = false;
    bool external = false;
    bool has_neighbour = false, has_distance = false, has_link = false, has_bearing = false;
    std::uint32_t f = 0;
    std::uint8_t kind = 2, prev_kind = 2;
    std::uint8_t level = 6;
    std::uint8_t bearing_bits = 8;
    std::uint8_t flag_bits = 8;
    std::uint32_t prev_link = 0;
    std::uint32_t shift = 8;
    std::uint8_t shape_flag = 0;
    std::uint32_t external_index = 0;
    bool distance_flag_due = true;
    Entry_t entry;
    Register_t r;  // Set on the first window.
    ListSource_t* source = nullptr;
};

[[gnu::always_inline]] inline std::uint32_t Take(Decoder_t* d, std::uint32_t bits) {
    Register_t& r = d->r;
    if (r.count < bits) [[unlikely]] {
        if (r.end - r.next >= 8) {
            TopUp(r);
        } else {
            Register_t spill = r;
            Fill(*d->source, &spill, bits);
            r = spill;
        }
    }
    auto const value = static_cast<std::uint32_t>(r.word & ((std::uint64_t{1} << bits) - 1));
    r.word >>= bits;
    r.count -= bits;
    return value;
}

// The list reader looks at its source's failure once per record, after the record's bits.
[[gnu::always_inline]] inline bool Failed(Decoder_t const*) {
    return false;
}

[[gnu::always_inline]] inline int Fetch(Decoder_t* d, std::uint32_t* value, std::uint32_t count) {
    *value = Take(d, count);
    return MDB_DONE;
}

// The relative-coding record codes: kind, then which parts are present.
struct Code_t {
    std::uint8_t kind;
    bool neighbour, distance, link, bearing;
};
constexpr std::array<Code_t, 8> cCodes = {{{0, true, false, false, true},
                                           {2, false, false, false, true},
                                           {0, true, false, false, false},
                                           {2, false, false, false, false},
                                           {1, true, false, false, false},
                                           {1, true, true, false, false},
                                           {1, true, false, true, false},
                                           {1, true, true, true, true}}};

// The last answers of a pure function of two words, in a table of `Size` slots that each key's hash picks: neighbouring
// lists ask for the same few latitudes and bearings over and over.
template <class Value, std::size_t Size>
class Memo_t {
public:
    template <class Compute>
    Value Get(std::uint32_t a, std::uint32_t b, Compute const& compute) {
        std::uint64_t const key = std::uint64_t{a} << 32 | b;
        std::uint64_t const hash = key * 0x9E3779B97F4A7C15ull;
        Slot_t& slot = mSlots[(hash >> 40) & (Size - 1)];
        if (!slot.valid || slot.key != key) slot = {key, compute(), true};
        return slot.value;
    }

private:
    static_assert(std::has_single_bit(Size));
    struct Slot_t {
        std::uint64_t key;
        Value value;
        bool valid;
    };
    std::array<Slot_t, Size> mSlots{};
};

// The bearing from one position to another as the forward records derive it: a fixed-point angle of the
// cosine-scaled difference, turned so that north is 0 and east 64.
std::uint8_t DirectBearing(scposn_type const& from, scposn_type const& to, std::int32_t cosine) {
    auto const dlon =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(to.lon) - static_cast<std::uint32_t>(from.lon));
    auto const dlat =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(to.lat) - static_cast<std::uint32_t>(from.lat));
    std::int32_t const x = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(mdb_fxd_mul_s32(cosine, dlon)));
    thread_local Memo_t<std::int32_t, 4096> angles;
    std::int32_t const angle = angles.Get(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(dlat),
                                          [&] { return mdb_fxd_atan2_s32(x, dlat); });
    return static_cast<std::uint8_t>(((angle >> 23) - 127) >> 1);
}

std::int32_t MeanCosine(scposn_type const& a, scposn_type const& b) {
    auto const mean = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(a.lat) +
        static_cast<std::uint32_t>(
            static_cast<std::int32_t>(static_cast<std::uint32_t>(b.lat) - static_cast<std::uint32_t>(a.lat)) / 2));
    thread_local Memo_t<std::int32_t, 1024> cosines;
    return cosines.Get(0, static_cast<std::uint32_t>(mean), [&] { return mdb_fxd_cos_s32(mean); });
}
std::uint32_t StraightLength(scposn_type const& a, scposn_type const& b, std::int32_t cosine) {
    auto const dlon = static_cast<std::int32_t>(static_cast<std::uint32_t>(b.lon) - static_cast<std::uint32_t>(a.lon));
    auto const dlat = static_cast<std::int32_t>(static_cast<std::uint32_t>(b.lat) - static_cast<std::uint32_t>(a.lat));
    return mdb_seglen(dlon, dlat, cosine);
}

// Pending bearings take the mean of their own and the next known bearing, on the side that halves the gap.
void ResolvePending(MDB_adj_node_info_type* out, std::uint8_t count, std::uint8_t bearing) {
    for (std::uint8_t i = 0; i < count; ++i) {
        if ((out[i].adj_rec_flags & 0x0Cu) != cPending) continue;
        std::uint32_t const e = out[i].adj_bearing, b = bearing;
        auto const resolved = static_cast<std::uint8_t>(b < e ? ((e + b) >> 1) + 128 : (e + b) >> 1);
        out[i].adj_bearing = resolved;
        if (i + 1 < count && (out[i + 1].adj_rec_flags & 0x0Cu) == cPending) out[i + 1].adj_bearing = resolved;
        out[i].adj_rec_flags = static_cast<std::uint8_t>(out[i].adj_rec_flags & ~0x0Cu);
    }
}

}  // namespace

namespace {

// The coding of the node's list, and the position of its first byte: false when the map has no format-2 section or
// the list lies beyond what a position can name.
template <class S>
[[gnu::always_inline]] inline bool StartList(MDB_rte_adj_wa_type const* request, S* state, std::uint64_t* position) {
    NodHeader_t const h(request->nod);
    std::uint64_t relative = 0;
    if (!h.Format2() || !Shifted(request->node->node_id, h.NodeShift(), &relative)) return false;
    *position = std::uint64_t{h.Node2Offset()} + relative + request->node->rec_len;
    if (*position > 0xFFFFFFFFu) return false;
    state->absolute = request->node->node_flags & 0x20u;
    state->externals = request->node->node_flags & 0x40u;
    std::uint32_t const netFlags = h.NetFlags();
    std::uint32_t const s = (netFlags >> 5) & 7u;
    state->shift = (netFlags & (1u << 13)) ? 8 - s : 8 + s;
    state->prev_link = request->block->lnk_cnt;
    return true;
}

}  // namespace

int init_prv_wa(MDB_rte_adj_wa_type* request, adj_prv_workarea_type* state) {
    std::uint64_t position = 0;
    if (!StartList(request, state, &position)) return MDB_FAILED;
    return NodBits(request->nod, request->nod->files[1], position, &state->bits) != MDB_DONE ? MDB_FAILED : MDB_DONE;
}

namespace {

template <class S>
[[gnu::always_inline]] inline int FetchFlags(S* state, std::uint8_t first) {
    std::uint32_t const value = Take(state, state->flag_bits);
    if (Failed(state)) return MDB_FAILED;
    std::uint32_t f = value << (8 - state->flag_bits);
    if (state->flag_bits == 8) {
        state->level = static_cast<std::uint8_t>(f & 7u);
        if (!state->absolute && (f & 8u)) state->flag_bits = 4;
    }
    if (first) {
        if (f & 0x20u) state->bearing_bits = 4;
        bool const five = state->absolute ? true : (f & 0x40u) != 0;
        f = (f & ~0x20u) | (five ? 0x20u : 0u);
    }
    state->f = f;
    return MDB_DONE;
}

template <class S>
[[gnu::always_inline]] inline int Classify(S* state) {
    std::uint32_t const f = state->f;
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
    return MDB_DONE;
}

template <class S>
[[gnu::always_inline]] inline int ReadDistance(S* state) {
    state->shape_flag = 1;
    if (state->absolute && state->kind == 1 && state->distance_flag_due) {
        state->shape_flag = static_cast<std::uint8_t>(Take(state, 1));
        state->distance_flag_due = false;
    }
    std::uint32_t const c = Take(state, 4);
    std::uint32_t k = 0;
    while (k < 4 && ((c >> k) & 1u)) ++k;
    std::uint32_t const more = Take(state, 4 * (k + 1));
    std::uint32_t const value = (c >> (k + 1)) | (more << (4 - std::min<std::uint32_t>(k + 1, 4)));
    if (Failed(state)) return MDB_FAILED;
    std::uint64_t const raw = std::uint64_t{value} << state->shift;
    if (raw > 0xFFFFFFFFu) return MDB_FAILED;
    state->entry.adj_dist = static_cast<std::uint32_t>(raw);
    return MDB_DONE;
}

// The neighbour of a record of node `self`.
template <class S>
[[gnu::always_inline]] inline int ReadNeighbour(S* state, std::uint32_t self) {
    std::uint32_t group = Take(state, 9);
    if (!state->externals) group <<= 1;
    state->external = state->externals && (group & 1u);
    if (state->external) {
        state->external_index = group >> 1;
        return Failed(state) ? MDB_FAILED : MDB_DONE;
    }
    std::uint32_t const length = (group >> 1) & 7u;
    std::uint32_t const lowBits = state->externals ? 5 : 6;
    std::uint32_t const low = group >> 4;
    std::uint32_t const high = Take(state, length + (state->externals ? 2 : 1));
    if (Failed(state)) return MDB_FAILED;
    std::uint32_t const value = low | (high << lowBits);
    state->entry.adj_node = self + static_cast<std::uint32_t>(Signed(value, length + 7));
    state->entry.adj_rec_flags |= 2;
    return MDB_DONE;
}

template <class B>
[[gnu::always_inline]] inline int ReadPositionEstimate(B* bits, std::uint8_t* angle, std::uint8_t* ratio) {
    std::uint32_t b = 0, second = 0;
    if (Fetch(bits, &b, 8) != 0) return MDB_FAILED;
    if ((b >> 5) == 0) {
        if (Fetch(bits, &second, 8) != 0) return MDB_FAILED;
        *ratio = static_cast<std::uint8_t>(b * 8);
        *angle = static_cast<std::uint8_t>(second);
    } else {
        *angle = static_cast<std::uint8_t>(b * 8);
        *ratio = static_cast<std::uint8_t>(((b >> 5) + 8) * 16);
    }
    return MDB_DONE;
}

template <class B>
[[gnu::always_inline]] inline int SkipOptional(std::uint32_t netFlags, B* bits) {
    std::uint32_t value = 0;
    switch ((netFlags >> 3) & 3u) {
        case 1: return Fetch(bits, &value, 8);
        case 2: return Fetch(bits, &value, 16);
        case 3:
            if (Fetch(bits, &value, 8) != 0) return MDB_FAILED;
            for (std::uint32_t n = (value & 15u) + 1; n > 0; --n) {
                if (Fetch(bits, &value, 8) != 0) return MDB_FAILED;
            }
            return MDB_DONE;
        default: return MDB_DONE;
    }
}

}  // namespace

// The decoder's steps, each inlined into the list reader and kept whole for the walks.
int fetch_adj_flags(adj_prv_workarea_type* state, std::uint8_t first) {
    return FetchFlags(state, first);
}

int classify_adj_type_frmt2(adj_prv_workarea_type* state) {
    return Classify(state);
}

int read_adj_dist_frmt2(adj_prv_workarea_type* state) {
    return ReadDistance(state);
}

int read_adj_node_frmt2(MDB_rte_adj_wa_type* request, adj_prv_workarea_type* state) {
    return ReadNeighbour(state, request->node->node_id);
}

int read_posn_est(mdb_fbitbuf_tag_type* bits, std::uint8_t* angle, std::uint8_t* ratio) {
    return ReadPositionEstimate(bits, angle, ratio);
}

int read_opt_adj_data(MDB_nod_wa_type* nod, mdb_fbitbuf_tag_type* bits) {
    return SkipOptional(NodHeader_t(nod).NetFlags(), bits);
}

namespace {

// The block of an external neighbour, found by its position in the node section, with its digest: in the search's memo
// of nodes, in the NOD part's found blocks, or else read into `block`. Null when none is found; what it points to holds
// until the next search for a block.
MDB_rte_node_block_type const* NeighbourBlock(MDB_rte_nod_wa_type const* view, RTE_wa_type* route, MDB_nod_wa_type* nod,
                                              std::uint32_t nodeId, MDB_rte_node_block_type* block,
                                              std::uint32_t* digest) {
    scposn_type posn;
    if (MDB_rte_node_block_type const* known = route ? rte_node_memo_place(route, view, nodeId, &posn) : nullptr) {
        *digest = BlockDigest(known);
        return known;
    }
    NodHeader_t const h(nod);
    std::uint64_t relative = 0;
    if (!Shifted(nodeId, h.NodeShift(), &relative)) return nullptr;
    // The caches hold exact copies of what was read, so they serve here too.
    if (MDB_nod_found_block_type const* found = mdb_found_node_block_frmt2(nod, static_cast<std::uint32_t>(relative))) {
        *digest = found->blk_digest;
        return &found->block;
    }
    MDB_rte_blk_lctn_type location;
    if (mdb_find_node_block_frmt2(nod, static_cast<std::uint32_t>(relative), &location, block) != MDB_DONE)
        return nullptr;
    if (location.blk_id < 0) return nullptr;
    *digest = BlockDigest(block);
    return block;
}

// The set of a node among the kept forward records' entries. Four node ids share a set: a reading through the node
// section goes from set to set, and the records that its reverse records look back at lie in the sets it passed a
// moment before.
[[gnu::always_inline]] inline MDB_nod_forward_type* SetOf(MDB_nod_forward_type* entries, std::uint32_t node) {
    constexpr std::size_t sets = MDB_nod_forwards_type::entry_cnt / MDB_nod_forwards_type::way_cnt;
    return entries + (node >> 2) % sets * MDB_nod_forwards_type::way_cnt;
}

// The set of entries that a node's forward records may be kept in, its room taken when `keep` asks for it; null when
// the part keeps none.
[[gnu::always_inline]] inline MDB_nod_forward_type* ForwardSet(MDB_nod_wa_type const* nod, std::uint32_t node,
                                                               bool keep) {
    if (!nod->forwards) return nullptr;
    std::vector<MDB_nod_forward_type>& entries = nod->forwards->entries;
    if (entries.empty()) {
        if (!keep) return nullptr;
        entries.resize(MDB_nod_forwards_type::entry_cnt);
    }
    return SetOf(entries.data(), node);
}

// The kept forward records where their room is taken, which then stays where it is; null where it is not yet.
[[gnu::always_inline]] inline MDB_nod_forward_type* KeptEntries(MDB_nod_wa_type const* nod) {
    return nod->forwards && !nod->forwards->entries.empty() ? nod->forwards->entries.data() : nullptr;
}

// Keeps a node's first forward record towards a neighbour at the front of the node's set, in place of an older record
// of the same pair or else of the set's oldest.
[[gnu::always_inline]] inline void KeepForward(MDB_nod_forward_type* set, MDB_nod_forward_type const& record) {
    std::size_t way = 0;
    while (way + 1 < MDB_nod_forwards_type::way_cnt &&
           !(set[way].node == record.node && set[way].neighbour == record.neighbour)) {
        ++way;
    }
    static_assert(MDB_nod_forwards_type::way_cnt == 4);
    switch (way) {  // The older entries move back one place, one by one: a loop would become a call.
        case 3: set[3] = set[2]; [[fallthrough]];
        case 2: set[2] = set[1]; [[fallthrough]];
        case 1: set[1] = set[0]; break;
        default: break;
    }
    set[0] = record;
}

// A node's first forward record towards a neighbour in the node's set, as a list read against the same block kept
// it; null when none.
[[gnu::always_inline]] inline MDB_nod_forward_type const* KeptIn(MDB_nod_forward_type const* set, std::uint32_t node,
                                                                 std::uint32_t neighbour, std::uint32_t blockId,
                                                                 std::uint32_t digest) {
    for (std::size_t way = 0; way < MDB_nod_forwards_type::way_cnt; ++way) {
        MDB_nod_forward_type const& slot = set[way];
        if (slot.node == node && slot.neighbour == neighbour) {
            return slot.blk_id == blockId && slot.blk_digest == digest ? &slot : nullptr;
        }
    }
    return nullptr;
}

MDB_nod_forward_type const* KeptForward(MDB_nod_wa_type const* nod, std::uint32_t node, std::uint32_t neighbour,
                                        MDB_rte_node_block_type const* block, std::uint32_t digest) {
    MDB_nod_forward_type const* set = ForwardSet(nod, node, false);
    return set ? KeptIn(set, node, neighbour, block->blk_id, digest) : nullptr;
}

// The NOD part's table of a format-2 block's links, emptied when the block takes another's place; null when the
// part keeps none.
MDB_nod_link_table_type* LinkTable(MDB_rte_nod_wa_type* view, MDB_rte_node_block_type const* block,
                                   std::uint32_t digest) {
    MDB_nod_link_tables_type* store = view->nod.link_tables.get();
    if (!store) return nullptr;
    constexpr std::size_t ways = MDB_nod_link_tables_type::way_cnt;
    if (store->tables.empty()) store->tables.resize(MDB_nod_link_tables_type::table_cnt);
    // The lists of a block's nodes come one after the other.
    if (MDB_nod_link_table_type& last = store->tables[store->last];
        last.blk_id == block->blk_id && last.blk_digest == digest) {
        last.used = ++store->clock;
        return &last;
    }
    std::uint32_t const hash = block->blk_id * 0x9E3779B1u;
    std::size_t const first = (hash ^ (hash >> 16)) % (MDB_nod_link_tables_type::table_cnt / ways) * ways;
    MDB_nod_link_table_type* oldest = &store->tables[first];
    for (std::size_t way = first; way < first + ways; ++way) {
        MDB_nod_link_table_type& table = store->tables[way];
        if (table.blk_id == block->blk_id && table.blk_digest == digest) {
            table.used = ++store->clock;
            store->last = way;
            return &table;
        }
        if (table.used < oldest->used) oldest = &table;
    }
    store->last = static_cast<std::size_t>(oldest - store->tables.data());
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
    if (table->externals_read < 0) {
        table->externals_read =
            static_cast<std::int8_t>(mdb_get_extern_node_ids_frmt2(&view->nod, block, table->externals.data()));
    }
    if (table->externals_read != 0 || index >= block->ext_cnt) {
        return mdb_get_extern_node_id_frmt2(&view->nod, block, index, id);
    }
    *id = table->externals[index];
    return MDB_DONE;
}

// The block's links that the table lacks, from one read, each with its run's line type: the first time from the
// block's first link on, later from `first` on; up to the first that does not decode, which the caller reads alone.
void FillTable(MDB_rte_nod_wa_type* view, MDB_nod_link_table_type* table, MDB_rte_node_block_type const* block,
               std::uint32_t first) {
    // A few blocks have more than 64 links; the rest wait for their turn.
    std::vector<mdb_rte_link_info_frmt2_type>& links = view->nod.link_tables->decoded;
    if (links.empty()) links.resize(64);
    std::uint32_t count = 0;
    if (!table->filled && first < links.size()) first = 0;
    table->filled = true;
    if (first >= table->links.size() ||
        mdb_get_links_frmt2(&view->nod, block, first, links.data(), static_cast<std::uint32_t>(links.size()), &count) !=
            MDB_DONE) {
        return;
    }
    MDB_rte_link_type_frmt2_type run{-1, 0, 0};
    // Taken once: the stores into the table could otherwise be the vectors' own fields.
    mdb_rte_link_info_frmt2_type const* const decoded = links.data();
    MDB_nod_link_table_type::link_type* const entries = table->links.data();
    std::uint8_t* const known = table->known.data();
    for (std::uint32_t k = 0; k < count; ++k) {
        std::uint32_t const i = first + k;
        if (known[i]) continue;
        // A run covers the links from its first to its end: the type cache would answer with it again.
        if (!(run.lnk_type >= 0 && run.first_lnk <= i && i < run.end_lnk) &&
            mdb_find_link_type_frmt2(&view->nod, block, i, &run) != MDB_DONE) {
            return;
        }
        mdb_rte_link_info_frmt2_type const& link = decoded[k];
        entries[i] = {link.lnk_ofs, link.lnk_val, static_cast<std::uint16_t>(link.lnk_attr), run.lnk_type};
        known[i] = 1;
    }
}

// Link `index` of the block into the table, which lacks it.
int TableLinkFill(MDB_rte_nod_wa_type* view, MDB_nod_link_table_type* table, MDB_rte_node_block_type const* block,
                  std::uint32_t index, rte_link_info_type* info) {
    FillTable(view, table, block, index);
    if (table->known[index]) return MDB_DONE;
    if (int const status = rte_get_link_info(view, nullptr, info, block)) return status;
    MDB_rte_link_type_frmt2_type run;
    if (int const status = mdb_find_link_type_frmt2(&view->nod, block, index, &run)) return status;
    table->links[index] = {info->lnk_ofs, info->lnk_val, info->lnk_attr, run.lnk_type};
    table->known[index] = 1;
    return MDB_DONE;
}

// Link `index` of the block and its run's line type, through the table.
[[gnu::always_inline]] inline int TableLink(MDB_rte_nod_wa_type* view, MDB_nod_link_table_type* table,
                                            MDB_rte_node_block_type const* block, std::uint32_t index,
                                            rte_link_info_type* info, std::int16_t* type) {
    if (index >= table->links.size()) return MDB_FAILED;
    if (!table->known[index]) {
        if (int const status = TableLinkFill(view, table, block, index, info)) return status;
    }
    MDB_nod_link_table_type::link_type const& l = table->links[index];
    info->map_id = view->values.map_id;
    info->lnk_ofs = l.lnk_ofs;
    info->lnk_val = l.lnk_val;
    info->lnk_attr = l.lnk_attr;
    *type = l.lnk_type;
    return MDB_DONE;
}

// The index of the block's first link with that offset, all ones when none has it; false when some link of the
// block does not decode.
bool TableOffset(MDB_rte_nod_wa_type* view, MDB_nod_link_table_type* table, MDB_rte_node_block_type const* block,
                 std::uint32_t offset, std::uint32_t* index) {
    *index = 0xFFFFFFFF;
    for (std::uint32_t i = 0; i < block->lnk_cnt; ++i) {
        if (!table->known[i]) {
            rte_link_info_type info;
            info.blk_id = block->blk_id;
            info.lnk_ndx = static_cast<std::uint8_t>(i);
            std::int16_t type = 0;
            if (TableLink(view, table, block, i, &info, &type) != MDB_DONE) return false;
        }
        if (table->links[i].lnk_ofs == offset) {
            *index = i;
            return true;
        }
    }
    return true;
}

bool CountedLinks(RTE_wa_type const* route) {
    return route && route->lnk_cache && route->cfg && route->cfg->lnk_cache_cnt != 0;
}

}  // namespace

namespace {

// A forward record's neighbour position and the cosine of the mean latitude, its direct bearing where it codes no
// distance, and the pair of link index and bearing of the first forward record over a link. The list reader hands
// over what it holds in registers; a search's memo of nodes gives an external neighbour's position where it knows it.
[[gnu::always_inline]] inline int ForwardDistBearing(MDB_rte_nod_wa_type const* view, RTE_wa_type* route,
                                                     MDB_rte_adj_wa_type const* request, adj_prv_workarea_type* state,
                                                     std::uint32_t node, bool external, bool hasDistance,
                                                     bool forwardSeen, std::uint32_t linkIndex, std::uint8_t* bearing,
                                                     scposn_type* position, std::int32_t* cosine) {
    scposn_type posn;
    if (request->known && request->known->node_id == node) {
        posn = request->known->posn;
    } else if (!(external && route && rte_node_memo_place(route, view, node, &posn)) &&
               mdb_get_node_posn_frmt2(request->nod, external ? nullptr : request->block, node, &posn) != MDB_DONE) {
        return MDB_FAILED;  // An external neighbour's block is found through the location index.
    }
    *position = posn;
    *cosine = MeanCosine(request->node->posn, posn);
    if (!hasDistance) *bearing = DirectBearing(request->node->posn, posn, *cosine);
    if (!forwardSeen) {
        if (state->pair_cnt >= cMaxPairs) return MDB_NO_ROOM;
        // Each byte from where it was made: a pair read back from the record's two bytes would wait on their stores.
        std::array<std::uint8_t, 2>& pair = state->pairs[state->pair_cnt++];
        pair[0] = static_cast<std::uint8_t>(linkIndex);
        pair[1] = *bearing;
    }
    return MDB_DONE;
}

// The index in the list's block of the link that a neighbour of another block names by its offset. A list read with
// a route's link cache takes its links through that cache and not the block's table, so the table would be made for
// this one link, in the place of one that another list still uses: the block's link offsets are scanned instead, as
// they are where the table cannot answer.
int LinkInBlock(MDB_rte_nod_wa_type* view, RTE_wa_type const* route, MDB_rte_adj_wa_type const* request,
                adj_prv_workarea_type* state, std::uint32_t offset, std::uint32_t* index) {
    MDB_nod_link_table_type* table = nullptr;
    if (!CountedLinks(route)) {
        table = state->link_table;
        if (!table || table->blk_id != request->block->blk_id || table->blk_digest != state->block_digest) {
            table = state->link_table = LinkTable(view, request->block, state->block_digest);
        }
    }
    if (!(table && TableOffset(view, table, request->block, offset, index))) {
        if (int const read = mdb_find_link_by_offset_frmt2(request->nod, request->block, offset, index)) return read;
    }
    return *index == 0xFFFFFFFF ? 1 : 0;
}

}  // namespace

int fetch_forward_dist_bearing_frmt2(MDB_rte_adj_wa_type* request, adj_prv_workarea_type* state) {
    return ForwardDistBearing(nullptr, nullptr, request, state, state->entry.adj_node, state->external,
                              state->has_distance, state->forward_seen, state->entry.adj_lnk_ndx,
                              &state->entry.adj_bearing, &state->neighbour_posn, &state->cosine);
}

int fetch_reverse_dist_idx_frmt2(MDB_rte_nod_wa_type* view, MDB_rte_adj_wa_type* request, adj_prv_workarea_type* state,
                                 RTE_wa_type* route) {
    // The neighbour's block: this one, or for an external neighbour the one its position finds, which is copied
    // only when its list must be read.
    MDB_rte_node_block_type header;
    MDB_rte_node_block_type const* neighbourBlock = request->block;
    std::uint32_t digest = state->block_digest;
    if (state->external &&
        !(neighbourBlock = NeighbourBlock(view, route, request->nod, state->entry.adj_node, &header, &digest))) {
        return MDB_FAILED;
    }
    std::uint32_t const neighbourBlockId = neighbourBlock->blk_id;
    std::uint32_t const self = request->node->node_id;
    MDB_adj_node_info_type forward;
    bool const memo = route && rte_node_memo_on(route);  // It answers in place of the kept records.
    if (MDB_nod_forward_type const* kept =
            memo ? nullptr : KeptForward(request->nod, state->entry.adj_node, self, neighbourBlock, digest)) {
        forward.adj_dist = kept->dist;
        forward.adj_lnk_ofs = kept->lnk_ofs;
        forward.adj_lnk_ndx = kept->lnk_ndx;
        forward.adj_est_angle = kept->est_angle;
        forward.adj_est_ratio = kept->est_ratio;
        forward.adj_flags = kept->estimate ? std::uint32_t{MDB_ADJ_ESTIMATE} : 0u;
    } else if (!(memo && rte_node_memo_forward(route, view, state->entry.adj_node, *neighbourBlock, self, &forward))) {
        MDB_rte_node_block_type own = *neighbourBlock;
        MDB_rte_node_info_type neighbour;
        neighbour.node_id = state->entry.adj_node;
        if (int const status = mdb_rte_get_node_info_frmt2(request->nod, &own, &neighbour, 0)) return status;
        std::uint8_t found = 0;
        std::uint8_t const kindForward = 1;
        MDB_rte_adj_wa_type inner{request->nod, &neighbour, &own,    0, &forward,     1, &found,
                                  nullptr,      &self,      nullptr, 0, &kindForward, 0};
        int const status = rte_get_node_adj_list_frmt2(view, &inner, route);
        if (status != MDB_DONE && !(status == MDB_NONE && found == 1)) return status;
        if (found != 1) return MDB_FAILED;
    }
    std::uint32_t linkIndex = forward.adj_lnk_ndx;
    if (neighbourBlockId != request->block->blk_id) {
        // The neighbour's link index counts in its own block: find the link by its offset in this one.
        if (int const status = LinkInBlock(view, route, request, state, forward.adj_lnk_ofs, &linkIndex)) return status;
    }
    state->entry.adj_dist = forward.adj_dist;
    state->entry.adj_lnk_ndx = static_cast<std::uint8_t>(linkIndex);
    state->entry.adj_est_angle = static_cast<std::uint8_t>(forward.adj_est_angle + 128);
    state->entry.adj_est_ratio = forward.adj_est_ratio;
    state->entry.adj_flags |= forward.adj_flags & MDB_ADJ_ESTIMATE;
    return MDB_DONE;
}

namespace {

// The direct bearing towards the neighbour that a search passed over, once a record takes it over.
int LazyBearing(MDB_rte_adj_wa_type* request, adj_prv_workarea_type* state, std::uint8_t* bearing) {
    MDB_rte_node_block_type own;
    MDB_rte_node_block_type const* block = request->block;
    std::uint32_t digest = 0;
    if (state->lazy_external &&
        !(block = NeighbourBlock(nullptr, nullptr, request->nod, state->lazy_node, &own, &digest)))
        return MDB_FAILED;
    MDB_rte_node_info_type neighbour;
    neighbour.node_id = state->lazy_node;
    if (int const status = mdb_rte_get_node_info_frmt2(request->nod, block, &neighbour, 0)) return status;
    *bearing = DirectBearing(request->node->posn, neighbour.posn, MeanCosine(request->node->posn, neighbour.posn));
    state->lazy = false;
    return MDB_DONE;
}

}  // namespace

namespace {

// What the forward and reverse record readers read of the record in hand, written where they are called.
[[gnu::always_inline]] inline void Hand(adj_prv_workarea_type* state, Decoder_t const& d, std::uint32_t node,
                                        std::uint32_t linkIndex, std::uint8_t bearing, std::uint32_t flags,
                                        bool forwardSeen) {
    state->external = d.external;
    state->has_distance = d.has_distance;
    state->forward_seen = forwardSeen;
    state->entry.adj_node = node;
    state->entry.adj_lnk_ndx = static_cast<std::uint8_t>(linkIndex);
    state->entry.adj_bearing = bearing;
    state->entry.adj_flags = flags;
}

// What a list reader asks of the whole list, read once from the request: its block and output, the filters with the
// values they ask for, and the tests that the map's flags decide.
struct ListAsk_t {
    MDB_rte_node_block_type const* block;
    MDB_adj_node_info_type* out;
    std::uint32_t netFlags, self, linkCount, externalCount, blockId, digest;
    std::uint8_t minLevel, capacity;
    bool allLevels;
    bool byNeighbour, byLink, byKind;
    std::uint32_t neighbourWanted, linkWanted;
    std::uint8_t kindAsked;
    bool rawOnly;       // A search for one neighbour's forward record.
    bool keepForwards;  // Whether the NOD part's kept forward records serve the list: not in a search with a memo.
    bool rushHour;
    bool optional;  // Whether the map's records carry optional data after their fields.
};

// What carries over from one record of the list to the next: the runs of records along a link, and the link in hand.
struct ListRun_t {
    bool forwardSeen = false, reverseSeen = false;
    std::uint32_t forwardFirst = 0xFFFFFFFF, reverseFirst = 0xFFFFFFFF;  // The neighbours of the runs' first records.
    std::uint32_t prevLink = 0;
    std::uint8_t prevBearing = 0;
    std::int32_t firstBearing = -1;
    std::uint64_t running = 0;
    bool lazy = false;
    bool pendingStored = false;  // Whether some stored entry may still wait for its bearing.
    // The link of the records in hand, read once for a run of records with its index.
    std::int32_t linkRead = -1;
    std::int16_t linkType = static_cast<std::int16_t>(cNoType);
    std::uint32_t linkOffset = 0xFFFFFFFF;
    // Words, not halves: a field read whole where it was stored in part would wait for the store to retire.
    std::uint32_t linkValue = 0, linkAttributes = 0;
};

// The record in hand, as the list reader's steps work it out.
struct ListRecord_t {
    std::uint32_t node = 0, distance = 0, linkIndex = 0, flags = 0;
    std::uint8_t bearing = 0, estimateAngle = 0, estimateRatio = 0, recordFlags = 0;
    bool kind1 = false;
    bool pending = false;  // A relative record without a bearing, which takes one from the records around it.
    bool lazy = false;     // A forward record whose direct bearing waits until a record takes it over.
    MDB_nod_forward_type* set = nullptr;  // The kept forward records that it adds to or looks up.
    scposn_type neighbourPosition{};
    std::int32_t cosine = 0;
    std::int16_t type = static_cast<std::int16_t>(cNoType);  // The link's line type and attributes.
    std::uint32_t attributes = 0;
};

// What the request asks of the whole list. A `Whole` list is asked for without a filter.
template <bool Whole>
[[gnu::always_inline]] inline ListAsk_t AskOf(MDB_rte_adj_wa_type const* request, RTE_wa_type const* route,
                                              std::uint32_t netFlags, std::uint32_t digest) {
    MDB_rte_node_block_type const* block = request->block;
    ListAsk_t ask;
    ask.block = block;
    ask.out = request->out;
    ask.netFlags = netFlags;
    ask.self = request->node->node_id;
    ask.linkCount = block->lnk_cnt;
    ask.externalCount = block->ext_cnt;
    ask.blockId = block->blk_id;
    ask.digest = digest;
    ask.minLevel = request->min_level;
    ask.capacity = request->capacity;
    ask.allLevels = request->all_levels;
    // The filters, each with the value it asks for.
    ask.byNeighbour = !Whole && request->neighbour;
    ask.byLink = !Whole && request->link;
    ask.byKind = !Whole && request->kind;
    ask.neighbourWanted = ask.byNeighbour ? *request->neighbour : 0;
    ask.linkWanted = ask.byLink ? *request->link : 0;
    ask.kindAsked = ask.byKind ? *request->kind : 0;
    ask.rawOnly = ask.byNeighbour && ask.byKind && ask.kindAsked == 1;
    ask.keepForwards = !(route && rte_node_memo_on(route));
    ask.rushHour = route && route->cfg && route->cfg->adj_opt != 0 && (netFlags & (1u << 14));
    ask.optional = (netFlags >> 3) & 3u;
    return ask;
}

// The block's table of links and external ids, found again or made for it.
[[gnu::always_inline]] inline MDB_nod_link_table_type* BlockTable(MDB_rte_nod_wa_type* view,
                                                                  adj_prv_workarea_type& state, ListAsk_t const& ask) {
    MDB_nod_link_table_type* table = state.link_table;
    if (!table || table->blk_id != ask.blockId || table->blk_digest != ask.digest) {
        table = state.link_table = LinkTable(view, ask.block, ask.digest);
    }
    return table;
}

// The flags of the next record.
[[gnu::always_inline]] inline void ReadFlags(Decoder_t& d, ListSource_t const& source, bool first) {
    if (!source.Holds()) d.r.end = d.r.next;
    d.entry = {};
    d.external = false;
    FetchFlags(&d, first);
}

// The record code of a relative list's flags, which names the record's kind and parts.
[[gnu::always_inline]] inline std::uint32_t RelativeCode(Decoder_t const& d) {
    return (d.f >> 4) & 7u;
}

// The fields of the record in hand after its flags, to its optional data: false when they do not decode. A relative
// record's `Code` is a constant, so its reader tests none of the parts that the code decides; an absolute record's
// (`Code` < 0) is worked out from its flags.
template <int Code>
[[gnu::always_inline]] inline bool ReadFields(Decoder_t& d, ListSource_t const& source, ListAsk_t const& ask,
                                              ListRun_t& run, ListRecord_t& rec) {
    if constexpr (Code < 0) {
        Classify(&d);
    } else {
        constexpr Code_t code = cCodes[Code];
        d.kind = code.kind;
        d.has_neighbour = code.neighbour;
        d.has_distance = code.distance;
        d.has_link = code.link;
        d.has_bearing = code.bearing;
    }
    rec.linkIndex = run.prevLink;
    if (d.has_link) {
        rec.linkIndex = Take(&d, 8);
        d.distance_flag_due = true;
    } else if (!d.has_neighbour) {
        rec.linkIndex = ask.linkCount;
    }
    if (rec.linkIndex != run.prevLink) run.forwardSeen = false;
    rec.bearing = run.prevBearing;
    if (d.has_bearing) {
        rec.bearing = static_cast<std::uint8_t>(Take(&d, d.bearing_bits) << (8 - d.bearing_bits));
    } else if (d.kind == 2) {
        if (d.absolute) return false;
        rec.pending = true;
    }
    if (d.has_distance && ReadDistance(&d) != MDB_DONE) return false;
    if (d.has_neighbour) ReadNeighbour(&d, ask.self);
    if (d.absolute && (d.f & 8u)) {
        ReadPositionEstimate(&d, &rec.estimateAngle, &rec.estimateRatio);
        rec.flags |= MDB_ADJ_ESTIMATE;
    }
    if (ask.optional) SkipOptional(ask.netFlags, &d);
    if (source.failed) return false;
    rec.node = d.entry.adj_node;
    rec.distance = d.entry.adj_dist;
    rec.kind1 = d.kind == 1;
    return true;
}

// The id of an external neighbour: a whole list takes it from the block's table, as its links.
[[gnu::always_inline]] inline int ExternalNode(MDB_rte_nod_wa_type* view, RTE_wa_type* route,
                                               adj_prv_workarea_type& state, ListAsk_t const& ask, Decoder_t const& d,
                                               ListRecord_t& rec) {
    MDB_nod_link_table_type* const table =
        !ask.rawOnly && !CountedBlocks(route) ? BlockTable(view, state, ask) : nullptr;
    if (table && table->externals_read == 0 && d.external_index < ask.externalCount) {
        rec.node = table->externals[d.external_index];  // The table has them all.
        return MDB_DONE;
    }
    std::uint32_t id = rec.node;
    if (int const status = table ? TableExternal(view, table, ask.block, d.external_index, &id)
                                 : ExternalId(view, route, ask.block, d.external_index, &id)) {
        return status;
    }
    rec.node = id;
    return MDB_DONE;
}

// A relative reverse record's distance, link and estimate, which it borrows from its neighbour's first forward record
// towards this node, and its bearing where it codes none: the reverse of the bearing of this node's first forward
// record over the same link.
[[gnu::always_inline]] inline int BorrowReverse(MDB_rte_nod_wa_type* view, MDB_rte_adj_wa_type* request,
                                                RTE_wa_type* route, adj_prv_workarea_type& state, ListAsk_t const& ask,
                                                Decoder_t const& d, ListRun_t& run, ListRecord_t& rec) {
    // A neighbour whose record is kept needs no reader. Of an external neighbour, the block is found by its position
    // and the link by its offset in this block.
    MDB_nod_forward_type const* kept = nullptr;
    std::uint32_t keptBlock = ask.blockId;
    if (rec.set && !d.external) {
        kept = KeptIn(rec.set, rec.node, ask.self, ask.blockId, ask.digest);
    } else if (rec.set) {
        MDB_rte_node_block_type header;
        std::uint32_t neighbourDigest = 0;
        if (MDB_rte_node_block_type const* other =
                NeighbourBlock(view, route, request->nod, rec.node, &header, &neighbourDigest)) {
            keptBlock = other->blk_id;
            kept = KeptIn(rec.set, rec.node, ask.self, keptBlock, neighbourDigest);
        }
    }
    if (kept) {
        rec.distance = kept->dist;
        std::uint32_t linkIndex = kept->lnk_ndx;
        rec.estimateAngle = static_cast<std::uint8_t>(kept->est_angle + 128);
        rec.estimateRatio = kept->est_ratio;
        if (kept->estimate) rec.flags |= MDB_ADJ_ESTIMATE;
        if (keptBlock != ask.blockId) {
            if (int const status = LinkInBlock(view, route, request, &state, kept->lnk_ofs, &linkIndex)) return status;
        }
        rec.linkIndex = linkIndex;
    } else {
        Hand(&state, d, rec.node, rec.linkIndex, rec.bearing, rec.flags, run.forwardSeen);
        if (int const status = fetch_reverse_dist_idx_frmt2(view, request, &state, route)) return status;
        rec.distance = state.entry.adj_dist;
        rec.linkIndex = state.entry.adj_lnk_ndx;
        rec.estimateAngle = state.entry.adj_est_angle;
        rec.estimateRatio = state.entry.adj_est_ratio;
        rec.flags = state.entry.adj_flags;
    }
    if (d.kind != d.prev_kind || rec.linkIndex != run.prevLink) run.reverseSeen = false;
    if (!run.reverseSeen && !d.has_bearing) {
        std::int32_t pair = -1;
        for (std::uint8_t i = 0; i < state.pair_cnt && pair < 0; ++i) {
            if (state.pairs[i][0] == rec.linkIndex) pair = i;
        }
        if (pair < 0) return MDB_FAILED;
        rec.bearing = static_cast<std::uint8_t>(state.pairs[static_cast<std::size_t>(pair)][1] - 128);
    }
    return MDB_DONE;
}

// A relative forward record's neighbour position and the cosine of the mean latitude, and its direct bearing where it
// codes none. A search for one neighbour's forward record needs no other neighbour's position: their direct bearings
// wait until a record takes one over.
[[gnu::always_inline]] inline int ForwardPosition(MDB_rte_nod_wa_type const* view, RTE_wa_type* route,
                                                  MDB_rte_adj_wa_type* request, adj_prv_workarea_type& state,
                                                  ListAsk_t const& ask, Decoder_t const& d, ListRun_t const& run,
                                                  ListRecord_t& rec) {
    if (ask.rawOnly && rec.node != ask.neighbourWanted) {
        if (!d.has_bearing && !d.has_distance) {
            rec.lazy = true;
            state.lazy_node = rec.node;
            state.lazy_external = d.external;
        } else if (!d.has_bearing) {
            rec.lazy = run.lazy;
        }
        return MDB_DONE;
    }
    if (!d.has_bearing && d.has_distance && run.lazy) {
        state.lazy = true;
        std::uint8_t direct = rec.bearing;
        if (int const status = LazyBearing(request, &state, &direct)) return status;
        rec.bearing = direct;
    }
    return ForwardDistBearing(view, route, request, &state, rec.node, d.external, d.has_distance, run.forwardSeen,
                              rec.linkIndex, &rec.bearing, &rec.neighbourPosition, &rec.cosine);
}

// The record's place in the runs along a link: true where it continues a run rather than starting the forward or the
// reverse one. A record with a neighbour or a bearing also gives the stored entries that wait for a bearing theirs.
[[gnu::always_inline]] inline bool MarkRuns(ListAsk_t const& ask, Decoder_t& d, ListRun_t& run, ListRecord_t const& rec,
                                            bool first, std::uint8_t count) {
    if (d.has_neighbour || d.has_bearing) {
        run.lazy = rec.lazy;
        run.prevLink = rec.linkIndex;
        run.prevBearing = rec.bearing;
        d.prev_kind = d.kind;
        if (first) run.firstBearing = rec.bearing;
        if (run.pendingStored) ResolvePending(ask.out, count, rec.bearing);
        run.pendingStored = false;
    }
    if (!d.has_neighbour) return false;
    if (rec.kind1 && !run.forwardSeen) {
        run.forwardSeen = true;
        run.forwardFirst = rec.node;
    } else if (d.kind == 0 && !run.reverseSeen) {
        run.reverseSeen = true;
        run.reverseFirst = rec.node;
    } else {
        return true;
    }
    return false;
}

// The attributes and line type of the record's link, read once for a run of records along it.
[[gnu::always_inline]] inline int ReadLink(MDB_rte_nod_wa_type* view, MDB_rte_adj_wa_type* request, RTE_wa_type* route,
                                           adj_prv_workarea_type& state, ListAsk_t const& ask, ListRun_t& run,
                                           ListRecord_t& rec) {
    if (run.linkRead != static_cast<std::int32_t>(rec.linkIndex)) {
        rte_link_info_type link;
        link.blk_id = ask.blockId;
        link.lnk_ndx = static_cast<std::uint8_t>(rec.linkIndex);
        // A search for one forward record reads one link: only whole lists take the block's table.
        MDB_nod_link_table_type* const table =
            !ask.rawOnly && !CountedLinks(route) ? BlockTable(view, state, ask) : nullptr;
        if (table) {
            if (int const status = TableLink(view, table, ask.block, rec.linkIndex, &link, &run.linkType)) {
                return status;
            }
        } else {
            if (int const status = rte_get_link_info(view, route, &link, ask.block)) return status;
            MDB_rte_link_type_frmt2_type found;
            if (int const status = mdb_find_link_type_frmt2(request->nod, ask.block, rec.linkIndex, &found)) {
                return status;
            }
            run.linkType = found.lnk_type;
        }
        run.linkOffset = link.lnk_ofs;
        run.linkValue = link.lnk_val;
        run.linkAttributes = link.lnk_attr;
        run.linkRead = static_cast<std::int32_t>(rec.linkIndex);
    }
    rec.type = run.linkType;
    rec.attributes = run.linkAttributes;
    return MDB_DONE;
}

// A relative forward record's distance: the straight line to its neighbour in the list's unit plus what it codes, and
// the estimate where the link leaves the line. False when the sum passes 32 bits.
[[gnu::always_inline]] inline bool ForwardDistance(MDB_rte_adj_wa_type const* request, Decoder_t const& d,
                                                   ListRecord_t& rec) {
    std::uint32_t const straight = StraightLength(request->node->posn, rec.neighbourPosition, rec.cosine);
    std::uint64_t const unit = 1ull << d.shift;
    std::uint64_t const rounded = (std::uint64_t{straight} + unit / 2) >> d.shift << d.shift;
    std::uint64_t const total = rounded + (d.has_distance ? rec.distance : 0);
    if (total > 0xFFFFFFFFu) return false;
    if (d.has_distance && total != 0) {
        std::uint8_t const direct = DirectBearing(request->node->posn, rec.neighbourPosition, rec.cosine);
        if (rec.bearing != direct || total > rounded) {
            std::uint64_t const scaled = rounded * 256 / total;
            auto low = static_cast<std::uint8_t>(scaled);
            if (low == 0 && rounded == total) low = 255;
            rec.estimateAngle = direct;
            rec.estimateRatio = low;
            rec.flags |= MDB_ADJ_ESTIMATE;
        }
    }
    rec.distance = static_cast<std::uint32_t>(total);
    if (d.has_distance) rec.recordFlags |= d.shape_flag;
    return true;
}

// The entry's flags from its link, or from its level where it has none, and its class byte: the speed or rush-hour
// class, the link's class bits, and the top bit for a ferry.
[[gnu::always_inline]] inline int EntryFlags(MDB_rte_nod_wa_type* view, RTE_wa_type* route, ListAsk_t const& ask,
                                             Decoder_t const& d, ListRun_t const& run, bool continuation,
                                             ListRecord_t& rec, std::uint8_t& linkClass8) {
    linkClass8 = 0;
    std::uint32_t flags = rec.flags;
    if (d.has_neighbour) {
        flags |= LinkFlags(rec.attributes, run.linkValue, rec.kind1, d.level);
        if (d.kind == 2) flags &= ~(MDB_ADJ_ONEWAY_ALONG | MDB_ADJ_ONEWAY_AGAINST);
        if (rec.kind1) flags |= MDB_ADJ_FORWARD;
        if (rec.type == cRoundaboutType) flags |= MDB_ADJ_ROUNDABOUT;
        if (rec.type == cUnpavedType) flags |= MDB_ADJ_UNPAVED;
        std::uint32_t linkClass = (rec.attributes >> 8) & 7u;
        // RushHour's test, made once for the whole list.
        if (ask.rushHour) {
            std::uint32_t replaced = flags;  // So that `flags` needs no address.
            if (int const status = RushHourCategory(view, route, ask.block, rec.linkIndex, &replaced, &linkClass)) {
                return status;
            }
            flags = replaced;
        }
        linkClass8 = static_cast<std::uint8_t>(linkClass | (((rec.attributes >> 11) & 15u) << 3) |
                                               (rec.type == 26 || rec.type == 27 ? 0x80u : 0u));
    } else {
        flags |= (std::uint32_t{d.level} & 7u) << MDB_ADJ_LEVEL_SHIFT;
    }
    if (continuation) flags |= MDB_ADJ_CONTINUATION;
    if (!(flags & MDB_ADJ_ESTIMATE) && (d.absolute || d.kind != 0)) {
        rec.estimateAngle = rec.bearing;
        rec.estimateRatio = 255;
    }
    rec.flags = flags;
    return MDB_DONE;
}

// The record's entry, each field stored once from where it was worked out: in place of the last one where `replace`.
[[gnu::always_inline]] inline void StoreEntry(ListAsk_t const& ask, Decoder_t const& d, ListRun_t const& run,
                                              ListRecord_t const& rec, std::uint32_t linkOfs, std::uint8_t linkClass8,
                                              MDB_adj_node_info_type& entry) {
    entry.adj_node = rec.node;
    entry.adj_lnk_ofs = linkOfs;
    entry.adj_dist_m = ask.rawOnly ? 0 : Metres(rec.distance);
    entry.adj_dist = rec.distance;
    entry.adj_flags = rec.flags;
    entry.adj_lnk_ndx = static_cast<std::uint8_t>(rec.linkIndex);
    entry.adj_bearing = rec.bearing;
    entry.adj_est_angle = rec.estimateAngle;
    entry.adj_est_ratio = rec.estimateRatio;
    entry.adj_first_node = !d.has_neighbour ? 0xFFFFFFFF : rec.kind1 ? run.forwardFirst : run.reverseFirst;
    entry.adj_rec_flags = rec.recordFlags;
    entry.adj_class = linkClass8;
}

// The bearings still pending after the last record, which take the list's first, and where the list ends.
[[gnu::always_inline]] inline int FinishList(MDB_rte_adj_wa_type* request, ListAsk_t const& ask, Decoder_t const& d,
                                             ListSource_t const& source, ListRun_t const& run, std::uint8_t count) {
    for (std::uint8_t i = 0; run.pendingStored && i < count; ++i) {
        if ((ask.out[i].adj_rec_flags & 0x0Cu) != cPending) continue;
        if (run.firstBearing < 0) return MDB_FAILED;
        ResolvePending(ask.out, count, static_cast<std::uint8_t>(run.firstBearing));
        break;
    }
    if (request->end) {
        Register_t const& r = d.r;
        *request->end =
            static_cast<std::uint32_t>(source.base + static_cast<std::uint64_t>(r.next - source.begin) - r.count / 8);
    }
    return MDB_DONE;
}

// A list of either coding, node flag bit 5: each has a reader of its own, which knows what it decodes. A `Whole` list
// is asked for without a filter, as most are: its reader tests none.
template <bool Absolute, bool Whole>
int ReadList(MDB_rte_nod_wa_type* view, MDB_rte_adj_wa_type* request, RTE_wa_type* route, std::uint8_t& count) {
    Decoder_t d;
    std::uint64_t position = 0;
    if (!StartList(request, &d, &position)) return MDB_FAILED;
    d.absolute = Absolute;
    ListSource_t source(request->nod);
    d.source = &source;
    Window_t const window = NextWindow(source, position);
    if (window.next == window.end) return MDB_FAILED;
    d.r = {window.next, window.end, 0, 0};
    // The steps outside the reader take their part of its state from here.
    adj_prv_workarea_type state;
    state.absolute = d.absolute;
    state.externals = d.externals;
    state.shift = d.shift;
    state.prev_link = d.prev_link;
    NodHeader_t const h(request->nod);
    std::uint32_t const digest = state.block_digest = BlockDigest(request->block);
    ListAsk_t const ask = AskOf<Whole>(request, route, h.NetFlags(), digest);
    // Each record takes at least four bits of the node section.
    std::uint64_t const steps = std::uint64_t{h.Node2Size()} * 2 + 1;
    std::array<std::uint32_t, 32> seen;  // Neighbours of the forward records so far.
    std::size_t seenCount = 0;
    ListRun_t run;
    run.prevLink = d.prev_link;
    MDB_adj_node_info_type* const out = ask.out;
    // Looked up once for the list: each record's set is then an index away.
    MDB_nod_forward_type* const keptEntries = ask.keepForwards ? KeptEntries(request->nod) : nullptr;
    bool last = false;
    std::uint64_t record = 0;
    // One record after its flags: the status to end the list with, or cNextRecord. For a whole relative list, as
    // most are, it is inlined for each record code, so that the parts that the code decides are constants in it.
    auto const step = [&]<int Code>() __attribute__((always_inline))->int {
        ListRecord_t rec;
        if (!ReadFields<Code>(d, source, ask, run, rec)) return MDB_FAILED;
        if (d.external) {
            if (int const status = ExternalNode(view, route, state, ask, d, rec)) return status;
        }
        // A forward record is kept by node and neighbour, a reverse one looks up the neighbour's: the set is fetched
        // from memory while the record is worked out. The sets' room, once taken, stays where it is.
        if (ask.keepForwards && d.has_neighbour && d.kind != 2) {
            std::uint32_t const owner = rec.kind1 ? ask.self : rec.node;
            rec.set = keptEntries ? SetOf(keptEntries, owner) : ForwardSet(request->nod, owner, false);
            if (rec.set) {
                __builtin_prefetch(rec.set);
                __builtin_prefetch(rec.set + MDB_nod_forwards_type::way_cnt - 1);
            }
        }
        // Only the first forward record towards a neighbour is what that neighbour's reverse record borrows.
        bool firstTowards = false;
        if (rec.kind1 && d.has_neighbour && seenCount < seen.size()) {
            firstTowards = std::find(seen.begin(), seen.begin() + seenCount, rec.node) == seen.begin() + seenCount;
            if (firstTowards) seen[seenCount++] = rec.node;
        }
        if (d.absolute && d.has_distance) {
            run.running = d.has_bearing ? rec.distance : run.running + rec.distance;
            if (run.running > 0xFFFFFFFFu) return MDB_FAILED;
            rec.distance = static_cast<std::uint32_t>(run.running);
        }
        bool const kindWanted = !ask.byKind || ask.kindAsked == d.kind;
        if (!d.absolute && d.kind == 0 && d.has_neighbour && kindWanted) {
            if (int const status = BorrowReverse(view, request, route, state, ask, d, run, rec)) return status;
        }
        // Both marks belong to the link in hand: an absolute list names each record's link itself, and its first
        // record against a new link starts a run as the first one along it does.
        if (d.absolute && d.kind == 0 && d.has_neighbour && (d.kind != d.prev_kind || rec.linkIndex != run.prevLink)) {
            run.reverseSeen = false;
        }
        if (!d.absolute && rec.kind1) {
            if (int const status = ForwardPosition(view, route, request, state, ask, d, run, rec)) return status;
        }
        bool const continuation = MarkRuns(ask, d, run, rec, record == 0, count);
        if (ask.byNeighbour && rec.node != ask.neighbourWanted) return cNextRecord;
        if (!kindWanted) return cNextRecord;
        bool levelPass = false;
        if (d.has_neighbour) {
            if (int const status = ReadLink(view, request, route, state, ask, run, rec)) return status;
            levelPass = d.level >= ask.minLevel || ((rec.attributes >> 4) & 7u) >= ask.minLevel;
        }
        bool replace = false;
        if (continuation && count > 0 && out[count - 1].adj_lnk_ndx == rec.linkIndex &&
            ((out[count - 1].adj_flags & MDB_ADJ_FORWARD) != 0) == rec.kind1) {
            if (((out[count - 1].adj_flags >> MDB_ADJ_LEVEL_SHIFT) & 7u) < ask.minLevel) {
                replace = true;
            } else if (!ask.allLevels) {
                return cNextRecord;
            }
        } else if (!levelPass && !ask.allLevels) {
            return cNextRecord;
        }
        if (ask.byLink && (!d.has_neighbour || run.linkOffset != ask.linkWanted)) return cNextRecord;
        rec.recordFlags = d.entry.adj_rec_flags;
        if (!d.absolute && rec.kind1) {
            if (!ForwardDistance(request, d, rec)) return MDB_FAILED;
        } else if (d.absolute && rec.kind1 && d.has_distance) {
            rec.recordFlags |= d.shape_flag;
        }
        std::uint8_t linkClass8 = 0;
        if (int const status = EntryFlags(view, route, ask, d, run, continuation, rec, linkClass8)) return status;
        std::uint32_t const linkOfs = d.has_neighbour ? run.linkOffset : 0xFFFFFFFF;
        if (firstTowards && ask.keepForwards) {
            if (MDB_nod_forward_type* const keep = rec.set ? rec.set : ForwardSet(request->nod, ask.self, true)) {
                KeepForward(keep, {ask.self, rec.node, ask.blockId, ask.digest, rec.distance, linkOfs,
                                   static_cast<std::uint8_t>(rec.linkIndex), rec.estimateAngle, rec.estimateRatio,
                                   static_cast<std::uint8_t>((rec.flags & MDB_ADJ_ESTIMATE) != 0)});
            }
        }
        if (rec.pending) rec.recordFlags |= cPending;
        run.pendingStored = run.pendingStored || rec.pending;
        if (!replace && count >= ask.capacity) return MDB_NONE;
        StoreEntry(ask, d, run, rec, linkOfs, linkClass8, out[replace ? count - 1 : count]);
        request->kinds[replace ? count - 1 : count] = static_cast<std::uint8_t>(
            (d.has_neighbour ? RTE_ADJ_KIND_NEIGHBOUR : 0) | (rec.kind1 ? RTE_ADJ_KIND_FORWARD : 0) |
            (rec.pending ? RTE_ADJ_KIND_PENDING : 0));
        if (!replace) ++count;
        if (ask.rawOnly) return MDB_DONE;
        return cNextRecord;
    };
    for (; !last; ++record) {
        if (record >= steps) return MDB_FAILED;
        ReadFlags(d, source, record == 0);
        last = d.f & 0x80u;
        int status = cNextRecord;
        if constexpr (Absolute || !Whole) {
            status = step.template operator()<-1>();
        } else {
            switch (RelativeCode(d)) {
                case 0: status = step.template operator()<0>(); break;
                case 1: status = step.template operator()<1>(); break;
                case 2: status = step.template operator()<2>(); break;
                case 3: status = step.template operator()<3>(); break;
                case 4: status = step.template operator()<4>(); break;
                case 5: status = step.template operator()<5>(); break;
                case 6: status = step.template operator()<6>(); break;
                default: status = step.template operator()<7>(); break;
            }
        }
        if (status != cNextRecord) return status;
    }
    return FinishList(request, ask, d, source, run, count);
}

}  // namespace

int rte_get_node_adj_list_frmt2(MDB_rte_nod_wa_type* view, MDB_rte_adj_wa_type* request, RTE_wa_type* route) {
    *request->count = 0;
    if (request->end) *request->end = 0;
    // The count is kept apart from the array: a store into the array's byte fields could otherwise be the count's.
    std::uint8_t count = 0;
    bool const absolute = request->node->node_flags & 0x20u;
    // The kinds go somewhere in any case: a store costs less than a test at every entry.
    std::uint8_t* const kinds = request->kinds;
    std::uint8_t unasked[256];
    if (!kinds) request->kinds = unasked;
    int status = 0;
    if (!request->neighbour && !request->link && !request->kind) {
        status = absolute ? ReadList<true, true>(view, request, route, count)
                          : ReadList<false, true>(view, request, route, count);
    } else {
        status = absolute ? ReadList<true, false>(view, request, route, count)
                          : ReadList<false, false>(view, request, route, count);
    }
    request->kinds = kinds;
    *request->count = count;
    return status;
}

int RTE_get_node_adj_list(MDB_rte_nod_wa_type* view, RTE_wa_type* route, MDB_rte_node_info_type const* node,
                          MDB_rte_node_block_type const* block, std::uint8_t minLevel, MDB_adj_node_info_type* out,
                          std::uint8_t capacity, std::uint8_t* count, std::uint32_t* end,
                          std::uint32_t const* neighbour, std::uint32_t const* link, std::uint8_t allLevels) {
    if (int status = 0; route && rte_node_memo_list(route, view, node, block, minLevel, out, capacity, count, end,
                                                    neighbour, link, allLevels, &status)) {
        return status;
    }
    return rte_read_node_adj_list(view, route, node, block, minLevel, out, capacity, count, end, neighbour, link,
                                  allLevels, nullptr);
}

int rte_read_node_adj_list(MDB_rte_nod_wa_type* view, RTE_wa_type* route, MDB_rte_node_info_type const* node,
                           MDB_rte_node_block_type const* block, std::uint8_t minLevel, MDB_adj_node_info_type* out,
                           std::uint8_t capacity, std::uint8_t* count, std::uint32_t* end,
                           std::uint32_t const* neighbour, std::uint32_t const* link, std::uint8_t allLevels,
                           std::uint8_t* kinds) {
    *count = 0;
    if (end) *end = 0;
    if (NodHeader_t(&view->nod).Format2()) {
        // Filled field by field: a braced request is cleared whole first, at more cost than the list's first records.
        MDB_rte_adj_wa_type request;
        request.nod = &view->nod;
        request.node = node;
        request.block = block;
        request.min_level = minLevel;
        request.out = out;
        request.capacity = capacity;
        request.count = count;
        request.end = end;
        request.neighbour = neighbour;
        request.link = link;
        request.reserved = 0;
        request.kind = nullptr;
        request.all_levels = allLevels;
        request.kinds = kinds;
        return rte_get_node_adj_list_frmt2(view, &request, route);
    }
    int const status =
        ListFormat1(true, view, route, node, block, minLevel, out, capacity, count, end, neighbour, link, allLevels);
    if (status != cLonger) return status;
    *count = 0;
    if (end) *end = 0;
    return ListFormat1(false, view, route, node, block, minLevel, out, capacity, count, end, neighbour, link,
                       allLevels);
}
