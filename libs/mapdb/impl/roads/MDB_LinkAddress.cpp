// A link's address data: its header, the house-number range and label-mask streams, and the road-index and region
// lookups that the address searches use.
#include "roads/MDB_LinkAddress.h"

#include <cstring>

#include "MPB_FileHooks.h"
#include "bits/MDB_Search.h"
#include "bits/MDB_Status.h"
#include "core/MDB_Collation.h"
#include "impl/bits/MDB_NoValue.h"
#include "labels/MDB_Labels.h"
#include "labels/MDB_Places.h"
#include "roads/MDB_NodeBlocks.h"

namespace {

using mdb::cNone;
// A repeat count that is never used up: the value holds for all ranges of the link.
constexpr std::uint16_t cForEver = 0xFFFF;
// Size of the label buffers, the terminator included.
constexpr std::uint32_t cLabelText = 151;
constexpr std::uint32_t cBody =
    MDB_LBL_OPT_BODY_ONLY | MDB_LBL_OPT_KEEP_CODE_PAGE;  // Label options: the body, in the map's code page.
constexpr std::uint32_t cWhole = MDB_LBL_OPT_WHOLE_NAME | MDB_LBL_OPT_KEEP_CODE_PAGE;  // The whole name.
constexpr std::uint32_t cMaxRanges = 1024;  // Ranges the region test looks at.

// The number of the link's labels: its leading slots that name one.
std::uint8_t LabelCount(MDB_ulnk_hdr_type const* lnk) {
    std::uint8_t n = 0;
    while (n < 4 && lnk->lbl[n].lbl_id != 0 && lnk->lbl[n].lbl_id != cNone) ++n;
    return n;
}

std::uint32_t BitLength(std::uint32_t value) {
    std::uint32_t bits = 0;
    for (; value != 0; value >>= 1) ++bits;
    // Zero still takes one bit, so that a field width derived from it is never 0.
    return bits < 1 ? 1 : bits;
}

// Bytes of a city or postcode index for a table of `count` entries.
std::uint16_t IndexWidth(std::uint32_t count, bool format2) {
    // Rounds the bits of the count up to bytes: 255 entries take 1 byte, 256 need 9 bits and so 2.
    if (format2) return static_cast<std::uint16_t>((BitLength(count) + 7) / 8);
    return count > 65535 ? 3 : count >= 256 ? 2 : 1;
}

// Bytes of a zone value: city indexes shifted left by `shift`.
std::uint16_t ZoneWidth(std::uint32_t cities, std::uint32_t shift) {
    // The shift makes room for flag bits below the city index. For 40 cities, a shift of 3 gives
    // 320 and so 2 bytes, while without a shift 1 byte is enough.
    std::uint64_t const top = std::uint64_t{cities} << shift;
    return top > 65536 ? 3 : top > 256 ? 2 : 1;
}

// Little-endian fields of the NET file from a position on.
struct Cursor_t {
    // Held by reference, so the cursor must not outlive the work area that owns the file.
    fil::FilePtr_t const& file;
    std::uint32_t at;
    int status = 0;

