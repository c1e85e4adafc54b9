// Local fields and local style values of extended features.
#include "features/MDB_LocalFields.h"

#include "MPB_FileHooks.h"
#include "bits/MDB_BitReader.h"
#include "bits/MDB_Status.h"

namespace {

constexpr std::uint32_t cFields = 29;
// Bits 0 to 28 of a group's definitions, one for each of the 29 possible fields; bit 29, the next
// constant, says that records carry a presence mask.
constexpr std::uint32_t cDefinedMask = 0x1FFFFFFF;
constexpr std::uint32_t cPresenceMask = 0x20000000;
// Codes 0, 1 and 2 mean a fixed width of code + 1 bytes; 3 means the data follows its own size
// prefix.
constexpr std::uint32_t cVariable = 3;
constexpr std::uint32_t cValueRecord = 3;  // The LBL record at 446, whose second value sizes area field 6.

// Indexes into the RGN groups. They differ from a field record's kind, which is 0 for areas, 2 for
// lines and 4 for points.
enum { cAreas, cLines, cPoints };
enum { cDefinitions = 4, cSizeCodes = 5 };  // Of a group's values.

// Little-endian bytes at the position, which moves past them.
int ReadUint(MDB_work_area_tag_type* wa, std::uint32_t* position, std::uint32_t bytes, std::uint32_t* value) {
    std::uint8_t r[4] = {};
    *value = 0;
    // Four bytes is all the buffer and the result can hold. A failure leaves the position unmoved
    // and the value 0.
    if (bytes > 4 || mdb_fread(wa->rgn.file, *position, r, bytes, nullptr) != 0) return MDB_FAILED;
    for (std::uint32_t i = 0; i < bytes; ++i) *value |= std::uint32_t{r[i]} << (8 * i);
    *position += bytes;
    return MDB_DONE;
}

// Fewest bytes that hold the range itself: 0xFF gives 1, 0x100 gives 2.
std::uint32_t WidthOf(std::uint32_t range) {
    return range < 0x100 ? 1 : range < 0x10000 ? 2 : range < 0x1000000 ? 3 : 4;
}

bool Replacement(std::uint32_t value) {
    return value == 0x0D0D || value == 0x0E0D || value == 0x0F0D || value == 0x100D;
}

// Where field `i` of a feature of the record's kind goes; null for a field the kind skips.
std::uint32_t* PositionOf(MDB_lcl_field_type* f, std::uint32_t i) {
    // The index in each array is the field's bit number in the definitions, so the order of the
    // entries must not change.
    switch (f->kind) {
        case 0: {
            std::uint32_t* const areas[] = {&f->a, &f->d, &f->b, &f->alias, &f->c, &f->e};
            return i < std::size(areas) ? areas[i] : nullptr;
        }
        case 2: {
            std::uint32_t* const lines[] = {&f->a, &f->d, &f->alias, &f->b, &f->e};
            return i < std::size(lines) ? lines[i] : nullptr;
        }
        case 4: {
            // Fields 4 and 5 have no slot, though the caller decodes field 5 itself.
            std::uint32_t* const points[] = {&f->alias, &f->d, &f->a, &f->b, nullptr, nullptr, &f->e, &f->c, &f->types};
            return i < std::size(points) ? points[i] : nullptr;
        }
        default: return nullptr;
    }
}

// The length of a vs block at the position, which moves to its data; 1 for an empty block.
int BlockLength(MDB_work_area_tag_type* wa, std::uint32_t* position, std::uint32_t* length) {
    if (mdb_get_var_fld_size(wa->rgn.file, position, length) != MDB_DONE) return MDB_FAILED;
    return *length == 0 ? MDB_FAILED : MDB_DONE;
}

}  // namespace

