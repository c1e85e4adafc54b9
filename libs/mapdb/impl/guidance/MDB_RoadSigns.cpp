// Reading a link's road signs in turn, their texts and labels, and the signs met along a road.
#include "guidance/MDB_RoadSigns.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "MPB_FileHooks.h"
#include "MPB_TextHooks.h"
#include "bits/MDB_BitReader.h"
#include "bits/MDB_Status.h"
#include "core/MDB_Collation.h"
#include "core/MDB_Open.h"
#include "core/MDB_Window.h"
#include "impl/bits/MDB_NoValue.h"
#include "labels/MDB_Labels.h"
#include "roads/MDB_LinkAttributes.h"
#include "roads/MDB_LinkNodes.h"
#include "roads/MDB_LinkRouting.h"
#include "roads/MDB_NodeBlocks.h"
#include "roads/MDB_RouteNodes.h"
#include "route/MDB_Goals.h"
#include "route/MDB_StraightAhead.h"

namespace {

using mdb::cNone;
// Both map formats report these flags through get_dest_list_offset; a classic record keeps them in
// the low two bits of the byte just in front of its sign data.
constexpr std::uint8_t cHasList = 1;
constexpr std::uint8_t cHasTexts = 2;
constexpr std::uint8_t cSignData = 0x80;  // Of a classic routing record's flags byte.
constexpr std::uint8_t cBitTable = 0x01;
constexpr std::uint8_t cCounted = 0x20;  // Of a sign list's header byte.
constexpr std::uint8_t cWideKeyCount = 0x10;
constexpr std::uint32_t cLastValue = 1u << 23;
constexpr std::uint32_t cModifier = 1u << 22;
constexpr std::uint32_t cLabelOptions =
    MDB_LBL_OPT_WHOLE_NAME | MDB_LBL_OPT_GENERIC_NAMES | MDB_LBL_OPT_GENERIC_ROADS | MDB_LBL_OPT_KEEP_CODE_PAGE;
constexpr std::uint32_t cTitleCase = 0x800;
// The kind of a value of run r, without and with its modifier bit.
constexpr std::array<std::array<std::uint8_t, 2>, 4> cKinds{{{0, 1}, {2, 3}, {4, 5}, {7, 6}}};

// Sign offsets are only meaningful within the file chosen here, so whoever takes an offset from
// get_dest_list_offset has to read it through this function.
fil::FilePtr_t const& SignFile(MDB_work_area_tag_type* wa) {
    return mdb_nod_is_frmt2(&wa->nod) ? wa->net.files[0] : wa->nod.files[0];
}

// Little-endian bytes at `position`; 1 for a short read.
int Read(fil::FilePtr_t const& file, std::uint64_t position, std::uint32_t count, std::uint64_t* value) {
    std::array<std::uint8_t, 8> b{};
    // Positions are computed in 64 bits and refused here once they pass 32 bits, so an oversized
    // sum from a damaged record fails instead of wrapping to a wrong place.
    if (count > b.size() || position > 0xFFFFFFFFu) return MDB_FAILED;
    if (count != 0 && mdb_fread(file, static_cast<std::int64_t>(position), b.data(), count, nullptr) != 0)
        return MDB_FAILED;
    *value = 0;
    // Runs from the last byte to the first, so the bytes 34 12 (hex) give 0x12 and then 0x1234.
    for (std::uint32_t i = count; i-- > 0;) *value = *value << 8 | b[i];
    return MDB_DONE;
}

// A block behind its variable-size length: where its bytes start and end.
struct Block_t {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
};

// The size call moves `at` past the length field, so `start` is the first byte of content. `end`
// is one past the last byte and is summed in 64 bits so that a huge length cannot wrap.
int ReadBlock(fil::FilePtr_t const& file, std::uint32_t position, Block_t* block) {
    std::uint32_t at = position, length = 0;
    if (mdb_get_var_fld_size(file, &at, &length) != MDB_DONE) return MDB_FAILED;
    block->start = at;
    block->end = std::uint64_t{at} + length;
    return MDB_DONE;
}

// Reads `count` bytes at `*at` inside the block, moving past them.
int ReadIn(fil::FilePtr_t const& file, Block_t const& block, std::uint64_t* at, std::uint32_t count,
           std::uint64_t* value) {
    // The block's end is the limit for each read, so a bad count or offset cannot run on into the
    // neighbouring block. On failure `*at` stays where it was.
    if (*at + count > block.end) return MDB_FAILED;
    if (Read(file, *at, count, value) != 0) return MDB_FAILED;
    *at += count;
    return MDB_DONE;
}

// Fields are packed from the lowest bit upwards: Bits(0xB4, 2, 4) shifts to 0x2D and masks with
// 0xF, giving 13. A width must stay below 64; the widths used here go up to 16.
std::uint64_t Bits(std::uint64_t value, std::uint32_t from, std::uint32_t width) {
    return width == 0 ? 0 : (value >> from) & ((std::uint64_t{1} << width) - 1);
}

// The sign texts of a destination link, skipping its sign list.
int TextsOf(MDB_work_area_tag_type* wa, std::uint32_t link, Block_t* texts) {
    std::uint32_t offset = 0;
    std::uint8_t flags = 0;
    if (int const status = get_dest_list_offset(wa, link, &offset, &flags)) return status;
    if (!(flags & cHasTexts)) return MDB_NONE;
    fil::FilePtr_t const& file = SignFile(wa);
    // With both flags set, the offset is that of the list in either format, and the texts are
    // looked for directly behind the list's last byte. The list is measured only to step over it.
    if (flags & cHasList) {
        Block_t list;
        if (ReadBlock(file, offset, &list) != 0 || list.end > 0xFFFFFFFFu) return MDB_FAILED;
        offset = static_cast<std::uint32_t>(list.end);
    }
    return ReadBlock(file, offset, texts);
}

}  // namespace