    std::uint32_t Take(std::uint32_t bytes) {
        std::uint8_t b[4] = {};
        // After a failure the cursor stands still and gives zeros, so a caller can read several
        // fields and test the status once.
        if (status != MDB_DONE || bytes == 0) return 0;
        if (bytes > 4 || (status = mdb_fread(file, at, b, bytes, nullptr)) != 0) {
            if (status == MDB_DONE) status = 1;
            return 0;
        }
        at += bytes;
        return b[0] | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
    }
    std::uint32_t Vs() {
        std::uint32_t value = 0;
        if (status == MDB_DONE && mdb_get_var_fld_size(file, &at, &value) != MDB_DONE) status = 1;
        return value;
    }
};

// A zone descriptor and what follows it: a single value or where its list lies.
void ReadZone(Cursor_t* in, mdb_zone_slot_type* zone, std::uint32_t cities, std::uint16_t ranges, bool format2) {
    // Bits 0 and 1 of the descriptor are the level. A clear bit 2 means a single value inside the
    // descriptor; a set one means that a list follows.
    std::uint32_t const z = in->Take(1);
    if (in->status != MDB_DONE) return;
    zone->lvl = static_cast<std::uint8_t>(z & 3);
    std::uint32_t shift = 0;
    // With bits 2, 3 and 4 all set, the list's values carry two extra low bits, which PairInRegion
    // removes.
    if ((z & 0x1C) == 0x1C) {
        shift = 2, zone->shifted = 1;
    } else if (!(z & 4)) {
        shift = 3;
    }
    std::uint16_t const width = ZoneWidth(cities, shift);
    zone->list.wid = width;
    if (!(z & 4)) {
        // The descriptor holds the low five bits of the value and further bytes add the upper
        // ones. With 100 cities the width is 2: descriptor 0x2A gives level 2 and 5, a next byte
        // of 1 adds 32, and the stored 37 means city 38.
        std::uint32_t v = format2 ? (z >> 3) & 31 : z >> 3;
        if (width >= 2) v += in->Take(1) << 5;
        if (width == 3) v += in->Take(1) << 13;
        zone->list.val1 = zone->list.val2 = static_cast<std::int32_t>(v + 1);
        zone->list.rpt = format2 ? cForEver : ranges;
        return;
    }
    std::uint32_t length = 0;
    if (!(z & 8)) {
        // The short form gives lengths from 1 to 16. The long form takes three bits and another
        // byte: descriptor 0x4C followed by 3 is 2 + 24 + 1 = 27 bytes.
        length = ((z >> 4) & 15) + 1;
    } else {
        length = ((z >> 5) & 7) + 8 * in->Take(1) + 1;
    }
    // The list is passed over and not read. Its position is kept for the reader that
    // mdb_open_adr_fbufs sets up.
    zone->list.ofs = in->at;
    zone->list.len = static_cast<std::uint16_t>(length);
    in->at += length;
}

void Initial(MDB_ulnk_hdr_type const* lnk, mdb_uadr_hdr_type* adr) {
    *adr = {};
    // Both number streams start with the same side settings and label count, taken from the link,
    // before the format adds its own data.
    std::uint8_t const labels = LabelCount(lnk);
    for (mdb_strm_state_type* s : {&adr->anum, &adr->aux_anum}) {
        s->par1 = lnk->side_flag ? 1 : 2;
        s->par2 = lnk->side_flag ? 2 : 1;
        s->mask_bits = labels;
    }
}

// The fields lie one after another without an index, so each optional part must be read or skipped
// in order, even if a caller has no use for it. An error in one leaves the rest out and is
// returned at the end.
int Format1(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type const* lnk, mdb_uadr_hdr_type* adr) {
    auto const& tables = wa->lbl.values.tables;
    Cursor_t in{wa->net.files[0], lnk->adr_ofst};
    std::uint32_t flags = 0;
    adr->anum.mask = static_cast<std::uint8_t>(lnk->aux_flags >> 4);
    if (lnk->has_adr) {
        flags = in.Take(2);
        // The low ten flag bits hold the number of ranges less one, so 0 means one range and 1023
        // means 1024.
        std::uint16_t const ranges = static_cast<std::uint16_t>((flags & 0x3FF) + 1);
        struct List_t {
            mdb_list_state_type* list;
            std::uint32_t code;
            std::uint32_t count;
        };
        // Postcodes come before cities in the data. Codes 0 and 1 introduce a list with a length
        // field of one or two bytes; code 2 is a single value for all ranges.
        for (List_t l : {List_t{&adr->pcode, (flags >> 10) & 3, tables[MDB_LBL_POSTCODES].count},
                         List_t{&adr->city, (flags >> 12) & 3, tables[MDB_LBL_CITIES].count}}) {
            l.list->wid = IndexWidth(l.count, false);
            if (l.code <= 1) {
                l.list->len = static_cast<std::uint16_t>(in.Take(l.code + 1));
                l.list->ofs = in.at;
                in.at += l.list->len;
            } else if (l.code == 2) {
                l.list->val1 = l.list->val2 = static_cast<std::int32_t>(in.Take(l.list->wid));
                // The first range takes one repeat too, so with three ranges the value is given
                // three times before the list reports its end.
                l.list->rpt = ranges;
            }
        }
        // Flag bit 15 says that there is no number stream; bit 14 chooses a two-byte length for
        // it.
        if (!(flags & 0x8000)) {
            adr->anum.bytes_left = static_cast<std::uint16_t>(in.Take(((flags >> 14) & 1) + 1));
            adr->anum.ofs = in.at;
            in.at += adr->anum.bytes_left;
        }
        adr->rng_cnt = ranges;
        adr->lead_len = static_cast<std::uint16_t>(in.at - lnk->adr_ofst);
    }
    std::uint16_t const ranges = static_cast<std::uint16_t>((flags & 0x3FF) + 1);
    std::uint32_t routing = 0;
    if (lnk->has_nod && in.status == MDB_DONE) {
        routing = in.Take(1);
        // The low two bits announce a field of 2 to 4 bytes that is not needed here: a value of 3
        // skips 4.
        if (routing & 3) in.at += (routing & 3) + 1;
    }
    adr->zone_cnt = static_cast<std::uint8_t>((routing >> 5) & 3);
    for (std::uint32_t z = 0; z < adr->zone_cnt && in.status == MDB_DONE; ++z) {
        ReadZone(&in, &adr->zone[z], tables[MDB_LBL_CITIES].count, ranges, false);
    }
    if ((routing & 0x80) && in.status == MDB_DONE) {
        std::uint32_t const size = in.Vs();
        // The block states its own size, so the cursor can jump to its end whatever else it
        // contains. Its number stream is read later, from the offset kept here.
        std::uint32_t const end = in.at + size;
        std::uint32_t const g = in.Take(1);
        if (g & 1) {
            adr->aux_anum.bytes_left = static_cast<std::uint16_t>(in.Take((g & 2) ? 2 : 1));
            adr->aux_anum.ofs = in.at;
        }
        adr->aux_anum.mask = 15;
        in.at = end;
    }
    // A label-mask stream is present only when the link header gives no fixed mask in the upper
    // four bits of aux_flags.
    if (lnk->has_adr && (lnk->aux_flags >> 4) == 0 && in.status == MDB_DONE) {
        adr->lbl_mask.bytes_left = in.Vs();
        adr->lbl_mask.ofs = in.at;
        in.at += adr->lbl_mask.bytes_left;
    }
    if ((lnk->aux_flags & 8) && in.status == MDB_DONE) adr->nxt_lnk_id = in.Take(3);
    return in.status;
}

// The sorted road index entry that names the link, found by the link's first label.
int FindRoadEntry(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type const* lnk, mdb_lnk_loc_type* out) {
    std::uint32_t label = lnk->lbl[0].lbl_id;
    std::uint32_t const count = wa->net.values.location_count;
    if (label == cNone || count == 0) return MDB_FAILED;
    char body[cLabelText] = {}, whole[cLabelText] = {};
    if (MDB_get_lbl_id(wa, &label, MDB_LBL_OFFSET, body, cLabelText, cBody) != MDB_DONE ||
        MDB_get_lbl_id(wa, &label, MDB_LBL_OFFSET, whole, cLabelText, cWhole) != MDB_DONE)
        return MDB_FAILED;
    // The search orders entries by body first and then by whole name, so both texts are needed to
    // find the run of equal entries.
    mdb_street_srch_type search{wa, body, whole};
    std::uint32_t first = 0;
    std::uint32_t const run = mdb_binary_search(mdb_street_lbl_bscf, &search, 0, count - 1, &first);
    // Several links can share one name, so the run of equal entries is scanned for the one that
    // belongs to this link.
    for (std::uint32_t i = 0; i < run; ++i) {
        if (mdb_get_lnk_loc(wa, &wa->net.files[1], first + i, out) != MDB_DONE) return MDB_FAILED;
        if (out->lnk_id == lnk->lnk_id) return MDB_DONE;
    }
    return MDB_FAILED;
}

// Turns the index's mark for no reference into -1, which the lists use for a side without a value.
std::int32_t Reference(std::uint32_t value) {
    return value == cNone ? -1 : static_cast<std::int32_t>(value);
}

// Bits of the format-2 block. A seek takes effect at the next read, so a block may end at the end of the file.
struct BitCursor_t {
    fil::FilePtr_t const& file;
    std::uint32_t pending;
    bool open = false;
    int status = 0;
    mdb_fbitbuf_tag_type reader;

