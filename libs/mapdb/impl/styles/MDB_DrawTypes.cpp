// Opening a TYP file, its index lookups, the styles of its area, line and point types, and the walk over its types.
// The symbols are read in MDB_TypSymbols.cpp, the descriptions, labels and brand names in MDB_TypTexts.cpp.
#include <algorithm>
#include <array>
#include <cstring>

#include "bits/MDB_Status.h"
#include "impl/styles/MDB_TypImpl.h"

mdb_ltoh_type const ltoh_pkd_typ_hdr_type{};

namespace mdb::typ {

int Open(MDB_typ_wa_type const* wa, std::uint64_t position, mdb_fbitbuf_tag_type* reader) {
    if (position > 0xFFFFFFFFu) return MDB_FAILED;
    return mdb_fbitbuf_init(wa->file, static_cast<std::uint32_t>(position), 0, reader);
}

int Skip(mdb_fbitbuf_tag_type* reader, std::uint64_t count) {
    std::array<std::uint8_t, 64> scratch;
    while (count > 0) {
        auto const step = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, scratch.size()));
        if (count > 4 * scratch.size() && reader->rebuf == mdb_fbitbuf_file_rebuf) {
            // Far: start again just before the new position, and read its last byte to show that it exists.
            std::uint64_t const last = mdb_fbitbuf_position(reader) + count - 1;
            if (last > 0xFFFFFFFFu) return MDB_FAILED;
            fil::FilePtr_t const file = reader->file;
            if (mdb_fbitbuf_init(file, static_cast<std::uint32_t>(last), 0, reader) != 0) return MDB_FAILED;
            return mdb_fbitbuf_fetch_bytes(reader, scratch.data(), 1);
        }
        if (mdb_fbitbuf_fetch_bytes(reader, scratch.data(), step) != MDB_DONE) return MDB_FAILED;
        count -= step;
    }
    return MDB_DONE;
}

int ReadUint(mdb_fbitbuf_tag_type* reader, std::uint32_t bytes, std::uint32_t* value) {
    std::array<std::uint8_t, 4> raw{};
    *value = 0;
    if (bytes > 4) return MDB_FAILED;
    if (bytes == 0) return MDB_DONE;
    int const status = mdb_fbitbuf_fetch_bytes(reader, raw.data(), bytes);
    for (std::uint32_t i = 0; i < bytes; ++i) *value |= std::uint32_t{raw[i]} << (8 * i);
    return status;
}

int ReadColour(mdb_fbitbuf_tag_type* reader, std::uint32_t* colour) {
    return ReadUint(reader, 3, colour);
}

std::uint8_t BitsPerPixel(std::uint32_t colours) {
    if (colours <= 1) return 1;
    if (colours <= 3) return 2;
    if (colours <= 15) return 4;
    if (colours <= 255) return 8;
    return 16;
}

std::uint64_t RowBytes(std::uint32_t bpp, std::uint32_t width) {
    return (std::uint64_t{bpp} * width + 7) / 8;
}

namespace {

constexpr std::array<std::uint8_t, 4> cBitsPerColour = {24, 24, 28, 32};

struct ColourWord_t {
    std::uint32_t count;  // Stored colours, N.
    std::uint32_t slot;   // T: 1 with a transparent slot.
    std::uint32_t bits;
};

ColourWord_t Decode(std::uint32_t word) {
    std::uint32_t const mode = (word >> 12) & 3;
    return {word & 0xFFF, mode == 1 ? 1u : 0u, cBitsPerColour[mode]};
}

// The bytes of a colour table and of the pixels after it.
std::uint64_t TableBytes(ColourWord_t const& w) {
    return (std::uint64_t{w.count} * w.bits + 7) / 8;
}
std::uint64_t PixelBytes(ColourWord_t const& w, std::uint32_t bpp, std::uint32_t width, std::uint32_t height) {
    if (w.count == 0) return (std::uint64_t{w.bits} * (std::uint64_t{width} * height + w.slot) + 7) / 8;
    return height * RowBytes(bpp, width);
}

}  // namespace

