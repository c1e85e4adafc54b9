// Alias blocks and local type tables of extended features.
#include "labels/MDB_Aliases.h"

#include <cstring>
#include <vector>

#include "MPB_FileHooks.h"
#include "MPB_TextHooks.h"
#include "bits/MDB_BitReader.h"
#include "bits/MDB_Status.h"
#include "core/MDB_Collation.h"
#include "labels/MDB_Labels.h"

namespace {

// Reads the alternative labels that a map can attach to a label, and the type byte that goes with
// some of them. mdb_get_lcl_alias_info opens a block and sets up a cursor, and mdb_get_lcl_aliases
// then hands out entries in batches, moving that cursor. EachEntry joins the two into a walk, on
// which the lookups by language, position, label and text are built. The label itself comes first
// in the walk, so position 0 means the label unless it is MDB_ALIAS_NONE. Type tables are opened
// separately and consulted just for entries marked as unresolved.
constexpr std::uint32_t cEntry = 4;
constexpr std::uint32_t cLast = 0x80000000;
constexpr std::uint32_t cTyped = 0x40000000;
constexpr std::uint8_t cEntriesFollow = 0x40;
// Stands in the type field until mdb_get_lcl_ha_types replaces it.
constexpr std::uint8_t cUnresolved = 0xFF;
constexpr std::uint32_t cText = 151;

// Hands out the walk's entries one at a time to `visit`, counting from 0, until it answers true: 0 then; 3 at the
// end; 1 for a failed read.
template <class Visit>
int EachEntry(MDB_work_area_tag_type* wa, std::uint32_t block, std::uint32_t label, Visit&& visit) {
    mdb_lcl_alias_info_type info;
    if (int const status = mdb_get_lcl_alias_info(wa, block, label, &info)) return status;
    for (std::uint32_t index = 0;; ++index) {
        mdb_lcl_alias_type alias;
        std::uint32_t count = 0;
        if (int const status = mdb_get_lcl_aliases(wa, &info, &alias, 1, &count)) return status;
        if (visit(alias, index)) return MDB_DONE;
    }
}

}  // namespace

// A missing or empty block is no error: the cursor then yields the label alone.
int mdb_get_lcl_alias_info(MDB_work_area_tag_type* wa, std::uint32_t block, std::uint32_t label,
                           mdb_lcl_alias_info_type* info) {
    if (wa == nullptr || info == nullptr) return MDB_FAILED;
    *info = {0, label, MDB_ALIAS_NONE, 0};
    if (block == MDB_ALIAS_NONE) return MDB_DONE;
    std::uint32_t length = 0;
    // The block is passed by address, and the code below takes what the call leaves there as the
    // position of the header byte.
    if (mdb_get_var_fld_size(wa->rgn.file, &block, &length) != MDB_DONE) return MDB_FAILED;
    if (length == 0) return MDB_DONE;
    std::uint8_t header = 0;
    if (mdb_fread(wa->rgn.file, block, &header, 1, nullptr) != 0) return MDB_FAILED;
    // The end is exclusive, and is held at the top of the 32-bit range rather than wrapping to a
    // low position.
    info->end = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{block} + length, 0xFFFFFFFF));
    info->language = header & 0x3F;
    if (header & cEntriesFollow) info->next = block + 1;
    return MDB_DONE;
}

// Continues where the previous call stopped, so one cursor can be drained with a small array.
// Slots that are not filled keep the 0xFF pattern.
int mdb_get_lcl_aliases(MDB_work_area_tag_type* wa, mdb_lcl_alias_info_type* info, mdb_lcl_alias_type* aliases,
                        std::uint32_t capacity, std::uint32_t* count) {
    if (aliases != nullptr) std::memset(aliases, 0xFF, sizeof *aliases * capacity);
    if (wa == nullptr || info == nullptr || aliases == nullptr || count == nullptr || capacity == 0) return MDB_FAILED;
    std::uint32_t filled = 0;
    if (info->label != MDB_ALIAS_NONE) {
        aliases[filled++] = {info->language, 0, info->label, 0};
        // Cleared so that the next call goes on with the block's entries instead of giving the
        // label again.
        info->label = MDB_ALIAS_NONE;
    }
    // An entry lies wholly inside the block.
    while (filled < capacity && info->next != MDB_ALIAS_NONE && std::uint64_t{info->next} + cEntry <= info->end) {
        std::uint8_t r[cEntry];
        if (mdb_fread(wa->rgn.file, info->next, r, cEntry, nullptr) != 0) return MDB_FAILED;
        // The word is little-endian: bits 0 to 21 label, 22 and 23 kind, 24 to 29 language, 30
        // typed, 31 last. Bytes 34 12 00 85 (hex) give 0x85001234: label 0x1234, kind 0, language
        // 5, no type, last entry.
        std::uint32_t const word = r[0] | r[1] << 8 | r[2] << 16 | std::uint32_t{r[3]} << 24;
        info->next = word & cLast ? MDB_ALIAS_NONE : info->next + cEntry;
        aliases[filled++] = {static_cast<std::uint8_t>((word >> 24) & 0x3F),
                             static_cast<std::uint8_t>((word >> 22) & 3), word & 0x3FFFFF,
                             static_cast<std::uint8_t>(word & cTyped ? cUnresolved : 0)};
    }
    *count = filled;
    // MDB_NONE comes only when nothing was left; a partly filled batch is still MDB_DONE.
    return filled == 0 ? MDB_NONE : MDB_DONE;
}