// Finds where a link's sign data starts. In the second format MDB_DONE can come with no flag set,
// while a classic record without sign data gives MDB_NONE, so callers must test the flags as well
// as the status. With both flags set the offset is the list's.
int get_dest_list_offset(MDB_work_area_tag_type* wa, std::uint32_t link, std::uint32_t* offset, std::uint8_t* flags) {
    if (wa == nullptr || offset == nullptr || flags == nullptr) return MDB_FAILED;
    *offset = 0;
    *flags = 0;
    MDB_ulnk_hdr_type hdr{};
    hdr.lnk_id = link;
    if (int const status = MDB_get_lnk_hdr(wa, &hdr, 0, nullptr, 0)) return status;
    if (mdb_nod_is_frmt2(&wa->nod)) {
        if (hdr.dest_list2_ofst != 0) {
            *flags |= cHasTexts;
            *offset = hdr.dest_list2_ofst;
        }
        // Tested after the texts so that the list's offset wins when both exist; TextsOf relies on
        // that.
        if (hdr.dest_list1_ofst != 0) {
            *flags |= cHasList;
            *offset = hdr.dest_list1_ofst;
        }
        return MDB_DONE;
    }
    std::uint32_t at = 0;
    if (int const status = mdb_get_lnk_nodes_offset(wa, &hdr, &at, nullptr)) return status;
    fil::FilePtr_t const& nod = wa->nod.files[0];
    std::uint64_t first = 0, bits = 0, signFlags = 0;
    if (Read(nod, at, 1, &first) != 0) return MDB_FAILED;
    if (!(first & cSignData)) return MDB_NONE;
    std::uint64_t position = std::uint64_t{at} + 1;
    if (first & cBitTable) {
        // The first node and the bit table belong to the node walk.
        if (Read(nod, position + 3, 2, &bits) != 0) return MDB_FAILED;
        // Skips three bytes, the two-byte bit count and the table rounded up to whole bytes. With
        // 10 bits the table takes 2 bytes, so 7 are skipped and the sign flags lie 8 bytes after
        // the start of the record.
        position += 3 + 2 + (bits + 7) / 8;
    }
    if (Read(nod, position, 1, &signFlags) != 0) return MDB_FAILED;
    if (position + 1 > 0xFFFFFFFFu) return MDB_FAILED;
    *flags = static_cast<std::uint8_t>(signFlags & (cHasList | cHasTexts));
    *offset = static_cast<std::uint32_t>(position + 1);
    return MDB_DONE;
}