    bool Ready() {
        // Opens on first use. A failure stays in status, so later reads give 0 until the caller
        // looks at it.
        if (status == MDB_DONE && !open) {
            status = mdb_fbitbuf_init(file, pending, 0, &reader) != 0 ? 1 : 0;
            open = status == MDB_DONE;
        }
        return status == MDB_DONE;
    }
    std::uint32_t Get(std::uint32_t bits) {
        std::uint32_t value = 0;
        if (Ready() && mdb_fbitbuf_fetch(&reader, &value, bits) != 0) status = 1;
        return value;
    }
    std::uint32_t Vs() {
        std::uint32_t value = 0;
        if (Ready() && mdb_fbitbuf_get_var_sz(&reader, &value) != MDB_DONE) status = 1;
        return value;
    }
    void Align() {
        if (open) mdb_fbitbuf_align(&reader);
    }
    std::uint32_t At() const { return open ? static_cast<std::uint32_t>(mdb_fbitbuf_position(&reader)) : pending; }
    // Drops the open reader, so that the next read starts a new one on a byte boundary.
    void Seek(std::uint32_t position) { pending = position, open = false; }
};

// A format-2 list: its length, its defaulted first item, and where the rest lies.
int Format2List(BitCursor_t* in, mdb_list_state_type* list, std::int32_t fallback) {
    std::uint32_t const length = in->Vs();
    if (in->status != MDB_DONE) return in->status;
    if (length >= 0x8000) return MDB_FAILED;
    std::uint32_t const start = in->At();
    // Five bits of repeat count less one, then three bits of kind. Kind 7 adds five upper bits and
    // a new kind: 4, then 1, makes 5 + 32 = 37 ranges.
    std::uint32_t repeat = in->Get(5) + 1;
    std::uint32_t kind = in->Get(3);
    if (kind == 7) {
        repeat += in->Get(5) << 5;
        kind = in->Get(3);
    }
    std::int32_t side1 = fallback, side2 = fallback;
    switch (kind) {
        // The kinds say which sides take the road's default: both, the first alone, the second
        // alone, the first with an explicit second, or neither.
        case 0: break;
        case 1: side2 = -1; break;
        case 2: side1 = -1; break;
        case 3: side2 = static_cast<std::int32_t>(in->Get(list->wid * 8u)); break;
        case 4: side1 = side2 = -1; break;
        default: return MDB_FAILED;
    }
    in->Align();
    if (in->status != MDB_DONE) return in->status;
    std::uint32_t const used = in->At() - start;
    if (used > length) return MDB_FAILED;
    list->val1 = side1, list->val2 = side2;
    // The full count is kept, not one less as in mdb_get_nxt_list_item, because this item has not
    // been delivered yet: the first call there takes the first repeat.
    list->rpt = static_cast<std::uint16_t>(repeat);
    list->ofs = in->At();
    list->len = static_cast<std::uint16_t>(length - used);
    // The rest of the list is left for its own reader; the cursor moves to the next part of the
    // block.
    in->Seek(list->ofs + list->len);
    return MDB_DONE;
}

int Format2(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type const* lnk, mdb_uadr_hdr_type* adr,
            mdb_lnk_loc_type const* loc) {
    auto const& tables = wa->lbl.values.tables;
    adr->nxt_lnk_id = lnk->nxt_lnk_id;
    adr->anum.mask = adr->aux_anum.mask = 0xFF;
    mdb_lnk_loc_type found;
    // The defaults for city and postcode are in the road index. A caller that came through the
    // index can pass its entry and spare the name search.
    if (loc == nullptr) {
        if (FindRoadEntry(wa, lnk, &found) != MDB_DONE) return 1;
        loc = &found;
    }
    std::int32_t const defaults[2] = {Reference(loc->pcode_ref), Reference(loc->city_ref)};
    mdb_list_state_type* lists[2] = {&adr->pcode, &adr->city};
    std::uint32_t const counts[2] = {tables[MDB_LBL_POSTCODES].count, tables[MDB_LBL_CITIES].count};
    for (int i = 0; i < 2; ++i) {
        // Without a list in the block, the road's own postcode and city hold for the whole link.
        lists[i]->val1 = lists[i]->val2 = defaults[i];
        lists[i]->rpt = cForEver;
        lists[i]->wid = IndexWidth(counts[i], true);
    }
    BitCursor_t in{wa->net.files[0], lnk->adr_ofst};
    std::uint32_t const total = in.Vs();
    std::uint32_t const start = in.At();
    std::uint32_t const flags = in.Get(8);
    if (in.status != MDB_DONE) return in.status;
    // Flag bits 0 and 1 announce the postcode and city lists, bits 2 and 3 the two number streams,
    // and bits 4 to 6 give the number of zones. The parts lie in this order.
    for (int i = 0; i < 2; ++i) {
        if (!(flags & (1u << i))) continue;
        if (int const status = Format2List(&in, lists[i], defaults[i])) return status;
    }
    for (int i = 0; i < 2; ++i) {
        if (!(flags & (4u << i))) continue;
        mdb_strm_state_type* s = i == 0 ? &adr->anum : &adr->aux_anum;
        std::uint32_t const length = in.Vs();
        if (in.status != MDB_DONE) return in.status;
        if (length >= 0x10000) return 1;
        s->ofs = in.At();
        s->bytes_left = static_cast<std::uint16_t>(length);
        in.Seek(s->ofs + length);
    }
    adr->zone_cnt = static_cast<std::uint8_t>((flags >> 4) & 7);
    // Zone descriptors consist of whole bytes, so reading goes on with the byte cursor from where
    // the bit cursor stands.
    Cursor_t bytes{wa->net.files[0], in.At()};
    for (std::uint32_t z = 0; z < adr->zone_cnt && bytes.status == MDB_DONE; ++z) {
        ReadZone(&bytes, &adr->zone[z], tables[MDB_LBL_CITIES].count, 0, true);
    }
    if (bytes.status != MDB_DONE) return bytes.status;
    // The parts together must not be longer than the size at the head of the block.
    return bytes.at - start > total ? 1 : 0;
}

}  // namespace