int ReadSymbolLayout(mdb_fbitbuf_tag_type* reader, std::uint8_t flags, MDB_typ_image_info_type* info) {
    std::uint32_t word = 0;
    int const wordStatus = ReadUint(reader, 2, &word);
    ColourWord_t const main = Decode(word);
    info->main_count = main.count + main.slot;
    info->main_bpc = static_cast<std::uint8_t>(main.count == 0 ? 0 : main.bits);
    info->main_bpp = main.count == 0 ? static_cast<std::uint8_t>(main.bits) : BitsPerPixel(info->main_count);
    info->flags = static_cast<std::uint8_t>(info->flags | main.slot);
    info->image_offset = static_cast<std::uint32_t>(mdb_fbitbuf_position(reader));
    if (wordStatus != 0) return wordStatus;
    std::uint64_t const mainBytes =
        (main.count == 0 ? 0 : TableBytes(main)) + PixelBytes(main, info->main_bpp, info->width, info->height);
    if (int const status = Skip(reader, mainBytes); status != MDB_DONE) return status;
    if ((flags & 3) < 2) return MDB_DONE;

    if (int const status = ReadUint(reader, 2, &word); status != MDB_DONE) return status;
    ColourWord_t const alt = Decode(word);
    info->alt_count = alt.count + alt.slot;
    info->alt_bpc = static_cast<std::uint8_t>(alt.count == 0 ? 0 : alt.bits);
    info->flags = static_cast<std::uint8_t>(info->flags | alt.slot << 1);
    std::uint64_t altBytes = 0;
    if (alt.count == 0) {
        info->alt_bpp = static_cast<std::uint8_t>(alt.bits);
        altBytes = PixelBytes(alt, alt.bits, info->width, info->height);
    } else {
        altBytes = TableBytes(alt);
        if ((flags & 3) == 3) {
            info->alt_bpp = BitsPerPixel(info->alt_count);
            altBytes += PixelBytes(alt, info->alt_bpp, info->width, info->height);
        }
    }
    return Skip(reader, altBytes);
}

}  // namespace mdb::typ

using namespace mdb::typ;

namespace {

constexpr std::uint32_t cHeaderMax = 156;
constexpr std::uint32_t cHeaderMin = 91;
constexpr char cMagic[] = "TALDEX TYP";
enum { cArea, cLine, cPoint, cBrand };

std::uint32_t Field(std::uint8_t const* h, std::uint32_t at, std::uint32_t bytes) {
    std::uint32_t value = 0;
    for (std::uint32_t i = 0; i < bytes; ++i) value |= std::uint32_t{h[at + i]} << (8 * i);
    return value;
}

std::uint32_t Count(std::uint32_t size, std::uint32_t recordSize) {
    return recordSize == 0 ? 0 : size / recordSize;
}

MDB_typ_section_type Section(std::uint8_t const* h, std::uint32_t data, std::uint32_t index) {
    std::uint16_t const recordSize = static_cast<std::uint16_t>(Field(h, index + 4, 2));
    return {recordSize, Field(h, data, 4), Field(h, data + 4, 4), Field(h, index, 4),
            Count(Field(h, index + 6, 4), recordSize)};
}

MDB_typ_brand_tbl_type BrandTable(std::uint8_t const* h, std::uint32_t at) {
    std::uint32_t const recordSize = Field(h, at, 4);
    return {recordSize, Field(h, at + 4, 4), Count(Field(h, at + 12, 4), recordSize), Field(h, at + 8, 4)};
}

// The bytes of a record offset into a data section of this size.
std::uint32_t OffsetBytes(std::uint32_t dataSize) {
    std::uint32_t bits = 1;
    while (bits < 32 && (dataSize >> bits) != 0) ++bits;
    return (bits + 7) / 8;
}

int SectionOf(std::uint8_t kind) {
    switch (kind) {
        case MDB_TYP_AREA: return cArea;
        case MDB_TYP_LINE: return cLine;
        case MDB_TYP_POINT: return cPoint;
        case MDB_TYP_BRAND: return cBrand;
        default: return -1;
    }
}

std::uint32_t TypeWord(std::uint8_t kind, std::uint16_t type, std::uint8_t subtype) {
    std::uint32_t const extendedFrom = kind == MDB_TYP_AREA ? 0x80 : kind == MDB_TYP_LINE ? 0x40 : 0x100;
    bool const extended = type >= extendedFrom;
    std::uint32_t shifted = extended ? (kind == MDB_TYP_POINT ? type & 0xFF : type - extendedFrom) : type;
    shifted = (shifted << 5) & 0x1FE0;
    return shifted | (extended ? 0x2000u : 0u) | (subtype & 0x1Fu);
}

std::uint32_t KeyBytes(MDB_typ_wa_type const* wa, int section) {
    return section == cBrand ? ((wa->values.brand_key_bits & 31u) + 8) / 8 : 2;
}

int ReadAt(MDB_typ_wa_type const* wa, std::uint64_t at, std::uint32_t bytes, std::uint32_t* value) {
    std::array<std::uint8_t, 4> raw{};
    *value = 0;
    int const status = mdb_fread(wa->file, static_cast<std::int64_t>(at), raw.data(), bytes, nullptr);
    for (std::uint32_t i = 0; i < bytes; ++i) *value |= std::uint32_t{raw[i]} << (8 * i);
    return status;
}

}  // namespace

