// Custom draw types: a product family's TYP file, with the styles of its area, line and point types (colours in a
// main and an alternate set, patterns, symbols, descriptions in several languages), the draw order of areas, a label
// table and brands with their names and symbols.
//
// The file is little-endian. Its header gives, for each kind (area, line, point, brand symbol), a data section and an
// index of fixed-size records sorted by key: a type word (subtype in bits 0–4, type in bits 5–12, bit 13 extended)
// or a brand id, then the record's offset into the data section in as many bytes as the data size needs. Nothing is
// loaded: every lookup reads the file. Types are named on one scale per kind: area types from 0x80, line types from
// 0x40 and point types from 0x100 are extended. Kinds: 0 area, 2 line, 4 point, 8 brand symbol.
//
// Colours are u32: bits 0–23 the colour (its first stored byte lowest), bits 24–31 the transparency (0 opaque, 255
// fully transparent). Every status is 0 success, 1 failure or bad data, 2 buffer too small, 3 nothing there.
#pragma once

#include <array>
#include <cstdint>

#include "FIL_FileIntf.h"
#include "MPB_FileHooks.h"
#include "MPB_UserHandle.h"

struct MDB_srt_wa_type;

inline constexpr std::uint32_t MDB_TYP_TRANSPARENT = 0xFF000000;  // What every absent colour is.
inline constexpr std::uint32_t MDB_TYP_NONE = 0xFFFFFFFF;         // No description, no symbol, no such record.

enum MDB_typ_kind : std::uint8_t { MDB_TYP_AREA = 0, MDB_TYP_LINE = 2, MDB_TYP_POINT = 4, MDB_TYP_BRAND = 8 };

// The data section and index of one kind.
struct MDB_typ_section_type {
    std::uint16_t record_size;
    std::uint32_t data_offset;
    std::uint32_t data_size;
    std::uint32_t index_offset;
    std::uint32_t index_count;  // Index size ÷ record size; 0 for a record size of 0.
};

// The brand name table or the brand id table.
struct MDB_typ_brand_tbl_type {
    std::uint32_t record_size;
    std::uint32_t widths;  // Field widths in bytes, three bits each.
    std::uint32_t count;
    std::uint32_t offset;
};

// An open TYP file. The caller owns it; MDB_typ_close leaves it closed (walk cursor 0xFFFFFFFF). A caller that
// wants brand-name searches puts a collation work area into `collation`; the open leaves it as it is.
struct MDB_typ_wa_type {
    fil::FilePtr_t file;
    struct values_type {
        std::uint16_t identifier_word;  // Stored, not interpreted, as the identifier byte and the word of 154.
        std::uint8_t identifier_byte;
        std::uint16_t code_page;  // Of every text in the file; 0 stays 0.
        std::uint16_t word_154;
        std::array<MDB_typ_section_type, 4> sections;  // Areas, lines, points, brand symbols.
        std::uint8_t brand_key_bits;
        std::uint16_t draw_order_record_size;
        std::uint32_t draw_order_offset;
        std::uint32_t draw_order_size;  // In bytes.
        std::uint32_t cursor;           // Of the walk: the index of its next record.
        std::uint32_t label_encoding;
        std::uint32_t label_offset;
        std::uint32_t label_size;
        MDB_srt_wa_type const* collation;
        MDB_typ_brand_tbl_type brand_names;
        MDB_typ_brand_tbl_type brand_ids;
    } values{};
};

// What to look up: a type on its kind's scale and a subtype, or (kind 8) a brand id.
struct mdb_typ_loc_wa_type {
    std::uint16_t type;
    std::uint8_t subtype;
    std::uint8_t kind;
    std::uint32_t brand_id;
};

// The byte-order converter of the header read; the header is read as it lies.
extern mdb_ltoh_type const ltoh_pkd_typ_hdr_type;

// Closes an open work area first (its failure is answered), then opens the handle's base path + name as a plain
// file and reads its header. 1 for a header length below 91 (above 156 counts as 156), a wrong magic or version;
// else the failing open's or read's status. A failure after the open leaves the file open and the fields as they
// were: the caller closes it.
int MDB_typ_open(MDB_typ_wa_type* wa, char const* name, MDB_user_hndl_type handle);
// Closes the file and clears the work area: the status of the close.
int MDB_typ_close(MDB_typ_wa_type* wa);
// The record offset of a type or brand (relative to its kind's data), 0xFFFFFFFF when the index has none: 0 then
// too. 1 for another kind; else a failing read's status.
int mdb_typ_find_feature(MDB_typ_wa_type const* wa, mdb_typ_loc_wa_type const* what, std::uint32_t* offset);