namespace {

// The label of a road index entry: its link's label in the entry's slot, as body and, when `whole` is given, in full.
int EntryLabel(MDB_work_area_tag_type* wa, std::uint32_t index, char* body, char* whole) {
    // An entry names a link and one of its four label slots, not the text itself, so each call
    // reads a link header too. That makes every probe of the street searches several reads.
    mdb_lnk_loc_type loc;
    if (mdb_get_lnk_loc(wa, &wa->net.files[1], index, &loc) != MDB_DONE || loc.lbl_ndx > 3) return MDB_FAILED;
    MDB_ulnk_hdr_type hdr{};
    hdr.lnk_id = loc.lnk_id;
    if (MDB_get_lnk_hdr(wa, &hdr, 0, nullptr, 0) != MDB_DONE) return MDB_FAILED;
    std::uint32_t label = hdr.lbl[loc.lbl_ndx].lbl_id;
    if (label == cNone) return MDB_FAILED;
    if (MDB_get_lbl_id(wa, &label, MDB_LBL_OFFSET, body, cLabelText, cBody) != MDB_DONE) return MDB_FAILED;
    return whole == nullptr ? MDB_DONE : MDB_get_lbl_id(wa, &label, MDB_LBL_OFFSET, whole, cLabelText, cWhole);
}

// A negative order means that the wanted text sorts before the entry's, so the search goes on in
// the lower half.
int Order(std::int8_t order) {
    return order < 0 ? MDB_BSCF_BEFORE : order > 0 ? MDB_BSCF_AFTER : MDB_BSCF_MATCH;
}

}  // namespace

