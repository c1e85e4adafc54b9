// A link's labels, net id, line, type and local name from its NET record, and the guidance attributes of its segments.
#include "roads/MDB_LinkLabels.h"

#include <algorithm>

#include "MPB_FileHooks.h"
#include "MPB_TextHooks.h"
#include "bits/MDB_BitReader.h"
#include "bits/MDB_Status.h"
#include "impl/bits/MDB_NoValue.h"
#include "labels/MDB_Labels.h"
#include "labels/MDB_Nearest.h"
#include "roads/MDB_LinkAddress.h"
#include "roads/MDB_LinkHeader.h"
#include "roads/MDB_LinkLines.h"
#include "roads/MDB_NodeBlocks.h"

namespace {

using mdb::cNone;
// Stands for a label without a net id. It fits the 22-bit id field, so it differs from cNone,
// which the lookups use for "no such label".
constexpr std::uint32_t cNoNetId = 0x3FFFFF;
constexpr std::uint32_t cIdMask = 0x3FFFFF;
constexpr std::uint32_t cNetIdFollows = 1u << 22;
constexpr std::uint32_t cLastLabel = 1u << 23;
constexpr std::uint32_t cWindow = 25;  // Four labels with net ids and the flags byte.
constexpr std::uint32_t cMaxLabels = 4;
// The start link takes one of these places, so mdb_get_local_name visits at most 254 further
// links.
constexpr std::uint32_t cMaxChain = 255;

bool Format2(MDB_work_area_tag_type const* wa) {
    return mdb_nod_is_frmt2(&wa->nod);
}

std::uint32_t U24(std::uint8_t const* b) {
    return b[0] | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16;
}

// The label entries of a classic record, read from one window.
struct ClassicLabels_t {
    // Counts whole entries, including one whose label id is 0, whereas Counted stops at such a
    // label.
    std::uint32_t count = 0;
    std::array<std::uint32_t, cMaxLabels> ids{cNone, cNone, cNone, cNone};
    std::array<std::uint32_t, cMaxLabels> netIds{cNoNetId, cNoNetId, cNoNetId, cNoNetId};
    // Zero is free as the mark because a 3-byte entry precedes the flags, so a real offset is at
    // least 3.
    std::uint32_t flagsAt = 0;  // Of the flags byte in the window; 0 when the window ends first.
    std::uint32_t size = 0;
    std::uint64_t position = 0;
    std::uint8_t window[cWindow] = {};
};

// Answers MDB_NONE for a link that lies outside the section and MDB_FAILED for a failed read. A
// record cut short by the section's end still gives MDB_DONE with the entries that were whole, so
// callers that need the flags must test flagsAt.
int ReadClassic(MDB_work_area_tag_type* wa, std::uint32_t linkId, ClassicLabels_t* out) {
    auto const& net = wa->net.values;
    if (linkId == cNone) return MDB_NONE;
    // With a shift below 32, a 32-bit link id still fits the 64-bit product.
    if (net.link_shift >= 32) return MDB_FAILED;
    std::uint64_t const shifted = std::uint64_t{linkId} << net.link_shift;
    // This test also keeps link_size - shifted above zero for the window size below.
    if (shifted >= net.link_size) return MDB_NONE;
    out->position = std::uint64_t{net.link_offset} + shifted;
    out->size = static_cast<std::uint32_t>(std::min<std::uint64_t>(cWindow, net.link_size - shifted));
    if (mdb_fread(wa->net.files[0], static_cast<std::int64_t>(out->position), out->window, out->size, nullptr) != 0)
        return MDB_FAILED;
    std::uint32_t at = 0;
    // The bytes 05 00 C0 07 00 00 give the entry 0xC00005: label 5, a net id to follow and the
    // last-label bit. The net id is then 7, and the flags byte is expected at offset 6.
    while (out->count < cMaxLabels && at + 3 <= out->size) {
        std::uint32_t const entry = U24(out->window + at);
        at += 3;
        out->ids[out->count] = entry & cIdMask;
        if (entry & cNetIdFollows) {
            // An entry whose net id is cut off is not counted, so its label already stored in ids
            // stays out of every result.
            if (at + 3 > out->size) break;
            out->netIds[out->count] = U24(out->window + at) & cIdMask;
            at += 3;
        }
        ++out->count;
        // The flags byte follows the last entry, or the fourth: a record has no more labels.
        if ((entry & cLastLabel) || out->count == cMaxLabels) {
            out->flagsAt = at < out->size ? at : 0;
            break;
        }
    }
    return MDB_DONE;
}

// The local-name marker and language bit of a classic record, from its flags byte and the bytes before it.
int ClassicFlags(MDB_work_area_tag_type* wa, ClassicLabels_t const& labels, std::uint16_t* flags) {
    *flags = 0;
    // The flags stay 0 on each failure here, which lets mdb_lnk2lbl_id ignore the status.
    if (labels.flagsAt == 0) return MDB_FAILED;
    std::uint8_t const recordFlags = labels.window[labels.flagsAt];
    std::uint8_t prefix[2] = {};
    std::int64_t const before = static_cast<std::int64_t>(labels.position) - 2;
    if (before < 0 || mdb_fread(wa->net.files[0], before, prefix, 2, nullptr) != 0) return MDB_FAILED;
    // The optional bytes grow downwards from the record. A clear bit 2 puts the auxiliary byte
    // directly below it, in prefix[1], and pushes the extension byte down to prefix[0]; without
    // the auxiliary byte the extension itself sits in prefix[1].
    bool const aux = !(recordFlags & 4);
    if (aux) *flags = prefix[1] & 7;
    if (recordFlags & 0x80) {
        std::uint8_t const extension = aux ? prefix[0] : prefix[1];
        // The extension's bits 2 and 3 give the width of the language codes, so a nonzero value
        // means that the record stores languages.
        if ((extension >> 2) & 3) *flags |= 8;
    }
    return MDB_DONE;
}

int Format2Header(MDB_work_area_tag_type* wa, std::uint32_t linkId, MDB_ulnk_hdr_type* hdr) {
    *hdr = {};
    hdr->lnk_id = linkId;
    return MDB_get_lnk_hdr(wa, hdr, 0, nullptr, 0);
}

// Selects from four (label, net id) pairs: by `match` in `keys` when it is not all ones, else by slot or all.
int Select(std::array<std::uint32_t, cMaxLabels> const& keys, std::array<std::uint32_t, cMaxLabels> const& values,
           std::uint32_t count, std::uint32_t match, std::uint8_t slot, std::uint32_t* out) {
    if (slot > 4) return MDB_FAILED;
    // A match overrides the slot and writes one value. Only the low 22 bits are compared, and the
    // first of several equal keys wins.
    if (match != cNone) {
        for (std::uint32_t i = 0; i < count; ++i) {
            if ((keys[i] & cIdMask) == (match & cIdMask)) {
                *out = values[i];
                return 0;
            }
        }
        *out = cNone;
        return MDB_NONE;
    }
    // Slot 4 asks for all labels, so the caller's array needs room for four values; unused places
    // are filled with cNone.
    if (slot == 4) {
        for (std::uint32_t i = 0; i < cMaxLabels; ++i) out[i] = i < count ? values[i] : cNone;
        return count > 0 ? MDB_DONE : MDB_NONE;
    }
    *out = slot < count ? values[slot] : cNone;
    return slot < count ? MDB_DONE : MDB_NONE;
}

// The counted labels of a header: its leading slots that name one.
std::uint32_t Counted(MDB_ulnk_hdr_type const& hdr) {
    // The first empty slot ends the count: labels 5, 0, 9 count as one.
    std::uint32_t n = 0;
    while (n < cMaxLabels && hdr.lbl[n].lbl_id != 0 && hdr.lbl[n].lbl_id != cNone) ++n;
    return n;
}

}  // namespace