// The caller fills in `link`, `lower` and `upper`; the rest of the walk is set up here, and the
// first sign in range is returned through MDB_get_nxt_road_sign. The range includes `lower` and
// excludes `upper`, so equal bounds match nothing.
int MDB_get_1st_road_sign(MDB_work_area_tag_type* wa, MDB_rte_sign_sws_type* walk) {
    if (wa == nullptr || walk == nullptr) return MDB_FAILED;
    // Reset before the checks that follow, so a walk that fails to start has no entries and a
    // later call for the next sign ends with MDB_NONE.
    walk->count = walk->current = 0;
    walk->entry_size = walk->width_a = walk->width_b = walk->width_c = 0;
    walk->first_entry = 0;
    // Callers may give the bounds in either order, as FindSign does with two node indexes; the
    // swap stays visible in the caller's structure.
    if (walk->lower > walk->upper) std::swap(walk->lower, walk->upper);
    if (walk->link == cNone) return MDB_FAILED;
    std::uint32_t offset = 0;
    std::uint8_t flags = 0;
    if (int const status = get_dest_list_offset(wa, walk->link, &offset, &flags)) return status;
    if (!(flags & cHasList)) return MDB_NONE;
    fil::FilePtr_t const& file = SignFile(wa);
    Block_t list;
    if (ReadBlock(file, offset, &list) != 0) return MDB_FAILED;
    std::uint64_t at = list.start, header = 0;
    if (ReadIn(file, list, &at, 1, &header) != MDB_DONE) return MDB_FAILED;
    // Each two-bit code selects 2, 4, 8 or 16 bits. Header 0x16 gives widths 8, 4 and 2, together
    // 14 bits, which pack into 2 bytes; with the 3 trailing bytes an entry takes 5.
    walk->width_a = static_cast<std::uint8_t>(2u << (header & 3));
    walk->width_b = static_cast<std::uint8_t>(2u << ((header >> 2) & 3));
    walk->width_c = (header & 0x10) ? 2 : 0;
    std::uint32_t const packed = (walk->width_a + walk->width_b + walk->width_c + 7u) / 8;
    walk->entry_size = static_cast<std::uint8_t>(packed + 3);
    // Without a stored count the entries fill the rest of the block after the header byte: a
    // 21-byte block with 5-byte entries holds 4.
    std::uint64_t bytes = list.end - list.start - 1;
    if (header & cCounted) {
        std::uint64_t g = 0, high = 0;
        if (ReadIn(file, list, &at, 1, &g) != MDB_DONE) return MDB_FAILED;
        // This is a byte count, not an entry count. The low bit announces a second byte worth 128
        // each: 0x29 gives 20 and asks for more, and a following 1 raises it to 148.
        bytes = g >> 1;
        if (g & 1) {
            if (ReadIn(file, list, &at, 1, &high) != MDB_DONE) return MDB_FAILED;
            bytes += high * 128;
        }
    }
    // An entry is at least 4 bytes, one packed and three trailing, so the divisor is never zero. A
    // remainder too short for an entry is dropped.
    std::uint64_t const count = bytes / walk->entry_size;
    // The entries must end inside the block, and both results must fit the narrower fields they
    // are stored in.
    if (at + count * walk->entry_size > list.end || count > 0xFFFF || at > 0xFFFFFFFFu) return MDB_FAILED;
    walk->count = static_cast<std::uint16_t>(count);
    walk->first_entry = static_cast<std::uint32_t>(at);
    return MDB_get_nxt_road_sign(wa, walk);
}