// Finds streets by body alone, so streets that differ just in the rest of their name count as
// equal. The status is kept in the search record, where the caller can tell a read failure from no
// match.
int mdb_street_body_bscf(void* context, std::uint32_t index) {
    auto* search = static_cast<mdb_street_srch_type*>(context);
    char body[cLabelText] = {};
    search->status = EntryLabel(search->wa, index, body, nullptr);
    if (search->status != MDB_DONE) return MDB_BSCF_FAIL;
    MDB_srt_wa_type const* srt = &search->wa->srt;
    std::uint32_t elements = 0;
    // The compared length goes one past the wanted body, so its end is compared as well and not
    // merely its characters.
    std::uint32_t const n = mdb_chr_strlen(srt, search->body, &elements) + 1;
    return Order(mdb_chr_strncmp_lvls(srt, search->body, body, n, 0));
}

// Matches the order of the road index: body first, and the whole name to separate equal bodies.
// The wider search by body finds a superset of the entries found here.
int mdb_street_lbl_bscf(void* context, std::uint32_t index) {
    auto* search = static_cast<mdb_street_srch_type*>(context);
    char body[cLabelText] = {}, whole[cLabelText] = {};
    search->status = EntryLabel(search->wa, index, body, whole);
    if (search->status != MDB_DONE) return MDB_BSCF_FAIL;
    MDB_srt_wa_type const* srt = &search->wa->srt;
    // The longer of the two lengths is used, so that a name which merely begins like the other
    // does not count as equal.
    auto const longer = [srt](char const* a, char const* b) {
        std::uint32_t elements = 0;
        std::uint32_t const x = mdb_chr_strlen(srt, a, &elements), y = mdb_chr_strlen(srt, b, &elements);
        return (x > y ? x : y) + 1;
    };
    std::int8_t order = mdb_chr_strncmp_lvls(srt, search->body, body, longer(search->body, body), 0);
    if (order == 0) order = mdb_chr_strncmp_lvls(srt, search->whole, whole, longer(search->whole, whole), 0);
    return Order(order);
}

