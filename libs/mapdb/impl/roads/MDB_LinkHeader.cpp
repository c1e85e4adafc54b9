// Unpacking a link's NET record into its header, in the classic and the format-2 layout (MDB_get_lnk_hdr), and
// finding the node block of a link.
#include "roads/MDB_LinkHeader.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "MPB_FileHooks.h"
#include "bits/MDB_BitReader.h"
#include "bits/MDB_FixedPoint.h"
#include "bits/MDB_Search.h"
#include "bits/MDB_Status.h"
#include "core/MDB_Open.h"
#include "features/MDB_Features.h"
#include "impl/bits/MDB_NoValue.h"
#include "roads/MDB_NodeBlocks.h"

namespace {

using mdb::cNone;
constexpr std::uint32_t cWindow = 46;  // The classic record's labels, flags, length and level counts.
constexpr std::uint32_t cNetBlock = 512;
constexpr int cLabels = 4;
constexpr char const* cCompassLetters[13] = {"", "N", "S", "E", "W", "N", "S", "E", "O", "N", "S", "E", "O"};
constexpr MDB_bbox_type_tag cWholeWorld{0x40000000, 0x7FFFFFFF, static_cast<std::int32_t>(0xC0000000u),
                                        static_cast<std::int32_t>(0x80000000u)};

std::uint32_t Little(std::uint8_t const* bytes, int width) {
    std::uint32_t value = 0;
    for (int i = 0; i < width; ++i) value |= std::uint32_t{bytes[i]} << (8 * i);
    return value;
}

// The bits a reference needs to hold `count`: 0 for 0.
std::uint32_t BitsFor(std::uint32_t count) {
    std::uint32_t bits = 0;
    for (; count != 0; count >>= 1) ++bits;
    return bits;
}

void Defaults(MDB_work_area_tag_type const* wa, MDB_ulnk_hdr_type* hdr, std::uint8_t reverse) {
    for (MDB_lnk_lbl_type& label : hdr->lbl) label = {cNone, cNone};
    hdr->lnk_len = 0;
    hdr->rte_flag5 = hdr->rte_flag6 = hdr->rte_flag7 = 0;
    hdr->has_adr = hdr->side_flag = hdr->has_nod = 0;
    hdr->lbl_dir = {};
    hdr->lbl_lang = {};
    hdr->aux_flags = 0xF0;
    hdr->top_lvl = wa->tre.values.lowest_level;
    hdr->line_cnt = 0;
    hdr->reverse = reverse;
}

// The road-network buffer filled with the file block that holds `position`; none where the file has no bytes there.
[[gnu::noinline]] std::span<std::uint8_t const> FillNetBlock(MDB_net_wa_type* net, std::uint32_t position) {
    std::vector<std::uint8_t>& block = net->buffer;
    block.clear();
    std::uint32_t const start = position / cNetBlock * cNetBlock;
    void const* bytes = nullptr;
    if (mdb_fseek(net->files[0], start, 0) < 0) return {};
    std::uint32_t const available = mdb_get_fbuf(net->files[0], &bytes, nullptr);
    if (available == 0 || bytes == nullptr) return {};
    auto const* first = static_cast<std::uint8_t const*>(bytes);
    block.assign(first, first + std::min(available, cNetBlock));
    net->buffer_at = start;
    if (position - start >= block.size()) return {};
    return std::span<std::uint8_t const>(block).subspan(position - start);
}

// The bytes of the NET file from `position` to the end of its file block, from the road-network buffer, which is
// filled with the block when it holds another; none where the file has no bytes there.
std::span<std::uint8_t const> NetBlock(MDB_net_wa_type* net, std::uint32_t position) {
    std::vector<std::uint8_t> const& block = net->buffer;
    if (block.empty() || position < net->buffer_at || position - net->buffer_at >= block.size()) {
        return FillNetBlock(net, position);
    }
    return std::span<std::uint8_t const>(block).subspan(position - net->buffer_at);
}

// `length` bytes of the NET file at `position`: in place where the road-network buffer's block holds them, else
// read into `scratch`; null when that read fails. `fill` lets it fill the buffer with the position's block first;
// without it, bytes in place from an earlier call stay valid.
std::uint8_t const* NetBytes(MDB_work_area_tag_type* wa, std::int64_t position, std::uint32_t length,
                             std::uint8_t* scratch, bool fill) {
    MDB_net_wa_type const& net = wa->net;
    bool const held = !net.buffer.empty() && position >= net.buffer_at &&
                      position + length <= std::int64_t{net.buffer_at} + static_cast<std::int64_t>(net.buffer.size());
    if (held) return net.buffer.data() + (position - net.buffer_at);
    if (fill && position >= 0 && position <= 0xFFFFFFFF) {
        std::span<std::uint8_t const> const bytes = NetBlock(&wa->net, static_cast<std::uint32_t>(position));
        if (bytes.size() >= length) return bytes.data();
    }
    return mdb_fread(wa->net.files[0], position, scratch, length, nullptr) == 0 ? scratch : nullptr;
}

// One byte of the NET subfile at a position that may lie before its start, below a record read in place.
int ByteAt(MDB_work_area_tag_type* wa, std::int64_t position, std::uint8_t* byte) {
    std::uint8_t const* at = position < 0 ? nullptr : NetBytes(wa, position, 1, byte, false);
    if (at == nullptr) return MDB_FAILED;
    *byte = *at;
    return MDB_DONE;
}

// Moves a forward reader `count` bytes on, past its started byte.
int SkipBytes(mdb_fbitbuf_tag_type* reader, std::uint64_t count, std::uint64_t end) {
    mdb_fbitbuf_align(reader);
    std::uint64_t const to = mdb_fbitbuf_position(reader) + count;
    if (to > end) return MDB_FAILED;
    // A block that ends the section leaves the reader spent there; a field after it fails.
    int const status = mdb_fbitbuf_init_custom(reader->file, static_cast<std::uint32_t>(to), 0, reader->rebuf,
                                               reader->context, reader);
    return to == end ? MDB_DONE : status;
}

// A block behind its vs length: the position of the length field, then skipped.
int SkipBlock(mdb_fbitbuf_tag_type* reader, std::uint64_t end, std::uint32_t* at) {
    mdb_fbitbuf_align(reader);
    *at = static_cast<std::uint32_t>(mdb_fbitbuf_position(reader));
    std::uint32_t length = 0;
    if (mdb_fbitbuf_get_var_sz(reader, &length) != MDB_DONE) return MDB_FAILED;
    return SkipBytes(reader, length, end);
}

int Fetch(mdb_fbitbuf_tag_type* reader, std::uint32_t bits, std::uint32_t* value) {
    return mdb_fbitbuf_fetch(reader, value, bits);
}

// The labels of a format-2 record with flag bit 0, each entry as `next` gives it (false when it cannot): their count,
// or -1. Without the flag the record names label 0.
template <class Next>
[[gnu::always_inline]] inline int Labels(MDB_ulnk_hdr_type* hdr, std::uint32_t flags, Next const& next) {
    if ((flags & 1) == 0) {
        hdr->lbl[0].lbl_id = 0;
        return 1;
    }
    // The leading labels with bit 22 set may serve as local names; the first without it fixes the marker.
    int labels = 0;
    int firstPlain = -1;
    while (labels < cLabels) {
        std::uint32_t entry = 0;
        if (!next(&entry)) return -1;
        hdr->lbl[labels].lbl_id = entry & 0x3FFFFF;
        if (firstPlain < 0 && (entry & 0x400000) == 0) firstPlain = labels;
        ++labels;
        if (entry & 0x800000) break;
    }
    int const j = firstPlain < 0 ? cLabels : firstPlain;
    if (j > 0) hdr->aux_flags = static_cast<std::uint8_t>(hdr->aux_flags | (j + 1));
    return labels;
}

void Flags(MDB_ulnk_hdr_type* hdr, std::uint32_t flags) {
    hdr->form_flag = static_cast<std::uint8_t>((flags >> 2) & 1);
    hdr->rte_flag5 = static_cast<std::uint8_t>((flags >> 3) & 1);
    hdr->side_flag = static_cast<std::uint8_t>((flags >> 4) & 1);
}

// The format-2 record at `position` through a bit reader, from its bytes in the road-network buffer on.
[[gnu::noinline]] int ReadFormat2Bits(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, std::uint64_t position,
                                      std::uint64_t end, std::span<std::uint8_t const> bytes) {
    std::uint32_t const flags = bytes[0];
    mdb_fbitbuf_tag_type reader;
    mdb_fbitbuf_init_on(wa->net.files[0], static_cast<std::uint32_t>(position), bytes.data(),
                        static_cast<std::uint32_t>(bytes.size()), mdb_fbitbuf_file_rebuf_short, nullptr, &reader);
    std::uint32_t known = 0;  // The flags again.
    if (Fetch(&reader, 8, &known) != 0) return MDB_FAILED;
    int const labels = Labels(hdr, flags, [&](std::uint32_t* entry) { return Fetch(&reader, 24, entry) == 0; });
    if (labels < 0) return MDB_FAILED;
    if (flags & 2) {
        hdr->has_adr = 1;
        if (SkipBlock(&reader, end, &hdr->adr_ofst) != MDB_DONE) return MDB_FAILED;
    }
    Flags(hdr, flags);
    if ((flags & 0x20) == 0) return MDB_DONE;
    mdb_fbitbuf_align(&reader);
    std::uint32_t second = 0;
    if (Fetch(&reader, 8, &second) != 0) return MDB_FAILED;
    if (second & 1) {
        for (int i = 0; i < labels; ++i) {
            std::uint32_t code = 0;
            if (Fetch(&reader, 4, &code) != 0) return MDB_FAILED;
            hdr->lbl_dir[i] = static_cast<std::uint8_t>(code);
        }
        mdb_fbitbuf_align(&reader);
    }
    if (std::uint32_t const width = ((second >> 1) & 3) * 2) {
        for (int i = 0; i < labels; ++i) {
            std::uint32_t language = 0;
            if (Fetch(&reader, width, &language) != 0) return MDB_FAILED;
            hdr->lbl_lang[i] = static_cast<std::uint8_t>(language);
        }
        mdb_fbitbuf_align(&reader);
    }
    if (second & 8) {
        if (Fetch(&reader, 24, &hdr->nxt_lnk_id) != 0) return MDB_FAILED;
        hdr->aux_flags |= 8;
    }
    if ((second & 0x10) && SkipBlock(&reader, end, &hdr->dest_list1_ofst) != MDB_DONE) return MDB_FAILED;
    if ((second & 0x20) && SkipBlock(&reader, end, &hdr->dest_list2_ofst) != MDB_DONE) return MDB_FAILED;
    hdr->guid_kind = static_cast<std::uint8_t>(second >> 6);
    if (hdr->guid_kind != 0) {
        mdb_fbitbuf_align(&reader);
        hdr->guid_ofst = static_cast<std::uint32_t>(mdb_fbitbuf_position(&reader));
    }
    return MDB_DONE;
}

int ReadFormat2(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr) {
    auto const& net = wa->net.values;
    if (net.value75 >= 32) return MDB_FAILED;
    std::uint64_t const position = std::uint64_t{net.value67} + (std::uint64_t{hdr->lnk_id} << net.value75);
    std::uint64_t const end = std::uint64_t{net.value67} + net.value71;
    if (position >= end || end > 0xFFFFFFFFull) return MDB_FAILED;
    std::span<std::uint8_t const> const bytes = NetBlock(&wa->net, static_cast<std::uint32_t>(position));
    if (bytes.empty()) return MDB_FAILED;
    std::uint32_t const flags = bytes[0];
    // Most records hold their flags and labels alone, whole in the block's bytes: they are read in place.
    if ((flags & 0x22) != 0 || bytes.size() < 1 + 3 * cLabels) return ReadFormat2Bits(wa, hdr, position, end, bytes);
    std::size_t at = 1;
    Labels(hdr, flags, [&](std::uint32_t* entry) {
        *entry = Little(bytes.data() + at, 3);
        at += 3;
        return true;
    });
    Flags(hdr, flags);
    return MDB_DONE;
}

// The prefix bytes below the record at P: auxiliary flags, extension, direction bytes, languages.
int ReadPrefix(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, std::uint32_t flags, std::int64_t record,
               int counted) {
    std::int64_t below = record;
    std::uint8_t byte = 0;
    if ((flags & 4) == 0) {
        if (ByteAt(wa, --below, &byte) != MDB_DONE) return MDB_FAILED;
        hdr->aux_flags = byte;
    }
    if ((flags & 0x80) == 0) return MDB_DONE;
    std::uint8_t extension = 0;
    if (ByteAt(wa, --below, &extension) != MDB_DONE) return MDB_FAILED;
    hdr->rte_flag5 = static_cast<std::uint8_t>((extension >> 1) & 1);
    if ((extension & 1) && counted > 0) {  // Directions and languages belong to the counted labels.
        if (counted > 2) {
            if (ByteAt(wa, --below, &byte) != MDB_DONE) return MDB_FAILED;
            hdr->lbl_dir[2] = byte & 15;
            hdr->lbl_dir[3] = byte >> 4;
        }
        if (ByteAt(wa, --below, &byte) != MDB_DONE) return MDB_FAILED;
        hdr->lbl_dir[0] = byte & 15;
        hdr->lbl_dir[1] = byte >> 4;
    }
    if (std::uint32_t const width = 2 * ((extension >> 2) & 3); width != 0 && counted > 0) {
        std::uint32_t const bytes = (counted * width + 7) / 8;
        std::uint8_t scratch[3] = {};
        below -= bytes;
        std::uint8_t const* packed = below < 0 ? nullptr : NetBytes(wa, below, bytes, scratch, false);
        if (packed == nullptr) return MDB_FAILED;
        std::uint32_t const bits = Little(packed, static_cast<int>(bytes));
        for (int i = 0; i < counted; ++i)
            hdr->lbl_lang[i] = static_cast<std::uint8_t>((bits >> (i * width)) & ((1u << width) - 1));
    }
    return MDB_DONE;
}

// The first point of the link's first line and the last of its last line at level index 0, or the one line's box.
int ReadBox(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, MDB_uline_type* line, std::uint16_t capacity,
            std::uint32_t first, std::uint32_t count0) {
    uint24 id{};
    if (mdb_fread(wa->net.files[0], first, id.bytes.data(), 3, nullptr) != 0) return MDB_FAILED;
    line->values.line_id = mdb_unpack_id(&id);
    if (int const status = MDB_get_line(wa, line, count0 == 1 ? capacity : 1)) return status;
    if (count0 == 1) {
        hdr->bbox = line->values.bbox;
        return MDB_DONE;
    }
    if (line->points.empty()) return MDB_FAILED;
    scposn_type const start = line->points.front();
    if (mdb_fread(wa->net.files[0], first + 3ull * (count0 - 1), id.bytes.data(), 3, nullptr) != 0) return MDB_FAILED;
    line->values.line_id = mdb_unpack_id(&id);
    if (int const status = MDB_get_line(wa, line, capacity)) return status;
    if (line->points.empty()) return MDB_FAILED;
    MDB_calc_rough_bbox(&start, &line->points.back(), static_cast<std::uint32_t>(hdr->lnk_len), &hdr->bbox);
    return MDB_DONE;
}

// Rounds a box outward to the grid of `bits` bits of resolution.
void RoundOut(MDB_bbox_type_tag* box, std::uint32_t bits) {
    if (bits == 0 || bits > 32) return;
    std::uint32_t const s = bits == 32 ? 1u : 1u << (32 - bits);
    auto const round = [&](std::int32_t value, bool up) {
        std::uint32_t const moved = up ? static_cast<std::uint32_t>(value) + s : static_cast<std::uint32_t>(value) - s;
        return static_cast<std::int32_t>(moved & ~(s - 1));
    };
    box->north = round(box->north, true);
    box->east = round(box->east, true);
    box->south = round(box->south, false);
    box->west = round(box->west, false);
}

int ReadClassic(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, MDB_uline_type* line, std::uint16_t capacity,
                bool* boxRead) {
    auto const& net = wa->net.values;
    auto const& tre = wa->tre.values;
    if (net.link_shift >= 32) return MDB_FAILED;
    std::uint64_t const shifted = std::uint64_t{hdr->lnk_id} << net.link_shift;
    if (shifted >= net.link_size) return MDB_NONE;
    std::uint64_t const position = std::uint64_t{net.link_offset} + shifted;
    std::uint64_t const end = std::uint64_t{net.link_offset} + net.link_size;
    auto const size = static_cast<std::uint32_t>(std::min<std::uint64_t>(cWindow, end - position));
    std::uint8_t scratch[cWindow] = {};
    std::uint8_t const* window = NetBytes(wa, static_cast<std::int64_t>(position), size, scratch, true);
    if (window == nullptr) return MDB_FAILED;

    std::uint32_t at = 0;
    auto const take = [&](std::uint32_t width, std::uint32_t* value) {
        if (at + width > size) return false;
        *value = Little(window + at, static_cast<int>(width));
        at += width;
        return true;
    };
    std::uint32_t entry = 0;
    for (int i = 0; i < cLabels; ++i) {
        if (!take(3, &entry)) return MDB_FAILED;
        hdr->lbl[i].lbl_id = entry & 0x3FFFFF;
        if ((entry & 0x400000) && !take(3, &hdr->lbl[i].net_id)) return MDB_FAILED;
        if (entry & 0x800000) break;
    }
    int counted = 0;
    while (counted < cLabels && hdr->lbl[counted].lbl_id != 0 && hdr->lbl[counted].lbl_id != cNone) ++counted;

    std::uint32_t flags = 0, length = 0;
    if (!take(1, &flags)) return MDB_FAILED;
    hdr->rte_flag7 = static_cast<std::uint8_t>((flags >> 1) & 1);
    hdr->rte_flag6 = static_cast<std::uint8_t>((flags & 8) && (net.flags & 2) ? 1 : 0);
    hdr->has_adr = static_cast<std::uint8_t>((flags & 0x10) && net.address_value != 0 ? 1 : 0);
    hdr->side_flag = static_cast<std::uint8_t>((flags >> 5) & 1);
    hdr->has_nod = static_cast<std::uint8_t>((flags >> 6) & 1);
    if (ReadPrefix(wa, hdr, flags, static_cast<std::int64_t>(position), counted) != MDB_DONE) return MDB_FAILED;
    if (!take(3, &length)) return MDB_FAILED;
    hdr->lnk_len = static_cast<std::int32_t>(length << 8);

    // Line counts per NET level index, up to the one with the end mark.
    std::uint32_t const width = (flags & 1) ? 2 : 1;
    std::uint32_t const endMark = width == 2 ? 0x8000 : 0x80;
    std::uint32_t const level = wa->srch.values.current_level;
    std::uint32_t const current = level <= 8 ? net.level_index[level] : 255;
    std::uint32_t below = 0, count = 0, total = 0, count0 = 0, entries = 0;
    for (bool last = false; !last; ++entries) {
        std::uint32_t value = 0;
        if (!take(width, &value)) return MDB_FAILED;  // No end mark within the window.
        last = (value & endMark) != 0;
        value &= endMark - 1;
        if (entries == 0) count0 = value;
        if (entries < current) below += value;
        if (entries == current) count = value;
        total += value;
    }
    // The highest level: as many present levels above the lowest as there are entries after the first.
    std::uint32_t top = tre.lowest_level;
    for (std::uint32_t counted_ = 0; counted_ + 1 < entries;) {
        if (++top > 8) return MDB_FAILED;
        if (tre.resolution_bits[top] != 0) ++counted_;
    }
    hdr->top_lvl = static_cast<std::uint8_t>(top);

    std::uint64_t const first = position + at;
    hdr->line_cnt = static_cast<std::uint16_t>(count);
    hdr->line_ndx = static_cast<std::uint16_t>(hdr->reverse ? count - 1 : 0);
    hdr->lines_ofst = static_cast<std::uint32_t>(first + 3ull * below);
    hdr->adr_ofst = static_cast<std::uint32_t>(first + 3ull * total);

    if (line == nullptr || capacity == 0 || count0 == 0) return MDB_DONE;
    *boxRead = true;
    int const status = ReadBox(wa, hdr, line, capacity, static_cast<std::uint32_t>(first), count0);
    RoundOut(&hdr->bbox, level <= 8 ? tre.resolution_bits[level] : 0);
    return status;
}

// Entry `index` of the link block table: 1 to 4 bytes, as the table's flags say.
int BlockEntry(MDB_work_area_tag_type const* wa, std::uint32_t index, std::uint32_t* value) {
    auto const& net = wa->net.values;
    int const width = static_cast<int>(net.block_value & 3) + 1;
    std::uint8_t bytes[4] = {};
    std::int64_t const at = std::int64_t{net.block_offset} + std::int64_t{index} * net.block_record_size;
    if (at < 0 ||
        mdb_fread(wa->net.files[0], at, bytes, std::min<std::uint32_t>(width, net.block_record_size), nullptr) != 0)
        return MDB_FAILED;
    *value = Little(bytes, width);
    return MDB_DONE;
}

}  // namespace