int MDB_typ_close(MDB_typ_wa_type* wa) {
    int const status = mdb_fclose(&wa->file);
    wa->values = {};
    wa->values.cursor = MDB_TYP_NONE;
    wa->values.collation = nullptr;
    return status;
}

int MDB_typ_open(MDB_typ_wa_type* wa, char const* name, MDB_user_hndl_type handle) {
    if (MDB_fopen_chk(wa->file)) {
        if (int const status = MDB_typ_close(wa); status != MDB_DONE) return status;
    }
    if (int const status = standard_fopen(handle, &wa->file, name); status != MDB_DONE) return status;
    std::uint8_t lengthBytes[2] = {};
    int const lengthStatus = mdb_fread(wa->file, 0, lengthBytes, 2, nullptr);
    std::uint32_t const length = lengthStatus == 0 ? std::min(Field(lengthBytes, 0, 2), cHeaderMax) : 0;
    if (length < cHeaderMin) return MDB_FAILED;
    std::array<std::uint8_t, cHeaderMax> h{};
    if (int const status = mdb_fread(wa->file, 0, h.data(), length, &ltoh_pkd_typ_hdr_type); status != MDB_DONE) {
        return status;
    }
    if (std::memcmp(h.data() + 2, cMagic, 10) != 0 || Field(h.data(), 12, 2) != 1) return MDB_FAILED;
    auto& v = wa->values;
    std::uint32_t const cursor = v.cursor;
    MDB_srt_wa_type const* const collation = v.collation;
    v = {};
    v.cursor = cursor;
    v.collation = collation;
    v.code_page = static_cast<std::uint16_t>(Field(h.data(), 21, 2));
    v.identifier_word = static_cast<std::uint16_t>(Field(h.data(), 47, 2));
    v.identifier_byte = h[49];
    v.word_154 = static_cast<std::uint16_t>(Field(h.data(), 154, 2));
    v.sections[cPoint] = Section(h.data(), 23, 51);
    v.sections[cLine] = Section(h.data(), 31, 61);
    v.sections[cArea] = Section(h.data(), 39, 71);
    v.sections[cBrand] = Section(h.data(), 102, 91);
    v.brand_key_bits = static_cast<std::uint8_t>(h[101] & 31);
    v.draw_order_offset = Field(h.data(), 81, 4);
    v.draw_order_record_size = static_cast<std::uint16_t>(Field(h.data(), 85, 2));
    v.draw_order_size = Field(h.data(), 87, 4);
    v.label_encoding = Field(h.data(), 110, 4);
    v.label_offset = Field(h.data(), 114, 4);
    v.label_size = Field(h.data(), 118, 4);
    v.brand_names = BrandTable(h.data(), 122);
    v.brand_ids = BrandTable(h.data(), 138);
    return MDB_DONE;
}