int mdb_get_adr_hdr(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type const* lnk, mdb_uadr_hdr_type* adr,
                    mdb_lnk_loc_type const* loc) {
    Initial(lnk, adr);
    if (!mdb_nod_is_frmt2(&wa->nod)) return Format1(wa, lnk, adr);
    // In this format a link without an address has no block to read. The older layout is still
    // parsed in that case, since routing data and zones can be present without an address.
    if (!lnk->has_adr) return MDB_DONE;
    return Format2(wa, lnk, adr, loc);
}

// Gives each list and stream a reader with its own buffer, because they are read side by side, one
// item per range. Must run after mdb_get_adr_hdr and before the first item is fetched.
int mdb_open_adr_fbufs(MDB_work_area_tag_type* wa, mdb_uadr_hdr_type const* adr, adr_fbuf_type* readers) {
    auto const open = [&](auto* r, std::uint32_t ofs) {
        // An offset of 0 means that the part is absent or given as a single value, and its reader
        // is left unopened.
        return ofs == 0 ? 0
                        : mdb_fbuf_init(&r->fbuf, wa->net.files[0], ofs, r->store.data(),
                                        static_cast<std::uint32_t>(r->store.size()));
    };
    int status = open(&readers->anum_type, adr->anum.ofs) | open(&readers->aux_anum_type, adr->aux_anum.ofs) |
                 open(&readers->city_type, adr->city.ofs) | open(&readers->pcode_type, adr->pcode.ofs) |
                 open(&readers->lbl_mask_type, adr->lbl_mask.ofs);
    for (std::size_t z = 0; z < adr->zone.size(); ++z)
        status |= open(&readers->zone_list_type[z], adr->zone[z].list.ofs);
    return status != MDB_DONE ? MDB_FAILED : MDB_DONE;
}