// Continues a walk begun by MDB_get_1st_road_sign, passing over entries below the range.
// `walk->sign` is partly overwritten even for entries that are rejected, so it counts only after
// MDB_DONE.
int MDB_get_nxt_road_sign(MDB_work_area_tag_type* wa, MDB_rte_sign_sws_type* walk) {
    if (wa == nullptr || walk == nullptr) return MDB_FAILED;
    fil::FilePtr_t const& file = SignFile(wa);
    std::uint32_t const packed = walk->entry_size > 3 ? walk->entry_size - 3u : 0u;
    while (walk->current < walk->count) {
        std::uint64_t const at = std::uint64_t{walk->first_entry} + std::uint64_t{walk->current} * walk->entry_size;
        std::uint64_t bits = 0;
        if (Read(file, at, packed, &bits) != 0) return MDB_FAILED;
        // Advanced before the range tests, so a skipped entry is not read again and the next call
        // resumes behind the one returned.
        ++walk->current;
        MDB_rte_sign_loc_type& sign = walk->sign;
        sign.link = walk->link;
        sign.position = static_cast<std::uint16_t>(Bits(bits, 0, walk->width_a));
        sign.dest_point = static_cast<std::uint16_t>(Bits(bits, walk->width_a, walk->width_b));
        // More than 4 packed bytes occur only with widths 16, 16 and 2; the third field then has
        // the fifth byte to itself, and that byte is taken whole.
        std::uint64_t const high =
            packed > 4 ? (bits >> 32) & 0xFF : Bits(bits, walk->width_a + walk->width_b, walk->width_c);
        if (sign.position >= walk->upper) return MDB_NONE;  // The list is sorted by position.
        if (sign.position < walk->lower) continue;
        std::uint64_t tail = 0;
        if (Read(file, at + packed, 3, &tail) != 0) return MDB_FAILED;
        sign.dest_link = static_cast<std::uint32_t>(tail & MDB_SIGN_VALUE_MASK);
        // The text index is split: its low two bits are the top of the 24-bit tail and the rest
        // comes from the packed part. A tail of 0xC01234 with `high` 1 gives 1 * 4 + 3 = 7.
        sign.text = static_cast<std::uint8_t>(high * 4 + (tail >> 22));
        return MDB_DONE;
    }
    return MDB_NONE;
}

// Looks in the texts of the sign's destination link, not of the link that lists the sign.
// `dest_point` selects a group through a sorted key table and `text` selects an item in it. Values
// beyond `capacity` are left out and the result is still MDB_DONE.
int MDB_get_road_sign_text(MDB_work_area_tag_type* wa, MDB_rte_sign_loc_type const* sign, std::uint32_t* values,
                           std::uint32_t capacity, std::uint32_t* count) {
    if (wa == nullptr || sign == nullptr || values == nullptr || count == nullptr) return MDB_FAILED;
    *count = 0;
    Block_t texts;
    if (int const status = TextsOf(wa, sign->dest_link, &texts)) return status;
    fil::FilePtr_t const& file = SignFile(wa);
    std::uint64_t at = texts.start, header = 0, keys = 0;
    if (ReadIn(file, texts, &at, 1, &header) != MDB_DONE) return MDB_FAILED;
    // The width codes work as in a sign list. Header 0x06 means 8 key bits and 4 offset bits, so
    // each table entry takes 2 bytes.
    std::uint32_t const keyBits = 2u << (header & 3), offsetBits = 2u << ((header >> 2) & 3);
    if (ReadIn(file, texts, &at, (header & cWideKeyCount) ? 2 : 1, &keys) != MDB_DONE) return MDB_FAILED;
    std::uint32_t const keySize = (keyBits + offsetBits + 7) / 8;
    // Group offsets count from the end of the key table. This has to be worked out before the
    // loop, which moves `at` through the table.
    std::uint64_t const groups = at + keys * keySize;
    if (groups > texts.end) return MDB_FAILED;
    std::uint64_t group = 0;
    bool found = false;
    for (std::uint64_t k = 0; k < keys && !found; ++k) {
        std::uint64_t entry = 0;
        if (ReadIn(file, texts, &at, keySize, &entry) != MDB_DONE) return MDB_FAILED;
        std::uint64_t const key = Bits(entry, 0, keyBits);
        if (key > sign->dest_point) return MDB_NONE;  // The keys are sorted.
        if (key == sign->dest_point) {
            group = groups + Bits(entry, keyBits, offsetBits);
            found = true;
        }
    }
    if (!found) return MDB_NONE;
    if (group >= texts.end) return MDB_FAILED;
    // The sign's item of the group, the items before it skipped by their lengths.
    Block_t item;
    at = group;
    // Items vary in length, so the wanted one is reached by reading each length before it: for
    // index 2, three blocks are opened and the third is kept.
    for (std::uint32_t i = 0;; ++i) {
        if (at > 0xFFFFFFFFu || ReadBlock(file, static_cast<std::uint32_t>(at), &item) != 0) return MDB_FAILED;
        if (item.end > texts.end) return MDB_FAILED;
        if (i == sign->text) break;
        at = item.end;
    }
    at = item.start;
    std::uint64_t runs = 0;
    if (ReadIn(file, item, &at, 1, &runs) != MDB_DONE) return MDB_FAILED;
    // The low four bits tell which runs are present, stored in bit order. A run lasts until a
    // value with bit 23 set, and bit 22 picks the kind: 0xC00010 in run 0 ends that run and has
    // kind 1.
    for (std::uint32_t r = 0; r < 4 && *count < capacity; ++r) {
        if (!(runs & (1u << r))) continue;
        std::uint64_t value = 0;
        // The outer loop has already checked that one slot is free, so the first write of a run
        // stays within `capacity`.
        do {
            if (ReadIn(file, item, &at, 3, &value) != MDB_DONE) return MDB_FAILED;
            std::uint32_t const kind = cKinds[r][(value & cModifier) ? 1 : 0];
            values[(*count)++] = static_cast<std::uint32_t>(value & MDB_SIGN_VALUE_MASK) | kind << MDB_SIGN_KIND_SHIFT;
        } while (!(value & cLastValue) && *count < capacity);
    }
    return MDB_DONE;
}