int mdb_typ_find_feature(MDB_typ_wa_type const* wa, mdb_typ_loc_wa_type const* what, std::uint32_t* offset) {
    *offset = MDB_TYP_NONE;
    int const section = SectionOf(what->kind);
    if (section < 0) return MDB_FAILED;
    MDB_typ_section_type const& s = wa->values.sections[section];
    std::uint32_t const key = section == cBrand ? what->brand_id : TypeWord(what->kind, what->type, what->subtype);
    std::uint32_t const keyBytes = KeyBytes(wa, section);
    std::uint32_t const offsetBytes = OffsetBytes(s.data_size);
    std::uint32_t low = 0, high = s.index_count, probe = s.index_count / 2;
    int status = 0;
    while (status == MDB_DONE && probe < s.index_count && low < high) {
        std::uint64_t const at = s.index_offset + std::uint64_t{probe} * s.record_size;
        std::uint32_t found = 0;
        status = ReadAt(wa, at, keyBytes, &found);
        if (status != MDB_DONE) break;
        if (key < found) {
            high = probe;
        } else if (key > found) {
            low = probe + 1;
        } else {
            return ReadAt(wa, at + keyBytes, offsetBytes, offset);
        }
        probe = low + (high - low) / 2;
    }
    return status;
}

namespace {

// The label byte and its colours: the label text style (5 to 7 read as 0).
int ReadLabel(mdb_fbitbuf_tag_type* reader, std::uint8_t* style, std::uint32_t* colour, std::uint32_t* altColour) {
    std::uint32_t label = 0;
    if (int const status = ReadUint(reader, 1, &label); status != MDB_DONE) return status;
    *style = static_cast<std::uint8_t>((label & 7) <= 4 ? label & 7 : 0);
    if (label & 0x08) {
        if (int const status = ReadColour(reader, colour); status != MDB_DONE) return status;
    }
    if (label & 0x10) return ReadColour(reader, altColour);
    return MDB_DONE;
}

// Keeps the block's position and moves past it.
int SkipDescription(mdb_fbitbuf_tag_type* reader, std::uint32_t* descOffset) {
    *descOffset = static_cast<std::uint32_t>(mdb_fbitbuf_position(reader));
    std::uint32_t length = 0;
    if (int const status = mdb_fbitbuf_get_var_sz(reader, &length); status != MDB_DONE) return status;
    return Skip(reader, length);
}

// Opens a reader on a record of a section: 1 for an offset outside its data.
int OpenRecord(MDB_typ_wa_type const* wa, int section, std::uint32_t offset, mdb_fbitbuf_tag_type* reader) {
    MDB_typ_section_type const& s = wa->values.sections[section];
    if (offset == MDB_TYP_NONE || offset >= s.data_size) return MDB_FAILED;
    return Open(wa, std::uint64_t{s.data_offset} + offset, reader);
}

// The colours that areas and lines share: flags bits 0 (an alternate set), 1 (transparent background) and 2
// (transparent alternate background). On a failure the colours not yet read follow the rules of a partial record.
template <typename Style_t>
int ReadColours(mdb_fbitbuf_tag_type* reader, int opened, std::uint32_t flags, Style_t* out) {
    auto copyMain = [&] {
        out->alt_colour = out->colour;
        out->alt_background = out->background;
    };
    if (opened != 0) {
        out->background = MDB_TYP_TRANSPARENT;
        copyMain();
        return opened;
    }
    if (int const status = ReadColour(reader, &out->colour); status != MDB_DONE) {
        out->background = MDB_TYP_TRANSPARENT;
        copyMain();
        return status;
    }
    if (flags & 2) {
        out->background = MDB_TYP_TRANSPARENT;
    } else if (int const status = ReadColour(reader, &out->background); status != MDB_DONE) {
        copyMain();
        return status;
    }
    if (!(flags & 1)) {
        copyMain();
        return MDB_DONE;
    }
    if (int const status = ReadColour(reader, &out->alt_colour); status != MDB_DONE) {
        out->alt_background = MDB_TYP_TRANSPARENT;
        return status;
    }
    if (flags & 4) {
        out->alt_background = MDB_TYP_TRANSPARENT;
        return MDB_DONE;
    }
    return ReadColour(reader, &out->alt_background);
}

template <typename Style_t>
void Reset(Style_t* out) {
    *out = {};
    out->desc_offset = MDB_TYP_NONE;
    out->label_colour = MDB_TYP_TRANSPARENT;
    out->alt_label_colour = MDB_TYP_TRANSPARENT;
}

}  // namespace