// Walks the local fields of one feature and leaves the position just past them. With null fields
// it only skips; otherwise the caller must have set the kind, which selects the slots. A failure
// can leave the position partway through.
int mdb_get_lcl_flds(MDB_work_area_tag_type* wa, MDB_aux_table_type const* table, std::uint32_t* position,
                     MDB_lcl_field_type* fields) {
    if (wa == nullptr || table == nullptr || position == nullptr) return MDB_FAILED;
    // Only these four are reset; the other members keep the caller's contents when their field is
    // absent.
    if (fields != nullptr) fields->alias = fields->d = fields->e = fields->types = MDB_LCL_NONE;
    std::uint32_t const definitions = (*table)[cDefinitions];
    // Without a presence mask each defined field counts as present.
    std::uint32_t mask = 0xFFFFFFFF;
    if (definitions & cPresenceMask) {
        std::uint8_t first = 0;
        if (mdb_fread(wa->rgn.file, *position, &first, 1, nullptr) != 0) return MDB_FAILED;
        // The lowest set bit among the first three gives the mask's length, and those marker bits
        // are then shifted out, leaving 7, 14, 21 or 29 presence bits. First byte 0x0B: one byte,
        // 0x0B >> 1 = 101 binary, so the first and third defined fields are present. The byte was
        // only peeked at, so it is read again with the rest.
        std::uint32_t const bytes = (first & 1) ? 1 : (first & 2) ? 2 : (first & 4) ? 3 : 4;
        if (ReadUint(wa, position, bytes, &mask) != MDB_DONE) return MDB_FAILED;
        mask >>= bytes < 3 ? bytes : 3;
    }
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < cFields; ++i) {
        if (!(definitions & cDefinedMask & (1u << i))) continue;
        // Size codes are packed by rank among the defined fields, 16 to a word: rank 17 is in the
        // second word, bits 2 and 3. Absent fields still use up a code and a presence bit, so both
        // must advance before the skip below.
        std::uint32_t const code = ((*table)[cSizeCodes + n / 16] >> (2 * (n % 16))) & 3;
        bool const present = mask & 1;
        mask >>= 1;
        ++n;
        if (!present) continue;
        // For a variable field this is the position of the size prefix, which the block readers
        // below expect.
        std::uint32_t const at = *position;
        if (fields != nullptr) {
            if (std::uint32_t* const slot = PositionOf(fields, i)) *slot = at;
            if (fields->kind == 4 && i == 5 && code == 1) {
                // The probe is a copy, so decoding a value here does not disturb the advance past
                // the field.
                std::uint32_t value = 0, probe = at;
                if (ReadUint(wa, &probe, 2, &value) != MDB_DONE) return MDB_FAILED;
                fields->replacement = static_cast<std::uint16_t>(Replacement(value) ? value : 0);
            }
            if (fields->kind == 0 && i == 6 && code != cVariable) {
                std::uint32_t probe = at;
                fields->value = 0;
                if (ReadUint(wa, &probe, code + 1, &fields->value) != MDB_DONE) return MDB_FAILED;
            }
        }
        if (code != cVariable) {
            *position += code + 1;
            continue;
        }
        std::uint32_t length = 0;
        if (mdb_get_var_fld_size(wa->rgn.file, position, &length) != MDB_DONE) return MDB_FAILED;
        // The width of the value comes from the LBL record, while the advance uses the stored
        // length, so extra bytes in the field are skipped.
        std::uint32_t const range = wa->lbl.values.infos[cValueRecord][1];
        if (fields != nullptr && fields->kind == 0 && i == 6 && range != 0) {
            std::uint32_t probe = *position;
            fields->value = 0;
            if (ReadUint(wa, &probe, WidthOf(range), &fields->value) != MDB_DONE) return MDB_FAILED;
        }
        // Summed in 64 bits, because a 32-bit sum could wrap round and pass as a valid position.
        if (std::uint64_t{*position} + length > 0xFFFFFFFF) return MDB_FAILED;
        *position += length;
    }
    return MDB_DONE;
}

// Splits a two-byte value into its low 6 bits and the 4 above: 0x01C5 gives low 5 and high 7. It
// requires that the first defined line field has size code 1, exactly two bytes.
int MDB_get_lcl_color_style(MDB_work_area_tag_type* wa, std::uint32_t position, std::uint8_t* high, std::uint8_t* low) {
    if (wa == nullptr || (wa->rgn.values.groups[cLines][cSizeCodes] & 3) != 1) return MDB_FAILED;
    if (position == 0 || position == MDB_LCL_NONE) return MDB_FAILED;
    std::uint32_t value = 0;
    if (ReadUint(wa, &position, 2, &value) != MDB_DONE) return MDB_FAILED;
    *high = static_cast<std::uint8_t>((value >> 6) & 0xF);
    *low = static_cast<std::uint8_t>(value & 0x3F);
    return MDB_DONE;
}