std::uint32_t mdb_unpack_id(uint24 const* id) {
    return std::uint32_t{id->bytes[2]} << 24 | std::uint32_t{id->bytes[1]} << 16 | id->bytes[0];
}

void ltoh_pckd_ids(void*, void*) {}

int MDB_get_lnk_hdr(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, std::uint8_t reverse, MDB_uline_type* line,
                    std::uint16_t capacity) {
    Defaults(wa, hdr, reverse);
    bool const format2 = wa->net.values.value71 != 0;
    // The format-2 record keeps the map's box, whatever the read answers.
    hdr->bbox = format2 && hdr->lnk_id != cNone ? wa->values.bbox : cWholeWorld;
    if (hdr->lnk_id == cNone) return MDB_NONE;
    if (format2) {
        hdr->node_blk_ndx = hdr->nxt_lnk_id = cNone;
        hdr->node_info_ndx = hdr->line_cnt = 0xFFFF;
        hdr->dest_list1_ofst = hdr->dest_list2_ofst = hdr->guid_ofst = 0;
        hdr->guid_kind = hdr->form_flag = 0;
        hdr->has_nod = 1;
        return ReadFormat2(wa, hdr);
    }
    bool boxRead = false;
    int const status = ReadClassic(wa, hdr, line, capacity, &boxRead);
    if (!boxRead) hdr->bbox = cWholeWorld;
    return status;
}

