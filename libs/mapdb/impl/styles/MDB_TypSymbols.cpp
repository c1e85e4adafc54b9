// The symbols of custom draw types: colour tables, the bitmaps and patterns of areas, lines and points, and brand
// images.
#include <algorithm>
#include <cstdlib>

#include "bits/MDB_Status.h"
#include "impl/styles/MDB_TypImpl.h"

using namespace mdb::typ;

namespace {

std::uint32_t Transparency28(std::uint32_t value) {
    std::uint32_t const nibble = (value >> 24) & 0xF;
    return (value & 0xFFFFFF) | (nibble == 15 ? 255u : nibble * 16) << 24;
}

// Direct-colour pixels: a key first when the image has a transparent slot.
int ReadDirect(mdb_fbitbuf_tag_type* reader, std::uint32_t bpp, bool slot, std::uint32_t pixels,
               MDB_typ_image_type* image) {
    if (pixels > image->colour_capacity) return MDB_NO_ROOM;
    std::uint32_t key = 0;
    if (slot) {
        if (int const status = mdb_typ_read_clr_tbl(reader, bpp, &key, 1, nullptr); status != MDB_DONE) return status;
    }
    int const status = mdb_typ_read_clr_tbl(reader, bpp, image->colours, pixels, slot ? &key : nullptr);
    mdb_fbitbuf_align(reader);
    return status;
}

// A colour table of `count` entries whose last is the transparent slot when there is one.
int ReadTable(mdb_fbitbuf_tag_type* reader, std::uint32_t count, std::uint32_t bpc, bool slot,
              MDB_typ_image_type* image) {
    if (count > image->colour_capacity) return MDB_NO_ROOM;
    int const status = mdb_typ_read_clr_tbl(reader, bpc, image->colours, count - (slot ? 1 : 0), nullptr);
    mdb_fbitbuf_align(reader);
    if (status == MDB_DONE && slot) image->colours[count - 1] = MDB_TYP_TRANSPARENT;
    return status;
}

int ReadSymbol(MDB_typ_wa_type const* wa, MDB_typ_image_info_type const& info, MDB_typ_image_type* image,
               std::uint8_t set) {
    bool const alternate = set == 0;
    bool const mainServes = !alternate || (info.alt_count == 0 && info.alt_bpp == 0);
    bool const slot = info.flags & 1;
    bool const altSlot = info.flags & 2;
    std::uint32_t const pixels = std::uint32_t{info.width} * info.height;
    // A direct-colour image has no bits per colour; its count is 1 when it has a transparent slot.
    bool const mainDirect = info.main_bpc == 0;
    if (info.image_offset == MDB_TYP_NONE) return MDB_NONE;
    mdb_fbitbuf_tag_type reader;
    if (int const status = Open(wa, info.image_offset, &reader); status != MDB_DONE) return status;
    if (info.main_count != 0 && info.main_bpc != 0) {
        int const status =
            mainServes ? ReadTable(&reader, info.main_count, info.main_bpc, slot, image)
                       : Skip(&reader, ((info.main_count - (slot ? 1u : 0u)) * std::uint64_t{info.main_bpc} + 7) / 8);
        if (status != MDB_DONE) return status;
    }
    if (info.main_bpp != 0) {
        int status = 0;
        if (alternate && info.alt_bpp != 0) {
            std::uint64_t const bytes = mainDirect
                                            ? (std::uint64_t{info.main_bpp} * (pixels + (slot ? 1u : 0u)) + 7) / 8
                                            : info.height * RowBytes(info.main_bpp, info.width);
            status = Skip(&reader, bytes);
        } else if (mainDirect) {
            status = ReadDirect(&reader, info.main_bpp, slot, pixels, image);
        } else {
            std::uint64_t const bytes = info.height * RowBytes(info.main_bpp, info.width);
            if (bytes > image->bitmap_capacity || image->bitmap == nullptr) return MDB_NO_ROOM;
            status = mdb_fbitbuf_fetch_bytes(&reader, image->bitmap, static_cast<std::uint32_t>(bytes));
        }
        if (status != MDB_DONE) return status;
    }
    if (!alternate) return MDB_DONE;
    if (info.alt_count != 0 && info.alt_bpc != 0) {
        if (info.alt_count > image->colour_capacity) return MDB_NO_ROOM;
        if (int const status = Skip(&reader, 2); status != MDB_DONE) return status;
        if (int const status = ReadTable(&reader, info.alt_count, info.alt_bpc, altSlot, image); status != MDB_DONE) {
            return status;
        }
    }
    if (info.alt_bpp != 0) {
        if (info.alt_bpc == 0) {
            if (int const status = Skip(&reader, 2); status != MDB_DONE) return status;
            return ReadDirect(&reader, info.alt_bpp, altSlot, pixels, image);
        }
        std::uint64_t const bytes = info.height * RowBytes(info.alt_bpp, info.width);
        if (bytes > image->bitmap_capacity || image->bitmap == nullptr) return MDB_NONE;
        return mdb_fbitbuf_fetch_bytes(&reader, image->bitmap, static_cast<std::uint32_t>(bytes));
    }
    return MDB_DONE;
}

bool ValidBpp(std::uint32_t bpp) {
    return bpp >= 1 && bpp <= 32;
}

// Expands a 1-bit pattern with background (0) and colour (1).
int ExpandPattern(std::uint8_t const* bitmap, std::uint32_t rows, std::uint32_t background, std::uint32_t colour,
                  std::uint32_t* out) {
    std::uint32_t const palette[2] = {background, colour};
    return mdb_type_expand_img(palette, 2, 1, 32, rows, bitmap, out);
}

}  // namespace

