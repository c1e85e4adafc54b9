// Reading labels and applying their options.
#include "labels/MDB_Labels.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "MPB_FileHooks.h"
#include "MPB_TextHooks.h"
#include "bits/MDB_BitReader.h"
#include "bits/MDB_Huffman.h"
#include "bits/MDB_Status.h"
#include "core/MDB_HuffmanTables.h"
#include "features/MDB_Extended.h"
#include "features/MDB_Feature.h"
#include "features/MDB_Points.h"
#include "impl/features/MDB_FeaturesImpl.h"
#include "labels/MDB_Aliases.h"
#include "labels/MDB_GenericLabels.h"
#include "labels/MDB_Nearest.h"
#include "labels/MDB_Places.h"

namespace {

// Longest text that mdb_lbl_apply_options keeps, terminator not counted; cWorkSize is one larger
// so that such a text always fits with its terminator.
constexpr std::uint32_t cKept = 151;
constexpr std::uint32_t cWorkSize = 152;
// Top bit of a label offset: when set, the low 22 bits number a point details record, and the real
// label offset has to be read from there first.
constexpr std::uint32_t cPointDetails = 0x80000000;
constexpr std::uint32_t cDetailsMask = 0x3FFFFF;
// Marks a label or details field that has not been filled in. It differs from 0, which is a valid
// offset meaning "no label".
constexpr std::uint32_t cUnresolved = 0xFFFFFFFF;
constexpr std::uint32_t cExtended = 0x8000;
constexpr std::uint16_t cFirstExit = 0x20;  // Point types of exits, whose labels get an exit prefix.
constexpr std::uint16_t cLastExit = 0x27;

// Both marks separate the prefix from the body. They differ only when shown whole: 0x1E becomes a
// space, 0x1B disappears. The suffix marks 0x1F and 0x1C pair up in the same way.
bool EndsPrefix(char c) {
    return c == 0x1E || c == 0x1B;
}

bool StartsSuffix(char c) {
    return c == 0x1F || c == 0x1C;
}

// The map's first Huffman table, loaded into the work area once.
int TextTable(MDB_work_area_tag_type* wa, MDB_huffman_tbl_type const** table) {
    // The slot lives in the work area, so later calls reuse it; a longest code length of 0 stands
    // for "not loaded yet".
    MDB_huffman_tbl_type& slot = wa->rgn.huffman[0];
    if (slot.longest == 0 && mdb_get_huffman_tbl(wa, 0, &slot) != MDB_DONE) return MDB_FAILED;
    *table = &slot;
    return MDB_DONE;
}

// The stored bytes of a label, terminated, at most size - 1 of them.
int ReadStored(MDB_work_area_tag_type* wa, std::uint32_t offset, char* out, std::uint32_t size) {
    // The size must be at least 1, because the terminator is written at once and size - 1 is
    // unsigned. mdb_get_lbl_offset turns a size of 0 away beforehand.
    auto const& lbl = wa->lbl.values;
    out[0] = 0;
    if (offset & cPointDetails) {
        MDB_lbl_tbl_type const& details = lbl.point_details;
        std::uint32_t const shift = details.record_size;
        if (shift >= 32) return MDB_FAILED;
        // Widened to 64 bits so that the shift cannot drop high bits. With a section at 0x1000 and
        // a shift of 1, reference 0x80000005 leads to 0x1000 + (5 << 1) = 0x100A.
        std::uint64_t const at = details.offset + (std::uint64_t{offset & cDetailsMask} << shift);
        if (details.offset == 0 || at + 4 > std::uint64_t{details.offset} + details.size) return MDB_FAILED;
        std::uint8_t name[4];
        if (mdb_fread(wa->lbl.file, static_cast<std::int64_t>(at), name, 4, nullptr) != 0) return MDB_FAILED;
        // Assembled low byte first, whatever the host's byte order. The last byte is widened
        // before shifting so that it cannot run into the sign bit of an int.
        offset = name[0] | name[1] << 8 | name[2] << 16 | std::uint32_t{name[3]} << 24;
        // Only one step of indirection is followed: a details record must give a plain label
        // offset.
        if (offset & cPointDetails) return MDB_FAILED;
    }
    // No label is a success with empty text, not an error; mdb_get_lbl_txt relies on this to fall
    // back to a generic name.
    if (offset == 0) return MDB_DONE;
    if (lbl.label_shift >= 32) return MDB_FAILED;
    // Label offsets count in units of 1 << label_shift bytes: with labels at 0x2000 and a shift of
    // 1, offset 0x10 is read at 0x2020.
    std::uint64_t const position = lbl.label_offset + (std::uint64_t{offset} << lbl.label_shift);
    std::uint64_t const end = std::uint64_t{lbl.label_offset} + lbl.label_size;
    if (lbl.label_offset == 0 || position >= end) return MDB_FAILED;
    if (lbl.label_encoding == 0) {
        // The label's length is not known beforehand, so the read runs on past its terminator, up
        // to the buffer's room or the section's end. Later steps stop at the first zero byte.
        auto const count = static_cast<std::uint32_t>(std::min<std::uint64_t>(size - 1, end - position));
        if (mdb_fread(wa->lbl.file, static_cast<std::int64_t>(position), out, count, nullptr) != 0) return MDB_FAILED;
        out[count] = 0;
        return MDB_DONE;
    }
    if (lbl.label_encoding != 1) return MDB_FAILED;
    MDB_huffman_tbl_type const* table = nullptr;
    if (TextTable(wa, &table) != MDB_DONE) return MDB_FAILED;
    // No code is longer than 32 bits, so a text of size - 1 bytes and its end take at most 4 × size bytes.
    auto const codedSize = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{size} * 4, end - position));
    std::vector<std::uint8_t> coded(codedSize);
    if (mdb_fread(wa->lbl.file, static_cast<std::int64_t>(position), coded.data(), codedSize, nullptr) != 0)
        return MDB_FAILED;
    std::uint32_t written = 0, bits = 0;
    std::uint8_t ended = 0;
    return mdb_unpack_huffman(reinterpret_cast<std::uint8_t*>(out), size, table, coded.data(), codedSize, &written,
                              &bits, &ended);
}