int mdb_get_lnk_loc(MDB_work_area_tag_type* wa, fil::FilePtr_t* file, std::uint32_t index, mdb_lnk_loc_type* loc) {
    auto const& net = wa->net.values;
    *loc = {0, 0, cNone, cNone};
    if (net.location_record_size == 0 || index >= net.location_count) return MDB_FAILED;
    if (!mdb_nod_is_frmt2(&wa->nod)) {
        std::uint8_t bytes[3] = {};
        std::uint32_t const size = std::min<std::uint32_t>(3, net.location_record_size);
        std::int64_t const at = std::int64_t{net.location_offset} + std::int64_t{index} * net.location_record_size;
        if (at < 0 || mdb_fread(*file, at, bytes, size, nullptr) != 0) return MDB_FAILED;
        std::uint32_t const entry = Little(bytes, 3);
        loc->lnk_id = entry & 0x3FFFFF;
        loc->lbl_ndx = (entry >> 22) & 3;
        return MDB_DONE;
    }
    // Bit-packed: label index, link id, postcode, city, each as wide as its largest value needs.
    std::uint32_t const linkBits =
        std::max<std::uint32_t>(1, BitsFor(net.value75 >= 32 ? 0 : net.value71 >> net.value75));
    std::uint32_t const postcodeBits = BitsFor(wa->lbl.values.tables[MDB_LBL_POSTCODES].count);
    std::uint32_t const cityBits = BitsFor(wa->lbl.values.tables[MDB_LBL_CITIES].count);
    std::uint64_t const bit = std::uint64_t{index} * net.location_record_size;
    std::int64_t const at = std::int64_t{net.location_offset} + static_cast<std::int64_t>(bit / 8);
    if (at < 0 || at > 0xFFFFFFFFll) return MDB_FAILED;
    mdb_fbitbuf_tag_type reader;
    if (mdb_fbitbuf_init(*file, static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(bit % 8), &reader) != 0)
        return MDB_FAILED;
    std::uint32_t value = 0;
    if (mdb_fbitbuf_fetch(&reader, &value, 2) != 0) return MDB_FAILED;
    loc->lbl_ndx = value;
    if (mdb_fbitbuf_fetch(&reader, &loc->lnk_id, linkBits) != 0) return MDB_FAILED;
    auto const reference = [&](std::uint32_t bits, std::uint32_t* out) {
        if (bits == 0) return 0;
        std::uint32_t stored = 0;
        if (mdb_fbitbuf_fetch(&reader, &stored, bits) != 0) return 1;
        *out = stored == 0 ? cNone : stored;
        return 0;
    };
    if (reference(postcodeBits, &loc->pcode_ref) != 0) return MDB_FAILED;
    return reference(cityBits, &loc->city_ref);
}