// Moves the list to the next range and leaves the values of both sides in val1 and val2. Some
// items change one side and keep the other, so the items must be read in order from the start.
int mdb_get_nxt_list_item(mdb_list_state_type* list, mdb_fbuf_type* reader) {
    if (list->rpt == cForEver) {
        // Reported as done at once, although the value stays valid, so that a loop over ranges
        // does not wait for this list to end.
        list->done = 1;
        return MDB_DONE;
    }
    if (list->rpt != 0) {
        --list->rpt;
        return MDB_DONE;
    }
    if (list->len == 0) {
        // An exhausted list has no value on either side, so ranges beyond its end match nothing.
        list->done = 1;
        list->val1 = list->val2 = -1;
        return MDB_DONE;
    }
    auto const take = [&](std::uint32_t bytes, std::uint32_t* value) {
        std::uint8_t b[4] = {};
        // The bytes must remain in the list, so a damaged item cannot make the reader run on into
        // the data behind it.
        if (bytes > list->len || bytes > 4) return 1;
        if (int const status = mdb_fbuf_fetch(reader, b, bytes, nullptr)) return status;
        list->len = static_cast<std::uint16_t>(list->len - bytes);
        *value = b[0] | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
        return 0;
    };
    std::uint32_t head = 0;
    if (int const status = take(1, &head)) return status;
    // Head 0x22 has repeat 3 and kind 1: the first side gets a new value, the second keeps its
    // own, and the pair holds for three ranges.
    std::uint32_t repeat = (head & 31) + 1, kind = head >> 5;
    if (kind == 7) {
        std::uint32_t more = 0;
        if (int const status = take(1, &more)) return status;
        repeat += (more & 31) << 5;
        kind = more >> 5;
        if (kind == 7) return MDB_FAILED;
    }
    std::uint32_t a = 0, b = 0;
    // Kinds 0 to 3 are followed by one value, kind 3 by a second; the others clear sides and store
    // nothing.
    if (kind <= 3) {
        if (int const status = take(list->wid, &a)) return status;
    }
    if (kind == 3) {
        if (int const status = take(list->wid, &b)) return status;
    }
    std::int32_t const v = static_cast<std::int32_t>(a);
    switch (kind) {
        case 0: list->val1 = list->val2 = v; break;
        case 1: list->val1 = v; break;
        case 2: list->val2 = v; break;
        case 3: list->val1 = v, list->val2 = static_cast<std::int32_t>(b); break;
        case 4: list->val1 = list->val2 = -1; break;
        case 5: list->val1 = -1; break;
        default: list->val2 = -1; break;
    }
    // This call already delivers the first of the repeats.
    list->rpt = static_cast<std::uint16_t>(repeat - 1);
    return MDB_DONE;
}

// Each range has one bit per label. A held value can carry the masks of several ranges, with the
// current one in its lowest bits.
int mdb_get_nxt_lbl_mask(mdb_lbl_amask_state_type* state, mdb_fbuf_type* reader, std::uint8_t labels) {
    if (state->rpt != 0) {
        --state->rpt;
        return MDB_DONE;
    }
    if (state->bytes_left == 0) {
        // Without further data, all four label slots apply.
        state->held = 15;
        return MDB_DONE;
    }
    std::uint8_t head = 0;
    if (int const status = mdb_fbuf_fetch(reader, &head, 1, nullptr)) return status;
    --state->bytes_left;
    std::uint32_t const n = head >> 6;
    if (n == 0) {
        // No new bytes: the next mask is shifted down. With two labels, 1101 in binary gives mask
        // 01 first and then 11. A shift by 32 or more would be undefined, hence the test.
        state->held = labels >= 32 ? 0 : state->held >> labels;
    } else {
        if (state->bytes_left < n) return MDB_FAILED;
        std::uint8_t b[3] = {};
        if (int const status = mdb_fbuf_fetch(reader, b, n, nullptr)) return status;
        state->bytes_left -= n;
        state->held = b[0] | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16;
    }
    // Counts the further calls that keep this mask, so head 0x45 reads one byte and holds for six
    // ranges in all.
    state->rpt = static_cast<std::uint8_t>(head & 63);
    return MDB_DONE;
}

int mdb_city_has_csc(MDB_work_area_tag_type* wa, std::uint32_t city, MDB_csc_type const* csc, std::uint8_t* flag) {
    *flag = 0;
    // Neither 0 nor cNone names a city, so there is no record to look up and the flag stays 0.
    if (city == 0 || city == cNone) return MDB_DONE;
    if (csc->kind == 1) {
        *flag = city == csc->id ? 1 : 0;
        return MDB_DONE;
    }
    // Kind 2 compares the city's state and kind 3 its country. Other kinds match nothing.
    if (csc->kind != 2 && csc->kind != 3) return MDB_DONE;
    std::uint16_t state = 0, country = 0;
    if (int const status = mdb_get_city_sc_info(wa, city, &state, &country)) return status;
    *flag = (csc->kind == 2 ? state : country) == csc->id ? 1 : 0;
    return MDB_DONE;
}