// Styles, unpacked. An alternate colour set that the file does not store equals the main one.
struct MDB_typ_carea_type {
    std::uint32_t desc_offset;  // Absolute offset of the description block; 0xFFFFFFFF none.
    std::uint32_t colour;
    std::uint32_t background;
    std::uint32_t alt_colour;
    std::uint32_t alt_background;
    std::uint8_t style;  // Bits 0–1 fill kind (1 solid, 2 pattern), bits 2–4 label text style.
    std::uint32_t label_colour;
    std::uint32_t alt_label_colour;
    std::array<std::uint8_t, 128> pattern;  // 32 rows of 4 bytes, 1 bit per pixel, lowest bit first.
};

struct MDB_typ_cline_type {
    std::uint32_t desc_offset;
    std::uint32_t colour;
    std::uint32_t background;
    std::uint32_t alt_colour;
    std::uint32_t alt_background;
    std::uint8_t style;  // Bit 0 a flag of patterned lines, bits 1–3 label text style.
    std::uint8_t width;  // Width and second width: 0 for a patterned line.
    std::uint8_t second_width;
    std::uint8_t rows;  // Pattern rows of 32 pixels; 0 without pattern.
    std::uint32_t label_colour;
    std::uint32_t alt_label_colour;
    std::array<std::uint8_t, 124> pattern;
};

// Where a symbol's colours and pixels lie and how they are packed. Counts include a transparent slot; bits per
// colour are 0 for a direct-colour image, whose bits per pixel are its bits per colour; alternate bits per pixel are
// 0 when the alternate image uses the main bitmap.
struct MDB_typ_image_info_type {
    std::uint32_t image_offset;  // Of the main colour table, the byte after the main colour word.
    std::uint32_t main_count;
    std::uint32_t alt_count;
    std::uint8_t main_bpc;
    std::uint8_t alt_bpc;
    std::uint8_t main_bpp;
    std::uint8_t alt_bpp;
    std::uint8_t flags;  // Bit 0 main transparent slot, bit 1 alternate; for points bits 2–4 label text style.
    std::uint8_t width;
    std::uint8_t height;
};

struct MDB_typ_cpnt_info_type {
    MDB_typ_image_info_type image;  // Image offset 0xFFFFFFFF: no symbol.
    std::uint32_t desc_offset;
    std::uint32_t label_colour;
    std::uint32_t alt_label_colour;
};

// One step of a walk: the type on its kind's scale, and the caller's record of the walked kind, which it fills.
struct MDB_typ_ctyp_seq_type {
    std::uint16_t type;
    std::uint8_t subtype;
    void* record;
};

// The style of a type: 0; 3 when the file has none (the record untouched); else a lookup's or reader's status.
int MDB_typ_get_carea_info(MDB_typ_wa_type const* wa, std::uint16_t type, std::uint8_t subtype,
                           MDB_typ_carea_type* out);
int MDB_typ_get_cline_info(MDB_typ_wa_type const* wa, std::uint16_t type, std::uint8_t subtype,
                           MDB_typ_cline_type* out);
int MDB_typ_get_cpnt_info(MDB_typ_wa_type const* wa, std::uint16_t type, std::uint8_t subtype,
                          MDB_typ_cpnt_info_type* out);
// The record at an offset into its kind's data: 0; 1 for an offset outside it; else a failing read's status, the
// record keeping what was read.
int mdb_typ_read_carea_info(MDB_typ_wa_type const* wa, std::uint32_t offset, MDB_typ_carea_type* out);
int mdb_typ_read_cline_info(MDB_typ_wa_type const* wa, std::uint32_t offset, MDB_typ_cline_type* out);
int mdb_typ_read_cpnt_info(MDB_typ_wa_type const* wa, std::uint32_t offset, MDB_typ_cpnt_info_type* out);
// Walks the records of kind 0, 2 or 4 in index order: the reader's status, 3 after the last, 1 for another kind.
// Each step that reads its index record moves on, whether or not its style could be read.
int MDB_typ_get_first(MDB_typ_wa_type* wa, std::uint8_t kind, MDB_typ_ctyp_seq_type* step);
int MDB_typ_get_nxt(MDB_typ_wa_type* wa, std::uint8_t kind, MDB_typ_ctyp_seq_type* step);

// Symbols. The caller sizes the buffers for the wanted set from the style: bits per pixel and colour count of the
// main set, or of the alternate set when it has its own bits per pixel; colours = that count, bitmap bytes =
// height × ((bits per pixel × width + 7) / 8); for a colour count of 0 colours = width × height and no bitmap.
struct MDB_typ_image_type {
    std::uint32_t* colours;
    std::uint32_t colour_capacity;  // In entries.
    std::uint8_t* bitmap;
    std::uint32_t bitmap_capacity;  // In bytes.
};

// Reads a symbol's colours and bitmap, main set (`set` not 0) or alternate (0): 0; 3 for no symbol or an alternate
// bitmap that does not fit; 2 for other buffers too small; else a read's status.
int MDB_typ_get_cpnt_sym(MDB_typ_wa_type const* wa, MDB_typ_cpnt_info_type const* info, MDB_typ_image_type* image,
                         std::uint8_t set);