// The kept part of a label without its shield: the whole, the body, the prefix or the suffix.
std::string KeptPart(std::string const& text, std::uint32_t options) {
    // The options are tried in a fixed order: body, prefix, suffix, whole name. The first that
    // applies wins, and with none of them the text keeps its marks.
    if (options & MDB_LBL_OPT_BODY_ONLY) {
        std::size_t start = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (EndsPrefix(text[i])) {
                start = i + 1;
                break;
            }
        }
        std::size_t stop = text.size();
        // The search begins after the prefix, so an earlier suffix mark is ignored and stop is
        // never less than start. For "A", 0x1E, "Main", 0x1F, "St", start is 2 and stop is 6,
        // which gives "Main".
        for (std::size_t i = start; i < text.size(); ++i) {
            if (StartsSuffix(text[i])) {
                stop = i;
                break;
            }
        }
        return text.substr(start, stop - start);
    }
    // Elevation and depth labels are not cut to a prefix or suffix, so these two options have no
    // effect on them.
    if (!(options & (MDB_LBL_OPT_ELEVATION | MDB_LBL_OPT_DEPTH))) {
        if (options & MDB_LBL_OPT_PREFIX) {
            // Without a mark the entire text counts as prefix, whereas the suffix branch below
            // returns nothing in that case.
            auto const mark = std::find_if(text.begin(), text.end(), EndsPrefix);
            return std::string(text.begin(), mark);
        }
        if (options & MDB_LBL_OPT_SUFFIX) {
            auto const mark = std::find_if(text.begin(), text.end(), StartsSuffix);
            if (mark == text.end()) return {};
            // A 0x1F mark stands for a visible gap, so "Main", 0x1F, "St" yields " St"; after 0x1C
            // the suffix comes back without the space.
            return *mark == 0x1F ? " " + std::string(mark + 1, text.end()) : std::string(mark + 1, text.end());
        }
    }
    if (options & MDB_LBL_OPT_WHOLE_NAME) {
        std::string shown;
        // Marks turn into what a reader should see: "A", 0x1E, "Main" becomes "A Main", while "A",
        // 0x1B, "Main" becomes "AMain".
        for (char c : text) {
            if (c == 0x1E || c == 0x1F)
                shown += ' ';
            else if (c != 0x1B && c != 0x1C)
                shown += c;
        }
        return shown;
    }
    return text;
}