// Splits 16 bits into 6, 4 and 6: 0x1485 gives top 5, middle 2 and low 5. Size code 0 is refused
// because one byte is too short for this.
int MDB_get_lcl_fill_style(MDB_work_area_tag_type* wa, std::uint32_t position, std::uint8_t* top, std::uint8_t* low,
                           std::uint8_t* middle) {
    if (wa == nullptr || (wa->rgn.values.groups[cAreas][cSizeCodes] & 3) == 0) return MDB_FAILED;
    if (position == 0 || position == MDB_LCL_NONE) return MDB_FAILED;
    std::uint32_t value = 0;
    if (ReadUint(wa, &position, 2, &value) != MDB_DONE) return MDB_FAILED;
    *top = static_cast<std::uint8_t>(value >> 10);
    *low = static_cast<std::uint8_t>(value & 0x3F);
    *middle = static_cast<std::uint8_t>((value >> 6) & 0xF);
    return MDB_DONE;
}

int MDB_get_lcl_clear_info(MDB_work_area_tag_type* wa, std::uint32_t position, MDB_lcl_clear_info_type* info) {
    if (wa == nullptr || info == nullptr) return MDB_FAILED;
    *info = {};
    // An absent field is no error: the caller gets zeros and success, unlike in the two style
    // readers above.
    if (position == MDB_LCL_NONE) return MDB_DONE;
    std::uint32_t length = 0;
    if (BlockLength(wa, &position, &length) != MDB_DONE) return MDB_FAILED;
    std::uint32_t flags = 0;
    if (ReadUint(wa, &position, 4, &flags) != MDB_DONE) return MDB_FAILED;
    info->flags = flags;
    for (std::uint32_t k = 0; k < 4; ++k) {
        // Each value has a two-bit width at bits 1, 4, 7 and 10, and width 0 leaves it zero. Flags
        // 0x22 give one byte for the first value and two for the second. The values lie back to
        // back, so they must be read in order.
        std::uint32_t const width = (flags >> (1 + 3 * k)) & 3;
        if (width != 0 && ReadUint(wa, &position, width, &info->values[k]) != MDB_DONE) return MDB_FAILED;
    }
    return MDB_DONE;
}

int MDB_get_lcl_txtfnt(MDB_work_area_tag_type* wa, std::uint32_t position, MDB_lcl_txtfnt_type* font) {
    if (wa == nullptr || font == nullptr) return MDB_FAILED;
    *font = {};
    if (position == MDB_LCL_NONE) return MDB_DONE;
    std::uint32_t length = 0;
    if (BlockLength(wa, &position, &length) != MDB_DONE) return MDB_FAILED;
    std::uint32_t style = 0, flags = 0;
    if (ReadUint(wa, &position, 1, &style) != MDB_DONE || ReadUint(wa, &position, 1, &flags) != MDB_DONE)
        return MDB_FAILED;
    // A style byte of 0x96 gives style 6, size 1 and weight 2.
    font->style = style & 0xF;
    font->size = (style >> 4) & 3;
    font->weight = (style >> 6) & 3;
    // The extra byte is stored only when bit 0 is set; otherwise extra stays 0.
    if (flags & 1) return ReadUint(wa, &position, 1, &font->extra);
    return MDB_DONE;
}

int MDB_get_lcl_hgtdepth(MDB_work_area_tag_type* wa, std::uint32_t position, MDB_lcl_hgtdepth_type* height) {
    if (wa == nullptr || height == nullptr) return 1;
    *height = {};
    if (position == MDB_LCL_NONE) return 0;
    std::uint32_t length = 0;
    if (BlockLength(wa, &position, &length) != MDB_DONE) return 1;
    if (ReadUint(wa, &position, 1, &height->flags) != MDB_DONE) return 1;
    // Bits 3 and 4 hold the width less one, so flags of 0x08 mean a two-byte value.
    return ReadUint(wa, &position, ((height->flags >> 3) & 3) + 1, &height->value);
}

int MDB_get_lcl_pnt_symbol(MDB_work_area_tag_type* wa, std::uint32_t position, std::uint32_t* symbol) {
    if (symbol == nullptr) return 1;
    *symbol = 0;
    if (wa == nullptr) return 1;
    std::uint32_t const word = wa->rgn.values.groups[cPoints][cSizeCodes];
    // Bits 6 and 7 are the size code of the fourth defined point field. Refusing bit 7 rules out
    // codes 2 and 3, so the symbol is one or two bytes wide.
    if (word & 0x80) return 1;
    return ReadUint(wa, &position, ((word >> 6) & 3) + 1, symbol);
}