int MDB_typ_get_cbrand_image(MDB_typ_wa_type const* wa, MDB_typ_image_info_type const* info, MDB_typ_image_type* image,
                             std::uint8_t set);
struct mdb_fbitbuf_tag_type;
// Reads `count` packed colours of `bits` bits (24, 28 or 32); one equal to `*key` becomes transparent.
int mdb_typ_read_clr_tbl(mdb_fbitbuf_tag_type* reader, std::uint32_t bits, std::uint32_t* colours, std::uint32_t count,
                         std::uint32_t const* key);
// Maps a bitmap of `bpp`-bit indexes, rows padded to whole bytes, through the palette: 1 for an index past it.
int mdb_type_expand_img(std::uint32_t const* palette, std::uint32_t count, std::uint32_t bpp, std::uint32_t width,
                        std::uint32_t height, std::uint8_t const* bitmap, std::uint32_t* out);
// The pixels of an area's 32 × 32 fill (1024 entries), a line's pattern (32 × rows; 1 without rows) and a symbol
// (width × height; 2 when the image's buffers hold less than it needs).
int MDB_typ_expand_carea_info(MDB_typ_carea_type const* area, std::uint8_t set, std::uint32_t* out);
int MDB_typ_expand_cline_info(MDB_typ_cline_type const* line, std::uint8_t set, std::uint32_t* out);
int MDB_typ_expand_cpnt_info(MDB_typ_cpnt_info_type const* point, MDB_typ_image_type const* image, std::uint8_t set,
                             std::uint32_t* out);

// The next level of the draw order, forward or in reverse: area types and subtype masks (0xFFFFFFFF: all). Start
// with cursor 0; 3 after the last level; 1 for a record size below 5 or a failed read; 2 for no capacity.
int MDB_typ_read_area_lyrs(MDB_typ_wa_type const* wa, std::uint32_t* cursor, std::uint16_t* types, std::uint32_t* masks,
                           std::uint32_t* count, std::uint32_t capacity, std::uint8_t reverse);
// A description in the wanted language, else the last in language 0, else the first: 0; 3 for none. Each text
// copied overwrites the buffer from its start, terminated, cut to length − 1 bytes. 2 for a length of 0.
int MDB_typ_get_desc(MDB_typ_wa_type const* wa, std::uint32_t offset, std::uint8_t language, char* buffer,
                     std::uint32_t length);
// A text of the label table: 0; 1 for an encoding it cannot read; 3 for an offset outside the table; 2 for length 0.
int mdb_typ_get_lbl(MDB_typ_wa_type const* wa, std::uint32_t offset, char* buffer, std::uint32_t length);

// Brands.
struct brand_name_t {
    std::uint32_t brand_id;      // 0xFFFFFFFF when the record has none.
    std::uint32_t label_offset;  // Likewise.
    std::uint8_t extra;
};
int MDB_typ_is_brand_in_array(std::uint32_t id, std::uint32_t const* ids, std::uint32_t count);  // 1 or 0.
int qsort_compare_uint32(void const* a, void const* b);
// Record `index` of the brand name table: 3 past the count, 1 for a field wider than 4 bytes.
int get_brand_name_rec(MDB_typ_wa_type const* wa, std::uint32_t index, brand_name_t* out);
struct mdb_typ_brand_srch_type {
    MDB_typ_wa_type const* wa;
    char const* pattern;
};
int compare_brand_name(void* context, std::uint32_t index);  // An mdb_bscf_rslt_type.
// The brand ids whose name is the pattern (exact: the first such record) or holds it, sorted: 3 for none or no name
// table, 1 without a collation, 2 for more matches than the capacity.
int MDB_typ_find_brand_ids(MDB_typ_wa_type const* wa, char const* pattern, std::uint8_t exact, std::uint32_t capacity,
                           std::uint32_t* ids, std::uint32_t* count);
// The name of a brand: the label reader's status; 3 for no such brand; 1 for a bad record.
int MDB_typ_find_brand_label(MDB_typ_wa_type const* wa, std::uint32_t id, char* buffer, std::uint32_t length);
// The symbol variant of a brand nearest the wanted size (0 means 16), better in both sizes to win: 0; 1 for no
// symbol. The set selector changes nothing.
int MDB_typ_get_cbrand_image_info(std::uint32_t id, MDB_typ_wa_type const* wa, MDB_typ_image_info_type* info,
                                  std::uint8_t set, std::uint32_t width, std::uint32_t height);
int mdb_typ_cbrand_read_image_info(std::uint32_t offset, std::uint8_t set, MDB_typ_wa_type const* wa,
                                   MDB_typ_image_info_type* info);