int mdb_typ_read_clr_tbl(mdb_fbitbuf_tag_type* reader, std::uint32_t bits, std::uint32_t* colours, std::uint32_t count,
                         std::uint32_t const* key) {
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t value = 0;
        if (int const status = mdb_fbitbuf_fetch(reader, &value, bits); status != MDB_DONE) return status;
        if (bits == 28) value = Transparency28(value);
        colours[i] = key != nullptr && value == *key ? MDB_TYP_TRANSPARENT : value;
    }
    return MDB_DONE;
}

int MDB_typ_get_cpnt_sym(MDB_typ_wa_type const* wa, MDB_typ_cpnt_info_type const* info, MDB_typ_image_type* image,
                         std::uint8_t set) {
    return ReadSymbol(wa, info->image, image, set);
}

int MDB_typ_get_cbrand_image(MDB_typ_wa_type const* wa, MDB_typ_image_info_type const* info, MDB_typ_image_type* image,
                             std::uint8_t set) {
    return ReadSymbol(wa, *info, image, set);
}

int mdb_type_expand_img(std::uint32_t const* palette, std::uint32_t count, std::uint32_t bpp, std::uint32_t width,
                        std::uint32_t height, std::uint8_t const* bitmap, std::uint32_t* out) {
    if (!ValidBpp(bpp)) return MDB_FAILED;
    std::uint64_t const size = height * RowBytes(bpp, width);
    if (size == 0 || width == 0) return MDB_DONE;
    if (size > 0xFFFFFFFFu) return MDB_FAILED;
    mdb_fbitbuf_mem_type memory{bitmap, static_cast<std::uint32_t>(size)};
    mdb_fbitbuf_tag_type reader;
    if (int const status = mdb_fbitbuf_init_custom({}, 0, 0, mdb_fbitbuf_in_mem_rebuf, &memory, &reader);
        status != MDB_DONE) {
        return status;
    }
    for (std::uint32_t row = 0; row < height; ++row) {
        for (std::uint32_t column = 0; column < width; ++column) {
            std::uint32_t index = 0;
            if (int const status = mdb_fbitbuf_fetch(&reader, &index, bpp); status != MDB_DONE) return status;
            if (index >= count) return MDB_FAILED;
            *out++ = palette[index];
        }
        mdb_fbitbuf_align(&reader);
    }
    return MDB_DONE;
}

int MDB_typ_expand_carea_info(MDB_typ_carea_type const* area, std::uint8_t set, std::uint32_t* out) {
    std::uint32_t const colour = set != 0 ? area->colour : area->alt_colour;
    std::uint32_t const background = set != 0 ? area->background : area->alt_background;
    if ((area->style & 3) == 2) return ExpandPattern(area->pattern.data(), 32, background, colour, out);
    std::fill(out, out + 1024, colour);
    return 0;
}

int MDB_typ_expand_cline_info(MDB_typ_cline_type const* line, std::uint8_t set, std::uint32_t* out) {
    if (line->rows == 0) return MDB_FAILED;
    return ExpandPattern(line->pattern.data(), std::min<std::uint32_t>(line->rows, 31),
                         set != 0 ? line->background : line->alt_background, set != 0 ? line->colour : line->alt_colour,
                         out);
}