// Kind 0 holds a number that is written out in hexadecimal; the other kinds hold a label offset
// that is looked up in the map. `wa` must be non-null for both.
int MDB_get_road_sign_label(MDB_work_area_tag_type* wa, std::uint32_t value, char* buffer, std::uint16_t length,
                            std::uint8_t convert) {
    if (wa == nullptr || buffer == nullptr) return MDB_FAILED;
    // Clearing the whole buffer terminates the digits below, which are written without a final
    // zero, also when they are cut short.
    std::fill(buffer, buffer + length, '\0');
    std::uint32_t const kind = (value >> MDB_SIGN_KIND_SHIFT) & 7;
    std::uint32_t const offset = value & MDB_SIGN_VALUE_MASK;
    int status = 0;
    if (kind == 0) {
        std::uint32_t written = 0;
        bool leading = true;
        for (int shift = 20; shift >= 0; shift -= 4) {
            std::uint32_t const digit = (offset >> shift) & 0xF;
            // Leading zeros are dropped except in the last place: 0x1A5 becomes "1A5" and 0
            // becomes "0".
            if (leading && digit == 0 && shift != 0) continue;
            leading = false;
            // Keeps one byte for the terminator. In a buffer of 3, 0x1A5 leaves "1A" and the
            // status is 2.
            if (written + 1 >= length) {
                status = 2;
                break;
            }
            buffer[written++] = static_cast<char>(digit < 10 ? '0' + digit : 'A' + digit - 10);
        }
    } else {
        std::uint32_t label = offset;
        std::uint32_t const options = cLabelOptions | (kind == 1 ? 0 : cTitleCase);
        status = MDB_get_lbl_id(wa, &label, MDB_LBL_OFFSET, buffer, length, options);
    }
    if (status == MDB_DONE && convert) mdb_cnvt_str_to_sys_frmt(buffer, length, wa->lbl.values.code_page);
    return status;
}

// Gives 1 for a link that carries a sign list itself. A link with texts only gives 0, as does a
// failed lookup, so errors cannot be told from a missing list.
int MDB_is_link_road_sign_dest(MDB_work_area_tag_type* wa, std::uint32_t link) {
    std::uint32_t offset = 0;
    std::uint8_t flags = 0;
    return get_dest_list_offset(wa, link, &offset, &flags) == MDB_DONE && (flags & cHasList) ? 1 : 0;
}