int mdb_typ_read_carea_info(MDB_typ_wa_type const* wa, std::uint32_t offset, MDB_typ_carea_type* out) {
    Reset(out);
    mdb_fbitbuf_tag_type reader;
    int opened = OpenRecord(wa, cArea, offset, &reader);
    std::uint32_t flags = 0;
    if (opened == 0) opened = ReadUint(&reader, 1, &flags);
    if (int const status = ReadColours(&reader, opened, flags, out); status != MDB_DONE) return status;
    if (flags & 0x08) {
        out->style = 2;
        if (int const status = mdb_fbitbuf_fetch_bytes(&reader, out->pattern.data(), 128); status != MDB_DONE)
            return status;
    } else {
        out->style = 1;
    }
    if (flags & 0x10) {
        if (int const status = SkipDescription(&reader, &out->desc_offset); status != MDB_DONE) return status;
    }
    if (flags & 0x20) {
        std::uint8_t style = 0;
        int const status = ReadLabel(&reader, &style, &out->label_colour, &out->alt_label_colour);
        out->style = static_cast<std::uint8_t>(out->style | style << 2);
        return status;
    }
    return MDB_DONE;
}

int mdb_typ_read_cline_info(MDB_typ_wa_type const* wa, std::uint32_t offset, MDB_typ_cline_type* out) {
    Reset(out);
    mdb_fbitbuf_tag_type reader;
    int opened = OpenRecord(wa, cLine, offset, &reader);
    std::uint32_t flags = 0;
    if (opened == 0) opened = ReadUint(&reader, 2, &flags);
    if (int const status = ReadColours(&reader, opened, flags, out); status != MDB_DONE) return status;
    out->rows = static_cast<std::uint8_t>((flags >> 3) & 31);
    if (out->rows != 0) {
        if (int const status = mdb_fbitbuf_fetch_bytes(&reader, out->pattern.data(), 4u * out->rows);
            status != MDB_DONE) {
            return status;
        }
        out->style = static_cast<std::uint8_t>((flags >> 9) & 1);
    } else {
        std::uint32_t width = 0;
        if (int const status = ReadUint(&reader, 1, &width); status != MDB_DONE) return status;
        out->width = static_cast<std::uint8_t>(width);
        if ((flags & 6) != 6) {
            if (int const status = ReadUint(&reader, 1, &width); status != MDB_DONE) return status;
            out->second_width = static_cast<std::uint8_t>(width);
        }
    }
    if (flags & 0x100) {
        if (int const status = SkipDescription(&reader, &out->desc_offset); status != MDB_DONE) return status;
    }
    if (flags & 0x400) {
        std::uint8_t style = 0;
        int const status = ReadLabel(&reader, &style, &out->label_colour, &out->alt_label_colour);
        out->style = static_cast<std::uint8_t>(out->style | style << 1);
        return status;
    }
    return MDB_DONE;
}

int mdb_typ_read_cpnt_info(MDB_typ_wa_type const* wa, std::uint32_t offset, MDB_typ_cpnt_info_type* out) {
    Reset(out);
    out->image.image_offset = MDB_TYP_NONE;
    mdb_fbitbuf_tag_type reader;
    if (int const status = OpenRecord(wa, cPoint, offset, &reader); status != MDB_DONE) return status;
    std::uint32_t flags = 0;
    if (int const status = ReadUint(&reader, 1, &flags); status != MDB_DONE) return status;
    if (flags & 3) {
        std::uint32_t size = 0;
        if (int const status = ReadUint(&reader, 2, &size); status != MDB_DONE) return status;
        out->image.width = static_cast<std::uint8_t>(size);
        out->image.height = static_cast<std::uint8_t>(size >> 8);
        if (int const status = ReadSymbolLayout(&reader, static_cast<std::uint8_t>(flags), &out->image);
            status != MDB_DONE) {
            return status;
        }
    }
    if (flags & 4) {
        if (int const status = SkipDescription(&reader, &out->desc_offset); status != MDB_DONE) return status;
    }
    if (flags & 8) {
        std::uint8_t style = 0;
        int const status = ReadLabel(&reader, &style, &out->label_colour, &out->alt_label_colour);
        out->image.flags = static_cast<std::uint8_t>(out->image.flags | style << 2);
        return status;
    }
    return MDB_DONE;
}