// Looks up a link's labels by net id, by slot, or all four with slot 4. The net id selects only in
// the classic layout; format 2 goes by slot alone. When the record cannot be read, only ids[0] is
// set, even for slot 4.
int mdb_lnk2lbl_id(MDB_work_area_tag_type* wa, std::uint32_t linkId, std::uint32_t netId, std::uint8_t slot,
                   std::uint32_t* ids, std::uint16_t* flags) {
    ids[0] = cNone;
    if (flags != nullptr) *flags = 0;
    if (slot > 4) return MDB_FAILED;
    if (linkId == cNone) return MDB_NONE;
    if (Format2(wa)) {
        MDB_ulnk_hdr_type hdr;
        if (int const status = Format2Header(wa, linkId, &hdr)) return status;
        std::array<std::uint32_t, cMaxLabels> labels{};
        for (std::uint32_t i = 0; i < cMaxLabels; ++i) labels[i] = hdr.lbl[i].lbl_id;
        if (flags != nullptr) {
            // Here the language bit needs a nonzero code on some label, while the classic path
            // sets it as soon as the record has a language width.
            bool const languages = std::any_of(hdr.lbl_lang.begin(), hdr.lbl_lang.end(), [](auto v) { return v != 0; });
            *flags = static_cast<std::uint16_t>((hdr.aux_flags & 7) | (languages ? 8 : 0));
        }
        return Select(labels, labels, Counted(hdr), cNone, slot, ids);
    }
    ClassicLabels_t labels;
    if (int const status = ReadClassic(wa, linkId, &labels)) return status;
    // The labels are still worth returning when the prefix bytes cannot be read; the flags are
    // then 0.
    if (flags != nullptr) (void)ClassicFlags(wa, labels, flags);
    // Net ids are the keys and labels the values; mdb_lnk2net_id passes the same pairs the other
    // way round.
    return Select(labels.netIds, labels.ids, labels.count, netId == cNone ? cNone : netId, slot, ids);
}