namespace {

// Passed as the size of both the separator copy and `state->text`, so the latter must hold at
// least this many bytes.
constexpr std::uint32_t cTextSize = 151;
constexpr std::uint16_t cLinePoints = 257;
constexpr std::uint8_t cRampForm = 3;

// The first three values index the string arrays in mdb_get_road_sign_strs; cKindStop lies past
// their end and must be tested before indexing.
enum : std::uint8_t { cKindFirst, cKindSecond, cKindThird, cKindStop };

// Chooses the output string for a value's kind. Kind 6, which the fourth run yields for a value
// with its modifier bit set, has no string and rejects the whole sign.
std::uint8_t StringOf(std::uint32_t value) {
    switch ((value >> MDB_SIGN_KIND_SHIFT) & 7) {
        case 0:
        case 1: return cKindFirst;
        case 2:
        case 3:
        case 7: return cKindSecond;
        case 4:
        case 5: return cKindThird;
        default: return cKindStop;
    }
}

// The separator copy in the map's code page, freed when the search ends.
class Separator_t {
public:
    Separator_t(char const* separator, std::uint16_t codePage) {
        if (mdb_setup_str_cnv_buf(separator, &mMemory, cTextSize, &mText) != 0 && mText != nullptr) {
            mdb_cnvt_str_from_sys_frmt(mText, cTextSize, codePage);
        }
    }
    ~Separator_t() { std::free(mMemory); }
    // The object owns the buffer, and a copy would free it a second time.
    Separator_t(Separator_t const&) = delete;
    Separator_t& operator=(Separator_t const&) = delete;

    char const* Text() const { return mMemory == nullptr ? nullptr : mText; }

private:
    void* mMemory = nullptr;
    char* mText = nullptr;
};

}  // namespace

// Gives the index of `node` on `link`. `hdr` doubles as a cache: when it already holds this link
// it is not read again, so callers asking for several nodes of one link should pass the same
// header.
int get_node_index(MDB_work_area_tag_type* wa, MDB_rte_nod_wa_type const* view, std::uint32_t node, std::uint32_t link,
                   MDB_ulnk_hdr_type* hdr, std::uint16_t* index) {
    if (wa == nullptr || view == nullptr || hdr == nullptr || index == nullptr) return MDB_FAILED;
    if (view->values.map_id != wa->values.map_id) {
        // The view belongs to another map: the state's copy moves there.
        MDB_close(wa);
        if (int const status = MDB_open(wa, view->values.map_name, nullptr, view->user_hndl)) return status;
        MDB_set_rsltn(wa, 24, 0);
        // A header read from the previous map means nothing in the new one, so it is marked as
        // empty to force a fresh read.
        hdr->lnk_id = cNone;
    }
    if (hdr->lnk_id != link) {
        *hdr = MDB_ulnk_hdr_type{};
        hdr->lnk_id = link;
        if (int const status = MDB_get_lnk_hdr(wa, hdr, 0, nullptr, 0)) return status;
    }
    return MDB_get_node_segpoint_idx(wa, node, hdr, index, nullptr);
}

// Adds `text` to a string of `length` bytes, terminator included, cutting it if needed. When the
// string already has content, a missing or empty separator leaves it as it is, so the first text
// stands alone.
void append_str(MDB_work_area_tag_type* wa, char* string, std::uint32_t length, char const* text,
                char const* separator) {
    if (string == nullptr || text == nullptr || length == 0) return;
    std::size_t used = strnlen(string, length);
    if (used != 0) {
        if (separator == nullptr || separator[0] == 0) return;
        std::size_t const size = std::strlen(separator);
        // Also catches a string with no terminator within `length`, where `used` equals `length`;
        // the subtraction for `room` therefore cannot go below zero.
        if (used + size + 1 > length) return;
        std::memcpy(string + used, separator, size);
        used += size;
        string[used] = 0;
    }
    // With length 10, 4 bytes used and a separator of 2, 6 are taken and 3 remain for text beside
    // the terminator.
    std::size_t const room = length - 1 - used;
    std::size_t keep = 0;
    // Tries growing character counts and keeps the last byte count that fits, so a cut falls on a
    // boundary reported by mdb_chr_strbytes. A count that stops growing marks the end of the text.
    for (std::uint32_t n = 1;; ++n) {
        std::size_t const bytes = mdb_chr_strbytes(&wa->srt, text, n);
        if (bytes <= keep || bytes > room) break;
        keep = bytes;
    }
    std::memcpy(string + used, text, keep);
    string[used + keep] = 0;
}