namespace {

template <typename Style_t, typename Read_t>
int GetInfo(MDB_typ_wa_type const* wa, std::uint8_t kind, std::uint16_t type, std::uint8_t subtype, Style_t* out,
            Read_t read) {
    mdb_typ_loc_wa_type const what{type, subtype, kind, 0};
    std::uint32_t offset = 0;
    if (int const status = mdb_typ_find_feature(wa, &what, &offset); status != MDB_DONE) return status;
    if (offset == MDB_TYP_NONE || offset >= wa->values.sections[SectionOf(kind)].data_size) return MDB_NONE;
    return read(wa, offset, out);
}

}  // namespace

int MDB_typ_get_carea_info(MDB_typ_wa_type const* wa, std::uint16_t type, std::uint8_t subtype,
                           MDB_typ_carea_type* out) {
    return GetInfo(wa, MDB_TYP_AREA, type, subtype, out, mdb_typ_read_carea_info);
}

int MDB_typ_get_cline_info(MDB_typ_wa_type const* wa, std::uint16_t type, std::uint8_t subtype,
                           MDB_typ_cline_type* out) {
    return GetInfo(wa, MDB_TYP_LINE, type, subtype, out, mdb_typ_read_cline_info);
}

int MDB_typ_get_cpnt_info(MDB_typ_wa_type const* wa, std::uint16_t type, std::uint8_t subtype,
                          MDB_typ_cpnt_info_type* out) {
    return GetInfo(wa, MDB_TYP_POINT, type, subtype, out, mdb_typ_read_cpnt_info);
}

int MDB_typ_get_first(MDB_typ_wa_type* wa, std::uint8_t kind, MDB_typ_ctyp_seq_type* step) {
    wa->values.cursor = 0;
    return MDB_typ_get_nxt(wa, kind, step);
}

int MDB_typ_get_nxt(MDB_typ_wa_type* wa, std::uint8_t kind, MDB_typ_ctyp_seq_type* step) {
    int const section = SectionOf(kind);
    if (section < 0 || section == cBrand) return MDB_FAILED;
    MDB_typ_section_type const& s = wa->values.sections[section];
    if (wa->values.cursor >= s.index_count) return MDB_NONE;
    std::uint64_t const at = s.index_offset + std::uint64_t{wa->values.cursor} * s.record_size;
    std::uint32_t word = 0;
    if (int const status = ReadAt(wa, at, 2, &word); status != MDB_DONE) return status;
    std::uint32_t type = (word >> 5) & 0xFF;
    if (word & 0x2000) type += kind == MDB_TYP_AREA ? 0x80 : kind == MDB_TYP_LINE ? 0x40 : 0x100;
    step->type = static_cast<std::uint16_t>(type);
    step->subtype = static_cast<std::uint8_t>(word & 0x1F);
    std::uint32_t offset = 0;
    if (int const status = ReadAt(wa, at + 2, OffsetBytes(s.data_size), &offset); status != MDB_DONE) return status;
    int status = 1;
    switch (section) {
        case cArea: status = mdb_typ_read_carea_info(wa, offset, static_cast<MDB_typ_carea_type*>(step->record)); break;
        case cLine: status = mdb_typ_read_cline_info(wa, offset, static_cast<MDB_typ_cline_type*>(step->record)); break;
        default: status = mdb_typ_read_cpnt_info(wa, offset, static_cast<MDB_typ_cpnt_info_type*>(step->record));
    }
    ++wa->values.cursor;
    return status;
}