int mdb_lnk2net_id(MDB_work_area_tag_type* wa, std::uint32_t linkId, std::uint32_t labelId, std::uint8_t slot,
                   std::uint32_t* netIds) {
    netIds[0] = cNone;
    if (slot > 4) return MDB_FAILED;
    if (linkId == cNone) return MDB_NONE;
    std::array<std::uint32_t, cMaxLabels> ids{}, nets{};
    std::uint32_t count = 0;
    if (Format2(wa)) {
        MDB_ulnk_hdr_type hdr;
        if (int const status = Format2Header(wa, linkId, &hdr)) return status;
        count = Counted(hdr);
        for (std::uint32_t i = 0; i < cMaxLabels; ++i) {
            ids[i] = hdr.lbl[i].lbl_id;
            // Brings format 2 in line with the classic reader: a label without a net id yields
            // 0x3FFFFF with MDB_DONE, and cNone is left to mean that the label was not found.
            nets[i] = hdr.lbl[i].net_id == cNone ? cNoNetId : hdr.lbl[i].net_id & cIdMask;
        }
    } else {
        ClassicLabels_t labels;
        if (int const status = ReadClassic(wa, linkId, &labels)) return status;
        count = labels.count, ids = labels.ids, nets = labels.netIds;
    }
    return Select(ids, nets, count, labelId, slot, netIds);
}

// Finds the first line id of a classic record by stepping over the level counts without using
// their values. Ids are stored level by level, so this is a line of the first level that has any.
// Format 2 is answered with MDB_FAILED.
int mdb_lnk2line_id(MDB_work_area_tag_type* wa, std::uint32_t linkId, std::uint32_t* lineId) {
    *lineId = cNone;
    if (linkId == cNone) return MDB_NONE;
    if (Format2(wa)) return MDB_FAILED;
    ClassicLabels_t labels;
    if (int const status = ReadClassic(wa, linkId, &labels)) return status;
    if (labels.flagsAt == 0) return MDB_FAILED;
    // After the flags byte: 3 bytes of length, the level counts up to their end mark, then the line ids.
    bool const wide = labels.window[labels.flagsAt] & 1;
    std::uint32_t const width = wide ? 2 : 1;
    std::uint32_t const endMark = wide ? 0x8000 : 0x80;
    // The 1 is the flags byte and the 3 the length: with the flags at offset 6, the first level
    // count is at offset 10.
    std::int64_t at = static_cast<std::int64_t>(labels.position) + labels.flagsAt + 1 + 3;
    std::int64_t const end = static_cast<std::int64_t>(wa->net.values.link_offset) + wa->net.values.link_size;
    for (std::uint32_t level = 0;; ++level) {
        // Nine counts are the limit, one for each level from 0 to 8, so a record without an end
        // mark cannot keep the loop running.
        if (level >= 9 || at + width > end) return MDB_FAILED;
        std::uint8_t b[2] = {};
        if (mdb_fread(wa->net.files[0], at, b, width, nullptr) != 0) return MDB_FAILED;
        at += width;
        // b[1] stays 0 for one-byte counts, so one test serves both widths: 0x85 ends a narrow
        // list, and the bytes 05 80 end a wide one.
        if ((b[0] | b[1] << 8) & endMark) break;
    }
    uint24 id;
    // The three bytes are not a plain 24-bit number: mdb_unpack_id turns 05 02 01 into 0x01020005.
    if (at + 3 > end || mdb_fread(wa->net.files[0], at, id.bytes.data(), 3, nullptr) != 0) return MDB_FAILED;
    *lineId = mdb_unpack_id(&id);
    return MDB_DONE;
}