// The result reads the other way round from the usual statuses: MDB_FAILED, being nonzero, means
// the strings were built, and MDB_DONE means no sign. One bad, empty or unplaced label rejects the
// sign, and the strings may then be partly filled.
int mdb_get_road_sign_strs(MDB_rte_nxt_sign_sws_type* state, char* first, std::uint32_t firstLength, char* second,
                           std::uint32_t secondLength, char* third, std::uint32_t thirdLength, char const* separator,
                           std::uint32_t count) {
    MDB_work_area_tag_type* wa = &state->map;
    char* const strings[3] = {first, second, third};
    std::uint32_t const lengths[3] = {firstLength, secondLength, thirdLength};
    for (std::uint32_t i = 0; i < count && i < state->values.size(); ++i) {
        std::uint32_t const value = state->values[i];
        char* const text = state->text.data();
        if (MDB_get_road_sign_label(wa, value, text, cTextSize, 0) != MDB_DONE || text[0] == 0) return MDB_DONE;
        std::uint8_t const kind = StringOf(value);
        if (kind == cKindStop) return MDB_DONE;
        append_str(wa, strings[kind], lengths[kind], text, separator);
    }
    // Conversion waits until the strings are complete, because append_str joins and measures
    // labels and separator in the map's own code page.
    for (int k = 0; k < 3; ++k) mdb_cnvt_str_to_sys_frmt(strings[k], lengths[k], wa->lbl.values.code_page);
    return MDB_FAILED;
}

namespace {

// The sign of the search once the junction, the node behind and the traveller's link are known; 1 when one is taken.
int FindSign(MDB_rte_nxt_sign_sws_type* state, std::uint32_t junction, std::uint32_t behind, std::uint32_t* count) {
    MDB_work_area_tag_type* wa = &state->map;
    MDB_rte_nod_wa_type* view = &state->node_view;
    std::uint8_t n = 0;
    int const listed =
        MDB_get_node_adj_list(view, junction, state->adjacency.data(),
                              static_cast<std::uint8_t>(state->adjacency.size()), &n, nullptr, nullptr, 1);
    // With two roads or fewer, nothing would remain once the arriving and the straight one are set
    // aside.
    if ((listed != 0 && listed != 2 && listed != 3) || n <= 2) return 0;
    std::uint32_t const traveller = state->goal.lnk_ofs;
    std::uint8_t arriving = n;
    for (std::uint8_t i = 0; i < n; ++i) {
        // The node alone is not enough, since two different links can join the same pair of nodes.
        if (state->adjacency[i].adj_node == behind && state->adjacency[i].adj_lnk_ofs == traveller) {
            arriving = i;
            break;
        }
    }
    if (arriving == n) return 0;
    std::uint8_t straight = n;
    if (!MDB_find_straight_adj(wa, state->adjacency.data(), n, &state->hdr, arriving, &straight, 0)) return 0;
    for (std::uint8_t j = 0; j < n; ++j) {
        if (j == arriving || j == straight) continue;
        MDB_adj_node_info_type const& road = state->adjacency[j];
        if (!MDB_is_link_road_sign_dest(wa, road.adj_lnk_ofs)) continue;
        std::uint16_t lower = 0, upper = 0, here = 0, back = 0;
        // The signs sought lie on the side road between the junction and its neighbouring node.
        // Either index may be the larger; MDB_get_1st_road_sign puts them in order.
        if (get_node_index(wa, view, junction, road.adj_lnk_ofs, &state->hdr, &lower) != MDB_DONE ||
            get_node_index(wa, view, road.adj_node, road.adj_lnk_ofs, &state->hdr, &upper) != MDB_DONE) {
            return 0;
        }
        MDB_rte_sign_sws_type& signs = state->signs;
        signs = MDB_rte_sign_sws_type{};
        signs.lower = lower;
        signs.upper = upper;
        signs.link = road.adj_lnk_ofs;
        int steps = 0;
        for (int status = MDB_get_1st_road_sign(wa, &signs); status == MDB_DONE && steps++ <= signs.count;
             status = MDB_get_nxt_road_sign(wa, &signs)) {
            if (signs.sign.dest_link != traveller) continue;
            // A separate header for the traveller's link, shared by the two calls so that the
            // second finds it already loaded.
            MDB_ulnk_hdr_type hdr{};
            if (get_node_index(wa, view, junction, traveller, &hdr, &here) != MDB_DONE ||
                get_node_index(wa, view, behind, traveller, &hdr, &back) != MDB_DONE) {
                return 0;
            }
            // Keeps signs whose destination point lies on the side of the junction where the node
            // behind is. With `here` 5 and `back` 9, points from 5 up qualify; with `back` 2,
            // points 0 to 4 do.
            bool const sameSide = back >= here ? signs.sign.dest_point >= here : signs.sign.dest_point < here;
            if (!sameSide) continue;
            // A matching sign without readable texts ends the search; later signs and roads are
            // not tried.
            if (MDB_get_road_sign_text(wa, &signs.sign, state->values.data(),
                                       static_cast<std::uint32_t>(state->values.size()), count) != MDB_DONE ||
                *count == 0) {
                return 0;
            }
            return 1;
        }
    }
    return 0;
}

}  // namespace