// Picks the first entry in the current language whose kind is 0 or 1. The label itself is tested
// first with the language from the block header, so it wins when that already fits. If nothing
// fits, the label and position 0 set at the start stay in place and the call still succeeds.
int mdb_get_alias_lang_idx(MDB_work_area_tag_type* wa, std::uint32_t block, std::uint32_t label, std::uint32_t* chosen,
                           std::uint8_t* index) {
    if (chosen != nullptr) *chosen = label;
    if (index != nullptr) *index = 0;
    auto const language = static_cast<std::uint8_t>(MDB_get_language());
    int const status = EachEntry(wa, block, label, [&](mdb_lcl_alias_type const& alias, std::uint32_t at) {
        if (alias.language != language || alias.kind > 1) return false;
        if (chosen != nullptr) *chosen = alias.label;
        if (index != nullptr) *index = static_cast<std::uint8_t>(at);
        return true;
    });
    return status == MDB_NONE ? MDB_DONE : status;
}

// Position 0 is the label itself; a position past the last entry gives MDB_NONE and leaves found
// at MDB_ALIAS_NONE.
int MDB_get_alias_id(MDB_work_area_tag_type* wa, std::uint32_t block, std::uint32_t label, std::uint32_t* found,
                     std::uint32_t index) {
    if (found == nullptr) return MDB_FAILED;
    *found = MDB_ALIAS_NONE;
    return EachEntry(wa, block, label, [&](mdb_lcl_alias_type const& alias, std::uint32_t at) {
        if (at != index) return false;
        *found = alias.label;
        return true;
    });
}

// Looks for the same label number first, then for an entry that reads the same. A result of 0 can
// mean the first entry, no match or a failed read, so callers cannot tell these apart.
std::uint8_t mdb_get_alias_idx(MDB_work_area_tag_type* wa, std::uint32_t block, std::uint32_t label,
                               std::uint32_t wanted) {
    std::uint8_t result = 0;
    auto const byId = [&](mdb_lcl_alias_type const& alias, std::uint32_t at) {
        if (alias.label != wanted) return false;
        result = static_cast<std::uint8_t>(at);
        return true;
    };
    if (EachEntry(wa, block, label, byId) == MDB_DONE) return result;
    // Then by text, under the map's collation at the primary level.
    std::vector<char> wantedText(cText), text(cText);
    if (mdb_get_lbl_txt(wa, &wanted, MDB_LBL_OFFSET, wantedText.data(), cText, MDB_LBL_OPT_KEEP_CODE_PAGE) != MDB_DONE)
        return 0;
    auto const byText = [&](mdb_lcl_alias_type const& alias, std::uint32_t at) {
        std::uint32_t id = alias.label;
        if (mdb_get_lbl_txt(wa, &id, MDB_LBL_OFFSET, text.data(), cText, MDB_LBL_OPT_KEEP_CODE_PAGE) != MDB_DONE)
            return false;
        if (mdb_chr_strncmp_lvls(&wa->srt, wantedText.data(), text.data(), cText, 0) != 0) return false;
        result = static_cast<std::uint8_t>(at);
        return true;
    };
    return EachEntry(wa, block, label, byText) == MDB_DONE ? result : 0;
}

int mdb_get_lcl_type_info(MDB_work_area_tag_type* wa, std::uint32_t table, mdb_lcl_ha_type_info_type* info) {
    if (wa == nullptr || info == nullptr) return MDB_FAILED;
    *info = {};
    if (table == MDB_ALIAS_NONE) return MDB_DONE;
    std::uint32_t length = 0;
    if (mdb_get_var_fld_size(wa->rgn.file, &table, &length) != MDB_DONE) return MDB_FAILED;
    if (length != 0) {
        info->start = table;
        info->end = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{table} + length, 0xFFFFFFFF));
    }
    return MDB_DONE;
}

// Entries whose type is already known are left as they are, so calling this again changes nothing
// unless the type found was itself 0xFF.
int mdb_get_lcl_ha_types(MDB_work_area_tag_type* wa, mdb_lcl_alias_type* alias,
                         mdb_lcl_ha_type_info_type const* types) {
    if (wa == nullptr || alias == nullptr || types == nullptr) return MDB_FAILED;
    if (alias->type != cUnresolved) return MDB_DONE;
    // The map's default applies first. The first byte of the type table replaces it if there is
    // one; a failed read keeps the default and still reports success.
    alias->type = static_cast<std::uint8_t>(wa->rgn.values.groups[2][2] & 0xFF);
    if (types->start != MDB_ALIAS_NONE && types->start < types->end) {
        std::uint8_t type = 0;
        if (mdb_fread(wa->rgn.file, types->start, &type, 1, nullptr) == 0) alias->type = type;
    }
    return MDB_DONE;
}