int mdb_get_lnk_type(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, std::uint16_t* type) {
    *type = 0;
    std::uint8_t const reverse = hdr->reverse;
    // The line is looked up as for a forward link. The caller's value is put back before the
    // status is looked at, so a failure leaves the header's direction unchanged too.
    hdr->reverse = 0;
    MDB_uline_type line;
    int const status = MDB_get_line_from_lnk_feat_ndx(wa, hdr, 0, &line, 0);
    hdr->reverse = reverse;
    if (status == MDB_DONE) *type = line.values.type;
    return status;
}

namespace {

// The local-name choice of one link: whether its record marks one, and the label and slot.
struct Choice_t {
    bool marked = false;
    std::uint32_t label = cNone;
    std::uint8_t slot = 0;
    std::uint32_t next = cNone;  // The continuation link.
};

// Picks the label of one link and notes where its chain goes on. A link without labels still gives
// MDB_DONE, with the label cNone and `next` filled in, so the chain can pass through it.
int Choose(MDB_work_area_tag_type* wa, std::uint32_t linkId, Choice_t* choice) {
    *choice = {};
    MDB_ulnk_hdr_type hdr{};
    hdr.lnk_id = linkId;
    if (int const status = MDB_get_lnk_hdr(wa, &hdr, 0, nullptr, 0)) return status;
    std::uint32_t const counted = Counted(hdr);
    std::uint32_t const marker = hdr.aux_flags & 7;
    std::uint32_t candidates = counted;
    // The marker is one more than the number of leading labels that may be local names: 3 means
    // the first two. A format-2 record whose two labels are both marked carries 5, hence the limit
    // to the labels present.
    if (marker >= 2) candidates = std::min(counted, marker - 1);
    choice->marked = marker >= 2 && candidates > 0;
    if (Format2(wa)) {
        choice->next = hdr.nxt_lnk_id;
    } else if (hdr.aux_flags & 8) {
        mdb_uadr_hdr_type adr;
        // An address header that cannot be read ends the chain here and is not reported as an
        // error.
        if (mdb_get_adr_hdr(wa, &hdr, &adr, nullptr) == MDB_DONE) choice->next = adr.nxt_lnk_id;
    }
    if (candidates == 0) return MDB_DONE;
    int const language = MDB_get_language();
    std::uint32_t pick = 0;
    for (std::uint32_t i = 0; i < candidates; ++i) {
        // Without a language set, or without a label in that language, the first candidate is
        // kept.
        if (language != 0 && hdr.lbl_lang[i] == language) {
            pick = i;
            break;
        }
    }
    choice->label = hdr.lbl[pick].lbl_id;
    choice->slot = static_cast<std::uint8_t>(pick);
    return MDB_DONE;
}

}  // namespace

// Gives the link's own choice first and replaces it only if a later link in the chain marks a
// local name. In that case *linkId is changed to that link; otherwise the start link and its label
// stand.
int mdb_get_local_name(MDB_work_area_tag_type* wa, std::uint32_t* linkId, std::uint32_t* labelId, std::uint8_t* slot,
                       std::uint8_t follow, std::uint8_t flag) {
    (void)flag;
    *labelId = cNone;
    *slot = 0;
    Choice_t start;
    if (int const status = Choose(wa, *linkId, &start)) return status;
    *labelId = start.label;
    *slot = start.slot;
    if (!follow || start.marked) return MDB_DONE;
    std::array<std::uint32_t, cMaxChain> met{};
    met[0] = *linkId;
    std::uint32_t next = start.next;
    for (std::uint32_t steps = 1; steps < cMaxChain && next != cNone; ++steps) {
        // Stops at a link already visited. For a chain A, B, A the second A ends the walk, and A's
        // own label is returned.
        if (std::find(met.begin(), met.begin() + steps, next) != met.begin() + steps) break;
        met[steps] = next;
        Choice_t link;
        int const status = Choose(wa, next, &link);
        if (status == MDB_NONE) break;  // No such link: the chain ends.
        // The outputs already hold the start link's choice when this error is returned.
        if (status != MDB_DONE) return status;
        if (link.marked) {
            *linkId = next;
            *labelId = link.label;
            *slot = link.slot;
            return MDB_DONE;
        }
        next = link.next;
    }
    return MDB_DONE;
}