// A nonzero result means a sign was found. `state->start` and `state->line` must be set and the
// map open beforehand. The three strings and `exit` count only with a nonzero result, as `exit` is
// set before the strings are built.
int MDB_get_nxt_road_sign_along_road(MDB_rte_nxt_sign_sws_type* state, char* first, std::uint32_t firstLength,
                                     char* second, std::uint32_t secondLength, char* third, std::uint32_t thirdLength,
                                     char const* separator, std::uint8_t* exit) {
    if (state == nullptr || first == nullptr || second == nullptr || third == nullptr || exit == nullptr)
        return MDB_DONE;
    std::fill(first, first + firstLength, '\0');
    std::fill(second, second + secondLength, '\0');
    std::fill(third, third + thirdLength, '\0');
    *exit = 0;
    MDB_work_area_tag_type* wa = &state->map;
    Separator_t const copy(separator, wa->lbl.values.code_page);
    if (copy.Text() == nullptr) return MDB_DONE;
    if (MDB_get_nrst_nodes(wa, &state->start, &state->line, cLinePoints, &state->nearest, &state->goal) != MDB_DONE)
        return MDB_DONE;
    std::uint32_t const ends = state->goal.flags & (MDB_GOAL_A_USABLE | MDB_GOAL_B_USABLE);
    // Exactly one usable end gives the direction of travel. With both or neither, the junction
    // ahead cannot be told from the node behind.
    if (ends != MDB_GOAL_A_USABLE && ends != MDB_GOAL_B_USABLE) return MDB_DONE;
    bool const towardsA = ends == MDB_GOAL_A_USABLE;
    std::uint32_t const junction = towardsA ? state->goal.node_a : state->goal.node_b;
    std::uint32_t const behind = towardsA ? state->goal.node_b : state->goal.node_a;
    if (MDB_open_rte_nod_work_area(wa, &state->node_view, 0, 0) != MDB_DONE) return MDB_DONE;
    std::uint32_t count = 0;
    // From here on each path must reach the close below, so failures are carried in `found`
    // instead of returning early.
    int found = FindSign(state, junction, behind, &count);
    if (found) {
        MDB_ulnk_hdr_type hdr{};
        // This is the side road whose list held the sign, and its form decides `exit`. If its
        // attributes cannot be read, `exit` stays 0 and the sign is still used.
        hdr.lnk_id = state->signs.link;
        std::uint8_t form = 0;
        if (MDB_get_lnk_hdr(wa, &hdr, 0, nullptr, 0) == MDB_DONE &&
            MDB_get_lnk_rte_info(wa, &hdr, nullptr, nullptr, &form, nullptr, nullptr) == MDB_DONE &&
            form == cRampForm) {
            *exit = 1;
        }
        found = mdb_get_road_sign_strs(state, first, firstLength, second, secondLength, third, thirdLength, copy.Text(),
                                       count);
    }
    MDB_close_rte_nod_work_area(&state->node_view);
    return found;
}