int lnk_blk_lctn_bscf(void* context, std::uint32_t index) {
    auto* search = static_cast<mdb_lnk_blk_srch_type*>(context);
    std::uint32_t value = 0;
    search->status = BlockEntry(search->wa, index, &value);
    if (search->status != MDB_DONE) return MDB_BSCF_FAIL;
    return search->key < value ? MDB_BSCF_BEFORE : search->key > value ? MDB_BSCF_AFTER : MDB_BSCF_MATCH;
}

int mdb_find_link_node_block_ndx(MDB_work_area_tag_type* wa, std::uint32_t linkId, std::uint32_t* blockIndex) {
    auto const& net = wa->net.values;
    if (net.block_record_size == 0 || linkId == cNone || net.block_count == 0) return MDB_FAILED;
    mdb_lnk_blk_srch_type search{wa, linkId + 1, 0};
    std::uint32_t k = 0;
    if (mdb_binary_search(lnk_blk_lctn_bscf, &search, 0, net.block_count - 1, &k) == 0) {
        if (search.status != MDB_DONE || k == 0)
            return MDB_FAILED;  // A failed read, or every entry lies above the key.
        --k;
    }
    // The first entry of a run of equal values.
    if (k > 0) {
        std::uint32_t value = 0, before = 0;
        if (BlockEntry(wa, k, &value) != MDB_DONE) return MDB_FAILED;
        for (; k > 0; --k) {
            if (BlockEntry(wa, k - 1, &before) != MDB_DONE) return MDB_FAILED;
            if (before != value) break;
        }
    }
    *blockIndex = k;
    return MDB_DONE;
}

int mdb_append_direction_sys_cp(MDB_work_area_tag_type* wa, MDB_uline_type const* line, char* text, std::uint32_t size,
                                std::uint16_t) {
    if (line->values.line_id == cNone || line->values.link_id == cNone || text == nullptr || text[0] == 0)
        return MDB_DONE;
    std::size_t const length = strnlen(text, size);
    if (size < 3 || length >= size - 3) return MDB_DONE;
    MDB_ulnk_hdr_type hdr{};
    hdr.lnk_id = line->values.link_id;
    if (MDB_get_lnk_hdr(wa, &hdr, 0, nullptr, 0) != MDB_DONE) return MDB_DONE;
    for (int i = 0; i < cLabels && hdr.lbl[i].lbl_id != cNone; ++i) {
        if (hdr.lbl[i].lbl_id != line->values.label) continue;
        std::uint8_t const code = hdr.lbl_dir[i];
        if (code == 0 || code > 12) return MDB_DONE;
        text[length] = ' ';
        text[length + 1] = cCompassLetters[code][0];
        text[length + 2] = 0;
        return MDB_FAILED;
    }
    return MDB_DONE;
}