namespace {

// The attribute byte of a kind-3 entry: the attribute bits that `announced` names, lowest first above the key.
std::uint8_t EntryAttributes(std::uint32_t entry, std::uint32_t keyBits, std::uint32_t announced) {
    // With 5 key bits and attributes 0 and 2 announced, bit 5 of the entry stands for attribute 0
    // and bit 6 for attribute 2. The entry 0x43 then has key 3 and gives the attribute byte 4.
    std::uint8_t attributes = 0;
    std::uint32_t bit = keyBits;
    for (std::uint32_t a = 0; a < 7; ++a) {
        if (!((announced >> a) & 1)) continue;
        if (bit < 32 && ((entry >> bit) & 1)) attributes = static_cast<std::uint8_t>(attributes | 1u << a);
        // Each announced attribute takes up a bit in the entry, whether it is set or not; the
        // others take none.
        ++bit;
    }
    return attributes;
}

// Searches a table made of a length, a 2-byte header, an optional count, an optional entry size
// and then entries in ascending key order. A key that is not there is MDB_DONE, with the
// attributes left at the caller's 0.
int GuidanceTable(fil::FilePtr_t const& file, std::uint32_t position, std::uint16_t key, std::uint8_t* attributes) {
    std::uint32_t at = position, total = 0;
    if (mdb_get_var_fld_size(file, &at, &total) != MDB_DONE) return MDB_FAILED;
    // The table's length is measured from here, behind the length field itself.
    std::uint32_t const start = at;
    auto const take = [&](std::uint32_t bytes, std::uint32_t* value) {
        // The zeroed bytes make a short value read as if padded at the top; `bytes` must not
        // exceed 4.
        std::uint8_t b[4] = {};
        if (mdb_fread(file, at, b, bytes, nullptr) != 0) return 1;
        at += bytes;
        *value = b[0] | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
        return 0;
    };
    std::uint32_t header = 0, count = 0, size = 0;
    if (take(2, &header) != 0) return MDB_FAILED;
    std::uint32_t const keyBits = (header & 7) + 3;
    std::uint32_t const code = (header >> 3) & 3;
    if (header & 0x20) {
        std::uint32_t first = 0;
        if (take(1, &first) != 0) return MDB_FAILED;
        // The low bit says whether a second byte follows and is then shifted out: 0A gives 5, and
        // 03 01 gives 0x0103 >> 1 = 129.
        if (first & 1) {
            std::uint32_t second = 0;
            if (take(1, &second) != 0) return MDB_FAILED;
            count = (first | second << 8) >> 1;
        } else {
            count = first >> 1;
        }
    }
    if (code == 3) {
        if (take(1, &size) != 0) return MDB_FAILED;
    } else {
        size = code + 1;
    }
    // Only the explicit size byte can be 0, and it would make the divisions below divide by zero.
    if (size == 0) return MDB_FAILED;
    std::uint32_t const used = at - start;
    if (total < used) return MDB_FAILED;
    std::uint32_t const fits = (total - used) / size;
    // Without a stored count, the entries fill the rest of the table: 14 bytes with a 2-byte
    // header and 3-byte entries make 4.
    if (!(header & 0x20)) {
        std::uint32_t const head = 2 + (size > 3 ? 1u : 0u);
        if (total < head) return MDB_FAILED;
        count = (total - head) / size;
    }
    // Keeps a stored count that is too large from reading past the table's end.
    count = std::min(count, fits);
    std::uint32_t const keyMask = (1u << keyBits) - 1;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t entry = 0;
        std::uint32_t const entryAt = at;
        // Four bytes are enough for any entry, since a key has at most 10 bits and the attributes
        // at most 7. The position is then set from the entry's full size, so longer entries are
        // stepped over whole.
        if (take(std::min<std::uint32_t>(size, 4), &entry) != 0) return MDB_FAILED;
        at = entryAt + size;
        std::uint32_t const entryKey = entry & keyMask;
        // The order of the keys lets the search stop at the first one that is not smaller; a
        // larger one means that the key is absent.
        if (entryKey < key) continue;
        if (entryKey == key) *attributes = EntryAttributes(entry, keyBits, (header >> 6) & 0x7F);
        return MDB_DONE;
    }
    return MDB_DONE;
}

}  // namespace