int MDB_typ_expand_cpnt_info(MDB_typ_cpnt_info_type const* point, MDB_typ_image_type const* image, std::uint8_t set,
                             std::uint32_t* out) {
    MDB_typ_image_info_type const& info = point->image;
    std::uint32_t const pixels = std::uint32_t{info.width} * info.height;
    if (image->colours == nullptr) return MDB_FAILED;
    if (image->bitmap == nullptr) {
        if (pixels > image->colour_capacity) return MDB_NO_ROOM;
        std::copy(image->colours, image->colours + pixels, out);
        return MDB_DONE;
    }
    std::uint32_t const bpp = set != 0 || info.alt_bpp == 0 ? info.main_bpp : info.alt_bpp;
    if (!ValidBpp(bpp)) return MDB_FAILED;
    if (info.height * RowBytes(bpp, info.width) > image->bitmap_capacity) return MDB_NO_ROOM;
    return mdb_type_expand_img(image->colours, image->colour_capacity, bpp, info.width, info.height, image->bitmap,
                               out);
}

int mdb_typ_cbrand_read_image_info(std::uint32_t offset, std::uint8_t, MDB_typ_wa_type const* wa,
                                   MDB_typ_image_info_type* info) {
    *info = {};
    MDB_typ_section_type const& s = wa->values.sections[3];
    if (offset == MDB_TYP_NONE || offset >= std::uint64_t{s.data_offset} + s.data_size) return MDB_FAILED;
    mdb_fbitbuf_tag_type reader;
    if (int const status = Open(wa, offset, &reader); status != MDB_DONE) return status;
    std::uint32_t flags = 0;
    if (int const status = ReadUint(&reader, 1, &flags); status != MDB_DONE) return status;
    if ((flags & 3) == 0) return MDB_DONE;
    std::uint32_t size = 0;
    if (int const status = ReadUint(&reader, 2, &size); status != MDB_DONE) return status;
    info->width = static_cast<std::uint8_t>(size);
    info->height = static_cast<std::uint8_t>(size >> 8);
    return ReadSymbolLayout(&reader, static_cast<std::uint8_t>(flags), info);
}

int MDB_typ_get_cbrand_image_info(std::uint32_t id, MDB_typ_wa_type const* wa, MDB_typ_image_info_type* info,
                                  std::uint8_t set, std::uint32_t width, std::uint32_t height) {
    *info = {};
    info->image_offset = MDB_TYP_NONE;
    std::uint32_t const wantedWidth = width == 0 ? 16 : width;
    std::uint32_t const wantedHeight = height == 0 ? 16 : height;
    std::uint32_t chosen = MDB_TYP_NONE;
    mdb_typ_loc_wa_type const what{0, 0, MDB_TYP_BRAND, id};
    std::uint32_t found = MDB_TYP_NONE;
    mdb_fbitbuf_tag_type reader;
    std::uint32_t variants = 0;
    MDB_typ_section_type const& s = wa->values.sections[3];
    if (mdb_typ_find_feature(wa, &what, &found) == MDB_DONE && found != MDB_TYP_NONE &&
        Open(wa, std::uint64_t{s.data_offset} + found, &reader) == 0 && ReadUint(&reader, 1, &variants) == MDB_DONE) {
        std::uint32_t bestWidth = 255, bestHeight = 255;
        for (std::uint32_t v = 0; v < (variants & 0x3F) && (bestWidth != 0 || bestHeight != 0); ++v) {
            std::uint32_t length = 0, flags = 0, size = 0;
            if (mdb_fbitbuf_get_var_sz(&reader, &length) != MDB_DONE) break;
            std::uint64_t const position = mdb_fbitbuf_position(&reader);
            if (ReadUint(&reader, 1, &flags) != MDB_DONE || ReadUint(&reader, 2, &size) != MDB_DONE) break;
            std::uint32_t const dw =
                static_cast<std::uint32_t>(std::abs(static_cast<std::int64_t>(wantedWidth) - (size & 0xFF)));
            std::uint32_t const dh =
                static_cast<std::uint32_t>(std::abs(static_cast<std::int64_t>(wantedHeight) - (size >> 8)));
            if (dw < bestWidth && dh < bestHeight) {
                chosen = static_cast<std::uint32_t>(position);
                bestWidth = dw;
                bestHeight = dh;
            }
            if (Open(wa, position + length, &reader) != 0) break;
        }
    }
    return mdb_typ_cbrand_read_image_info(chosen, set, wa, info);
}