namespace {

// Whether a range's pair of cities (or zone values) lies in the region.
int PairInRegion(MDB_work_area_tag_type* wa, MDB_csc_type const* csc, std::int32_t side1, std::int32_t side2, bool zone,
                 bool shifted, std::uint8_t* match) {
    *match = 0;
    for (std::int32_t v : {side1, side2}) {
        if (v == -1 || *match) continue;
        std::uint32_t city = static_cast<std::uint32_t>(v);
        // Drops the two extra bits of a shifted zone value: 26 is city 6.
        if (shifted) city >>= 2;
        if (!zone && csc->kind == 1) {
            *match = city == csc->id ? 1 : 0;
            continue;
        }
        if (int const status = mdb_city_has_csc(wa, city, csc, match)) return status;
        // Both sides often share a city; the second lookup would give the same answer.
        if (v == side2 && v == side1) break;
    }
    return MDB_DONE;
}

}  // namespace

int mdb_lnk_has_csc_pcode(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type const* lnk, MDB_csc_type const* csc,
                          std::int32_t pcode, std::uint8_t* flag, mdb_lnk_loc_type const* loc) {
    bool const region = csc != nullptr && csc->id != cNone;
    bool const postcode = pcode != -1;
    *flag = 0;
    // With neither a region nor a postcode asked for, every link qualifies and no address data is
    // read.
    if (!region && !postcode) {
        *flag = 1;
        return MDB_DONE;
    }
    mdb_uadr_hdr_type adr;
    if (int const status = mdb_get_adr_hdr(wa, lnk, &adr, loc)) return status;
    adr_fbuf_type readers;
    if (int const status = mdb_open_adr_fbufs(wa, &adr, &readers)) return status;
    // A test that was not asked for counts as done from the start, so it cannot keep the loop
    // going.
    bool regionDone = !region, postcodeDone = !postcode;
    std::uint8_t match = 0;
    // Advances all the lists in step, one item per range, since a region and a postcode must hold
    // for the same range. It ends at a match, when the lists in use are done, or at the limit.
    for (std::uint32_t range = 0; range < cMaxRanges && !match && !(regionDone && postcodeDone); ++range) {
        bool regionMatch = false;
        if (region) {
            if (int const status = mdb_get_nxt_list_item(&adr.city, &readers.city_type.fbuf)) return status;
            regionDone = adr.city.done != 0;
            if (int const status = PairInRegion(wa, csc, adr.city.val1, adr.city.val2, false, false, &match))
                return status;
            regionMatch = match != 0;
            // A region match alone settles the question. When a postcode is asked for as well, the
            // zone lists must still advance to stay level with the range.
            if (!(regionMatch && !postcode)) {
                for (std::uint32_t z = 0; z < adr.zone_cnt; ++z) {
                    mdb_zone_slot_type& slot = adr.zone[z];
                    if (int const status = mdb_get_nxt_list_item(&slot.list, &readers.zone_list_type[z].fbuf))
                        return status;
                    regionDone = regionDone && slot.list.done != 0;
                    // Placed after the fetch, so that this zone's list has moved on even though
                    // its value is not needed.
                    if (match) continue;
                    if (int const status =
                            PairInRegion(wa, csc, slot.list.val1, slot.list.val2, true, slot.shifted != 0, &match))
                        return status;
                }
                regionMatch = match != 0;
            }
        }
        if (postcode) {
            if (int const status = mdb_get_nxt_list_item(&adr.pcode, &readers.pcode_type.fbuf)) return status;
            postcodeDone = adr.pcode.done != 0;
            // The postcode decides only where the region has matched, and it then replaces that
            // match. Either side of the road is enough.
            if (!region || regionMatch) match = adr.pcode.val1 == pcode || adr.pcode.val2 == pcode ? 1 : 0;
        }
    }
    *flag = match;
    return MDB_DONE;
}