int mdb_get_seg_guidance_attrs(MDB_work_area_tag_type* wa, std::uint32_t position, std::uint8_t kind, std::uint16_t key,
                               std::uint8_t* attributes) {
    *attributes = 0;
    // The position is an offset into the NET file for format 2 and into the NOD file otherwise.
    fil::FilePtr_t const& file = Format2(wa) ? wa->net.files[0] : wa->nod.files[0];
    if (kind == 1 || kind == 2) {
        std::uint8_t b[2] = {};
        // For these two kinds the kind number is also the number of bytes to read.
        if (mdb_fread(file, position, b, kind, nullptr) != 0) return MDB_FAILED;
        if (kind == 1) {
            // The low four bits are the key and the upper four map to attributes 0, 3, 4 and 5:
            // 0x95 matches key 5 and gives 0x21.
            if ((b[0] & 15) != key) return MDB_DONE;
            std::uint32_t const v = b[0];
            *attributes = static_cast<std::uint8_t>(((v >> 4) & 1) | ((v >> 5) & 1) << 3 | ((v >> 6) & 1) << 4 |
                                                    ((v >> 7) & 1) << 5);
        } else {
            if (b[0] != key) return MDB_DONE;
            *attributes = static_cast<std::uint8_t>(b[1] & 0x7F);
        }
        return MDB_DONE;
    }
    if (kind == 3) return GuidanceTable(file, position, key, attributes);
    return MDB_FAILED;
}

namespace {

// A line whose label is all ones takes its link's local name, written into `label`; one without a link, or whose
// link has no name, cannot be read.
int LinkLabelOf(MDB_work_area_tag_type* wa, std::uint32_t link, std::uint32_t& label) {
    if (label != cNone) return MDB_DONE;
    if (link == cNone) return MDB_FAILED;
    std::uint32_t named = cNone;
    std::uint8_t slot = 0;
    // Chain following is off, so only the link's own labels count and `link` keeps its value.
    if (int const status = mdb_get_local_name(wa, &link, &named, &slot, 0, 0)) return status;
    if (named == cNone) return MDB_FAILED;
    label = named;
    return MDB_DONE;
}

}  // namespace

int MDB_get_lbl_id(MDB_work_area_tag_type* wa, void* record, std::uint8_t kind, char* buffer, std::uint32_t length,
                   std::uint32_t options) {
    if (wa == nullptr || record == nullptr) return MDB_FAILED;
    // The kind decides which type the record is cast to, so the two must agree. The resolved label
    // is written into the caller's record, where the text lookup and the direction step then find
    // it.
    if (kind == MDB_LBL_LINE) {
        auto& line = static_cast<MDB_uline_type*>(record)->values;
        if (int const status = LinkLabelOf(wa, line.link_id, line.label)) return status;
    } else if (kind == MDB_LBL_NEAREST_LINE) {
        auto* nearest = static_cast<MDB_nrst_linfo_type*>(record);
        if (int const status = LinkLabelOf(wa, nearest->link, nearest->label)) return status;
    }
    std::uint16_t codePage = 0;
    if (int const status = mdb_get_lbl_txt(wa, record, kind, buffer, length, options, &codePage)) return status;
    if (buffer == nullptr) return MDB_DONE;
    // The compass letter belongs to the link label that equals the line's label, so this has to
    // come after the label is resolved. The result is ignored because MDB_FAILED is what the
    // function returns after adding a letter.
    if (kind == MDB_LBL_LINE && (options & MDB_LBL_OPT_DIRECTION)) {
        mdb_append_direction_sys_cp(wa, static_cast<MDB_uline_type const*>(record), buffer, length, codePage);
    }
    if (!(options & MDB_LBL_OPT_KEEP_CODE_PAGE)) mdb_cnvt_str_to_sys_frmt(buffer, length, codePage);
    return MDB_DONE;
}