// The alias block of an extended line (kind 2) or area (kind 0), read again by its reference; none for another.
std::uint32_t AliasBlockOf(MDB_work_area_tag_type* wa, std::uint8_t kind, std::uint32_t reference) {
    // Only references with the extended bit have a record to read again. A failed read also counts
    // as no aliases, so the feature keeps its own label instead of failing.
    if (!(reference & cExtended)) return MDB_ALIAS_NONE;
    MDB_aux_feature_type feature;
    MDB_aux_info_type aux;
    if (mdb_aux_get_common(wa, kind, reference, 0, &feature, nullptr, &aux) != MDB_DONE) return MDB_ALIAS_NONE;
    return aux.fields.alias;
}

std::uint32_t Load32(void const* record) {
    // Copied bytewise, so the caller's record needs no particular alignment.
    std::uint32_t value = 0;
    std::memcpy(&value, record, sizeof value);
    return value;
}

}  // namespace

// Rewrites the text in place: the shield code is split off, the wanted part chosen, both are
// rejoined and cut to fit, and only then are elevations and depths converted.
int mdb_lbl_apply_options(MDB_srt_wa_type const*, char* text, std::uint32_t length, std::uint32_t options) {
    if (text == nullptr || length == 0) return MDB_DONE;
    std::string stored(text, strnlen(text, length));
    std::string shield;
    // A first byte from 1 to 6 is a shield code, not a character. It is taken off before the text
    // is cut, so a shield survives even when only the suffix is kept.
    if (!stored.empty() && stored[0] >= 1 && stored[0] <= 6) {
        if (options & MDB_LBL_OPT_BODY_ONLY) {
            shield = " ";
        } else if (options & MDB_LBL_OPT_WHOLE_NAME) {
            shield =
                mdb_get_icon_txt(static_cast<std::int8_t>(stored[0]), options & MDB_LBL_OPT_HIGHWAY_SHIELDS ? 0 : 1);
        } else {
            shield = stored.substr(0, 1);
        }
        stored.erase(0, 1);
    }
    std::string kept = shield + KeptPart(stored, options);
    // Three limits meet here: a 200 byte text is cut to 19 in a buffer of 20, and to 151 in a
    // buffer of 300. The result leaves room for the terminator copied next.
    kept.resize(std::min<std::size_t>({kept.size(), cKept, length - 1}));
    std::memcpy(text, kept.c_str(), kept.size() + 1);
    // The converters take a 16 bit signed length; without the cap a large buffer would be passed
    // as a negative size.
    auto const signedLength = static_cast<std::int16_t>(std::min<std::uint32_t>(length, 0x7FFF));
    std::uint8_t const flag = options & MDB_LBL_OPT_BODY_ONLY ? 0 : 1;
    if (options & MDB_LBL_OPT_ELEVATION) mdb_cnvt_elev_str(text, signedLength, flag);
    if (options & MDB_LBL_OPT_DEPTH) mdb_cnvt_dpth_str(text, signedLength, flag);
    if (options & (MDB_LBL_OPT_ELEVATION_PARTS | MDB_LBL_OPT_DEPTH_PARTS)) {
        // Finds parts by their 0x1F marks, so a whole name, whose marks are already spaces, offers
        // none. The room left is counted from the mark: at index 10 of 152 bytes it is 142.
        // Searching on from at + 1 moves past a mark that is still there.
        for (char* at = std::strchr(text, 0x1F); at != nullptr; at = std::strchr(at + 1, 0x1F)) {
            auto const left = static_cast<std::int16_t>(std::min<std::ptrdiff_t>(length - (at - text), 0x7FFF));
            if (options & MDB_LBL_OPT_ELEVATION_PARTS) mdb_cnvt_elev_str(at, left, 1);
            if (options & MDB_LBL_OPT_DEPTH_PARTS) mdb_cnvt_dpth_str(at, left, 1);
        }
    }
    return MDB_DONE;
}

int mdb_get_lbl_offset(MDB_work_area_tag_type* wa, std::uint32_t offset, char* buffer, std::uint32_t size,
                       std::uint32_t options, std::uint16_t* codePage) {
    if (wa == nullptr || buffer == nullptr) return MDB_FAILED;
    if (size == 0) return MDB_NO_ROOM;
    if (int const status = ReadStored(wa, offset, buffer, size)) {
        // A failed read may leave part of a label behind, so the buffer is emptied before the
        // status is passed on.
        buffer[0] = 0;
        return status;
    }
    mdb_lbl_apply_options(&wa->srt, buffer, size, options);
    if (codePage != nullptr) *codePage = wa->lbl.values.code_page;
    return MDB_DONE;
}

// Turns a record into a label offset, picks an alias, then reads and finishes the text. With a
// null buffer it stops after the offset, which allows a label to be resolved without being read.
int mdb_get_lbl_txt(MDB_work_area_tag_type* wa, void* record, std::uint8_t kind, char* buffer, std::uint32_t length,
                    std::uint32_t options, std::uint16_t* mapCodePage) {
    if (wa == nullptr || record == nullptr) return MDB_FAILED;
    std::uint32_t label = 0;
    std::uint32_t aliases = MDB_ALIAS_NONE;  // The alias block of an extended feature.
    // Stays 0xFF for kinds that carry no feature type, which rules out a generic name for them.
    std::uint8_t genericKind = 0xFF;
    std::uint16_t type = 0;
    std::uint8_t subtype = 0;
    switch (kind) {
        case MDB_LBL_AREA: {
            auto const& area = static_cast<mdb_ual_type_tag const*>(record)->values;
            label = area.label;
            aliases = AliasBlockOf(wa, 0, area.area_id);
            genericKind = 0;
            type = area.type;
            subtype = area.subtype;
            break;
        }
        case MDB_LBL_LINE: {
            auto& line = static_cast<MDB_uline_type*>(record)->values;
            if (line.label == cUnresolved) return MDB_FAILED;
            label = line.label;
            aliases = AliasBlockOf(wa, 2, line.line_id);
            genericKind = 2;
            type = line.type;
            subtype = line.subtype;
            break;
        }
        case MDB_LBL_POINT: {
            auto* point = static_cast<MDB_upnt_type*>(record);
            // A point with neither field filled in is loaded here, which fills in the caller's own
            // record. Afterwards its label is preferred over its details, and a point still
            // without both is read as offset 0, an empty label.
            if (point->values.label == cUnresolved && point->values.details == cUnresolved) {
                if (int const status = MDB_get_pnt(wa, point)) return status;
            }
            // A point named by its details reads the details' name.
            label = point->values.label != cUnresolved     ? point->values.label
                    : point->values.details != cUnresolved ? (point->values.details & cDetailsMask) | cPointDetails
                                                           : 0;
            // The alias block comes straight from the point record, whereas areas and lines need a
            // second read through AliasBlockOf.
            if (point->values.point_id & cExtended) aliases = point->values.references[0];
            genericKind = 4;
            type = point->values.type;
            subtype = point->values.subtype;
            break;
        }
        case MDB_LBL_NEAREST_LINE: {
            auto* nearest = static_cast<MDB_nrst_linfo_type*>(record);
            if (nearest->label == cUnresolved) return MDB_FAILED;
            label = nearest->label;
            genericKind = 2;
            type = nearest->line_type;
            break;
        }
        // The value is used as it stands, so it may also carry the details bit that ReadStored
        // resolves.
        case MDB_LBL_OFFSET: label = Load32(record); break;
        case MDB_LBL_POSTCODE:
            if (int const status = mdb_pcode2lbl_id(wa, Load32(record), &label)) return status;
            break;
        default: return MDB_FAILED;
    }
    // An extended feature is named in the user's language where an alias has it.
    if (aliases != MDB_ALIAS_NONE) {
        // The stored label goes in and the chosen one comes out through the same variable. A
        // failure returns before the buffer is touched, unlike a failed read below, which empties
        // it.
        if (int const status = mdb_get_alias_lang_idx(wa, aliases, label, &label, nullptr)) return status;
        // Without a destination the record takes the chosen label.
        if (buffer == nullptr) {
            if (kind == MDB_LBL_AREA) static_cast<mdb_ual_type_tag*>(record)->values.label = label;
            if (kind == MDB_LBL_LINE) static_cast<MDB_uline_type*>(record)->values.label = label;
            if (kind == MDB_LBL_POINT) static_cast<MDB_upnt_type*>(record)->values.label = label;
        }
    }
    if (buffer == nullptr) return MDB_DONE;
    if (length == 0) return MDB_NO_ROOM;
    // Read into a working buffer long enough for any kept label, so that a label too long for the caller's buffer
    // can be told and abbreviated.
    std::array<char, cWorkSize> work{};
    // From 152 bytes up the caller's buffer holds any kept label and is used directly; at 151 or
    // less the text passes through the working buffer.
    bool const direct = length > cKept;
    char* const text = direct ? buffer : work.data();
    std::uint32_t const textSize = direct ? length : cWorkSize;
    std::uint16_t codePage = wa->lbl.values.code_page;
    if (int const status = mdb_get_lbl_offset(wa, label, text, textSize, options, &codePage)) {
        buffer[0] = 0;
        return status;
    }
    // Line types 8 and 9 answer to the roads option alone: with only generic names requested, an
    // unnamed line of type 8 stays empty.
    bool const generic = options & (genericKind == 2 && (type == 8 || type == 9) ? MDB_LBL_OPT_GENERIC_ROADS
                                                                                 : MDB_LBL_OPT_GENERIC_NAMES);
    if (text[0] == 0 && generic && genericKind != 0xFF) {
        std::uint16_t const limit = genericKind == 0 ? 0x7F : 0x3F;
        // The generic text brings its own code page, which replaces the map's for all later steps.
        // Types up to 0x7F for areas, or 0x3F for lines and points, are looked up with subtype 0.
        codePage = mdb_typ_get_generic_lbl(wa, genericKind, type, type <= limit ? 0 : subtype, text, textSize);
    }
    // Runs after the generic fallback, so a generic name gets the prefix too, while an empty label
    // stays empty. The joined string is built apart because the text is both source and
    // destination.
    if (genericKind == 4 && type >= cFirstExit && type <= cLastExit && text[0] != 0) {
        std::string const prefixed = std::string(mdb_get_icon_txt(32, 1)) + text;
        std::size_t const kept = std::min<std::size_t>(prefixed.size(), textSize - 1);
        std::memcpy(text, prefixed.data(), kept);
        text[kept] = 0;
    }
    if (options & MDB_LBL_OPT_TITLE_CASE) mdb_case_fltr(codePage, text);
    std::uint32_t const stored = static_cast<std::uint32_t>(strnlen(text, textSize));
    // With a length of 10, a 9 byte label fits with its terminator and is left alone; one of 12
    // bytes is abbreviated towards 9.
    if (stored + 1 > length && !(options & MDB_LBL_OPT_NO_ABBREVIATION)) {
        mdb_abbr_str(text, static_cast<int>(length - 1), codePage, textSize);
    }
    if (!direct) {
        // Cuts whatever is still too long, which is also how an overlong label ends when
        // abbreviation is switched off.
        std::uint32_t const kept =
            std::min<std::uint32_t>(static_cast<std::uint32_t>(strnlen(text, textSize)), length - 1);
        std::memcpy(buffer, text, kept);
        buffer[kept] = 0;
    }
    // A caller that asks for the code page receives the text unconverted and has to interpret it
    // with that page; otherwise the text is converted to the system's format unless the options
    // forbid it.
    if (mapCodePage != nullptr) {
        *mapCodePage = codePage;
        return MDB_DONE;
    }
    if (!(options & MDB_LBL_OPT_KEEP_CODE_PAGE)) mdb_cnvt_str_to_sys_frmt(buffer, length, codePage);
    return MDB_DONE;
}

// Maps one 6 bit code: 1 to 26 give A to Z, 32 to 41 the digits, and 42 to 47 the shield codes 1
// to 6 that mdb_lbl_apply_options looks for.
int mdb_lbl_get_6bit_prim(std::uint8_t code, char* character) {
    if (code > 63 || character == nullptr) return MDB_FAILED;
    // Indexed by code - 27, so codes 30 and 31 give 0x1E and 0x1F, the prefix and suffix marks
    // that leave a gap.
    static constexpr char cSpecial[] = {'\xFC', '\xFD', '\x1D', '\x1E', '\x1F'};
    if (code == 0 || code >= 48)
        *character = ' ';
    else if (code <= 26)
        *character = static_cast<char>('A' + code - 1);
    else if (code <= 31)
        *character = cSpecial[code - 27];
    else if (code <= 41)
        *character = static_cast<char>('0' + code - 32);
    else
        *character = static_cast<char>(code - 41);
    return MDB_DONE;
}
