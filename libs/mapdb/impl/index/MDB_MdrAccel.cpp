// Shared lookups of a search index.
#include "index/MDB_MdrAccel.h"

#include <algorithm>

#include "MPB_FileHooks.h"
#include "bits/MDB_BitReader.h"
#include "bits/MDB_Search.h"
#include "bits/MDB_Status.h"
#include "core/MDB_Collation.h"
#include "impl/bits/MDB_NoValue.h"
#include "impl/index/MDB_MdrRecord.h"

namespace {

// The map record number and map-local id of record n of a kind.
int MapOf(MDB_mdr_work_area_type* wa, std::uint8_t kind, std::uint32_t n, std::uint32_t* map, std::uint32_t* id,
          MDB_mdr_ucity_type* city) {
    // Kind 1 fills the caller's city record, so its other fields, such as index_flag, stay
    // readable afterwards; the other kinds use a local record and leave city alone. The outputs
    // are written before the status is returned, so callers must test the status before they use
    // them.
    switch (kind) {
        case 1: {
            int const status = MDB_mdr_get_city(wa, city, n);
            *map = city->map_rnum, *id = city->city_ndx;
            return status;
        }
        case 3: {
            MDB_mdr_upcode_type postcode{};
            int const status = MDB_mdr_get_pcode(wa, &postcode, n);
            *map = postcode.map_rnum, *id = postcode.pcode_id;
            return status;
        }
        case 9: {
            MDB_mdr_ustate_alpha_type state{};
            int const status = MDB_mdr_get_state_alpha(wa, &state, n);
            *map = state.map_rnum, *id = state.state_id;
            return status;
        }
        case 10: {
            MDB_mdr_ucntry_alpha_type country{};
            int const status = MDB_mdr_get_cntry_alpha(wa, &country, n);
            *map = country.map_rnum, *id = country.cntry_id;
            return status;
        }
        default: return MDB_FAILED;
    }
}

// Context of MapCompare. The caller sets wa, kind and map; id is written on a match, while status
// is written on each probe.
struct MapSearch_t {
    MDB_mdr_work_area_type* wa;
    std::uint8_t kind;
    std::uint32_t map;
    std::uint32_t id;
    MDB_mdr_ucity_type city;
    int status;
};

// The search counts from 0 and records from 1, hence index + 1. A failed read is kept in status,
// so the caller can tell it from a map that is absent. The records searched must be in ascending
// order of map number.
int MapCompare(void* context, std::uint32_t index) {
    auto* search = static_cast<MapSearch_t*>(context);
    std::uint32_t map = 0, id = 0;
    search->status = MapOf(search->wa, search->kind, index + 1, &map, &id, &search->city);
    if (search->status != MDB_DONE) return MDB_BSCF_FAIL;
    if (search->map != map) return search->map < map ? MDB_BSCF_BEFORE : MDB_BSCF_AFTER;
    search->id = id;
    return MDB_BSCF_MATCH;
}

// The countries by name of one spelled country's own run.
int OwnRun(MDB_mdr_work_area_type* wa, std::uint32_t s, MDB_mdr_ucntry_alpha_spl_type const& spelled,
           std::uint32_t* first, std::uint32_t* count) {
    // A run has no stored length: it ends where the next spelled country's run starts, or one past
    // the table for the last one. With 10 countries by name and a last run starting at 8, end is
    // 11 and the count 3.
    std::uint32_t const total = mdb::MdrTable(wa, MDB_MDR_CNTRIES_BY_NAME).count;
    std::uint32_t end = total + 1;
    if (s < mdb::MdrTable(wa, MDB_MDR_SPELLED_CNTRIES).count) {
        MDB_mdr_ucntry_alpha_spl_type next{};
        int const status = MDB_mdr_get_cntry_alpha_spl(wa, &next, s + 1);
        if (status != MDB_DONE) return status;
        end = next.first_cntry_alpha;
    }
    *first = spelled.first_cntry_alpha;
    // An end equal to the start passes and gives a count of 0, so callers have to deal with an
    // empty run themselves.
    if (*first == 0 || end < *first || end > total + 1) return MDB_FAILED;
    *count = end - *first;
    return MDB_DONE;
}

// Records read before a failure stay in the vector, so its contents count only after MDB_DONE.
int Append(MDB_mdr_work_area_type* wa, std::uint32_t first, std::uint32_t count,
           std::vector<MDB_mdr_ucntry_alpha_type>* countries) {
    for (std::uint32_t k = 0; k < count; ++k) {
        MDB_mdr_ucntry_alpha_type country{};
        int const status = MDB_mdr_get_cntry_alpha(wa, &country, first + k);
        if (status != MDB_DONE) return status;
        countries->push_back(country);
    }
    return MDB_DONE;
}

// Context of ZoneCompare; status holds the result of the last read.
struct ZoneSearch_t {
    MDB_mdr_work_area_type* wa;
    std::uint32_t zone;
    int status;
};

// Rows must be in ascending order of zone. Several rows may share one zone, one for each member
// country, and the number of matches then tells how many members follow each other.
int ZoneCompare(void* context, std::uint32_t index) {
    auto* search = static_cast<ZoneSearch_t*>(context);
    MDB_mdr_cntry_zone_type zone{};
    search->status = MDB_mdr_get_cntry_zone(search->wa, index + 1, &zone);
    if (search->status != MDB_DONE) return MDB_BSCF_FAIL;
    return search->zone == zone.zone ? MDB_BSCF_MATCH : search->zone < zone.zone ? MDB_BSCF_BEFORE : MDB_BSCF_AFTER;
}

using mdb::cNone;

// The layout word packs three sizes. For 0x032D, bits 3 to 7 hold 5, so an entry takes 7 bytes: a
// prefix of 4 and a record number of 3. The result is at least 2, so it can serve as a divisor.
std::uint32_t EntrySize(std::uint16_t layout) {
    return ((layout >> 3) & 0x1F) + 2u;
}

// Ranges from 1 to 16 characters; 0x032D has 3 in bits 8 to 11 and so gives 4.
std::uint32_t PrefixLength(std::uint16_t layout) {
    return ((layout >> 8) & 0xF) + 1u;
}

std::uint32_t Min(std::uint32_t a, std::uint32_t b) {
    return a < b ? a : b;
}

// The search of entries lo … hi (0-based) shared by both searches: the entry where the text stands, its record and
// the count.
int Search(MDB_mdr_work_area_type* wa, MDB_mdr_splfnd_tbl_type const* table, std::uint32_t n, std::uint32_t lo,
           std::uint32_t hi, std::uint32_t base, bool region, char const* text, std::uint32_t* first,
           std::uint32_t* count, std::uint32_t* entry, bool countEntries) {
    // The clamp to count - 1 further down would wrap around with an empty table.
    if (table->count == 0) return MDB_FAILED;
    mdb_mdr_acc_ctx_type context{wa, text, n, 0, table};
    std::uint32_t at = 0;
    // m is the number of matching entries. An inverted range, which a region without entries of
    // its own can yield, skips the search and takes lo as the position.
    std::uint32_t const m = hi < lo ? 0 : mdb_binary_search(acc_bscf, &context, lo, hi, &at);
    if (hi < lo) at = lo;
    if (context.status != MDB_DONE) return context.status;
    // Text that sorts after the last entry can stand one past the end, where there is nothing to
    // read.
    at = Min(at, table->count - 1);
    if (entry) *entry = at;
    MDB_mdr_splfnd_entry_type found{};
    int status = mdb_mdr_get_splfnd_entry(wa, table, &found, at + 1);
    if (status != MDB_DONE) return status;
    // Added in 64 bits, so that a sum too large for a record number is refused instead of wrapping
    // to a small one.
    std::uint64_t const start = std::uint64_t{found.rnum} + base;
    if (start > 0xFFFFFFFFu) return MDB_FAILED;
    *first = static_cast<std::uint32_t>(start);
    // Without a match the call still succeeds: first names the record at the text's position and
    // the count is 0. With countEntries the count is in entries, not records.
    if (countEntries || m == 0) {
        *count = m;
        return MDB_DONE;
    }
    // The records up to the entry after the run; a region's run before the last entry counts to the total.
    std::uint64_t const after = std::uint64_t{at} + m;
    // The total is an absolute record number and gets no base, unlike the numbers in the entries.
    // With base 0, a run that starts at record 100 and a following entry at 120 give 20 records.
    std::uint64_t end = std::uint64_t{table->total} + 1;
    if (region ? after + 1 < table->count : after < table->count) {
        MDB_mdr_splfnd_entry_type next{};
        status = mdb_mdr_get_splfnd_entry(wa, table, &next, static_cast<std::uint32_t>(after + 1));
        if (status != MDB_DONE) return status;
        end = std::uint64_t{next.rnum} + base;
    }
    // The unsigned difference would turn entries that are out of order into a huge count.
    if (end < start) return MDB_FAILED;
    *count = static_cast<std::uint32_t>(end - start);
    return MDB_DONE;
}

// A spelled region's accelerator fields, whichever kind.
struct Region_t {
    // Has two meanings: a byte offset into the table for the block functions, a 1-based entry
    // number for the range function, where 0 means that the region has no start of its own.
    std::uint32_t accelStart = 0;
    std::uint16_t accelFlags = 0;
    std::uint32_t locality = 0;
    // Stays 0 for states, which have a single locality range.
    std::uint32_t second = 0;
    bool holder = false;
};

// Brings state and country records into one form, so the walks over later regions need not know
// the kind. The fields are set even when the read fails; only the status tells whether they count.
int ReadRegion(MDB_mdr_work_area_type* wa, bool states, std::uint32_t s, Region_t* region) {
    *region = {};
    if (states) {
        MDB_mdr_ustate_alpha_spl_type spelled{};
        int const status = MDB_mdr_get_state_alpha_spl(wa, &spelled, s);
        *region = {spelled.accel_start, spelled.accel_flags, spelled.first_state_lloc, 0, spelled.name_holder != 0};
        return status;
    }
    MDB_mdr_ucntry_alpha_spl_type spelled{};
    int const status = MDB_mdr_get_cntry_alpha_spl(wa, &spelled, s);
    *region = {spelled.accel_start, spelled.accel_flags, spelled.first_cntry_lloc, spelled.second_first_cntry_lloc,
               spelled.name_holder != 0};
    return status;
}

// The entry count of a block: its size in whole entries.
int Entries(mdb_mdr_accel_blk_info_type* block) {
    // An empty block or a leftover part of an entry gives a nonzero status. With 7-byte entries,
    // 21 bytes are 3 entries, while 22 bytes are refused.
    if (block->size == 0) return 1;
    std::uint32_t const z = EntrySize(block->flags);
    block->count = block->size / z;
    return block->size % z == 0 ? 0 : 1;
}

}  // namespace

// Tables are numbered from 1 and lie one behind the other, each led by its size, so reaching table
// t means stepping over all before it. The result is cleared first, so a failure leaves a count of
// 0, which the searches reject.
int mdb_mdr_get_splfnd_tbl(MDB_mdr_work_area_type* wa, std::uint32_t t, std::uint32_t total,
                           MDB_mdr_splfnd_tbl_type* table) {
    *table = {};
    table->total = total;
    MDB_mdr_area_type const& section = wa->mdr.values.accelerators;
    if (section.size == 0 || t == 0) return MDB_FAILED;
    std::uint64_t const end = std::uint64_t{section.offset} + section.size;
    std::uint32_t p = section.offset, length = 0;
    for (std::uint32_t i = 1; i <= t; ++i) {
        int const status = mdb_get_var_fld_size(wa->mdr.file, &p, &length);
        if (status != MDB_DONE) return status;
        if (i < t) {
            // Checked in 64 bits before p moves, since a damaged length could otherwise wrap the
            // position back into the section.
            if (p + std::uint64_t{length} > end) return MDB_FAILED;
            p += length;
        }
        if (p > end) return MDB_FAILED;
    }
    if (length < 2 || p + std::uint64_t{length} > end) return MDB_FAILED;
    std::uint8_t word[2] = {};
    if (mdb_fread(wa->mdr.file, p, word, 2, nullptr) != 0) return MDB_FAILED;
    // Stored low byte first and put together by hand, so the byte order of the machine does not
    // matter.
    table->flags = static_cast<std::uint16_t>(word[0] | word[1] << 8);
    p += 2;
    // With bit 0 set, one layout holds for the whole table and the entries can be counted here;
    // bytes left after the last whole entry are ignored.
    if (table->flags & 1) {
        table->length = length - 2;
        table->count = table->length / EntrySize(table->flags);
        table->entries = p;
        return table->count == 0 ? MDB_FAILED : MDB_DONE;
    }
    // Here count stays 0, as each region's block has its own layout; mdb_mdr_csc_accel_srch fills
    // it in later. Both words are taken off the length: 60 bytes leave 56 for the blocks.
    if (table->flags & 0x8000) {
        if (length < 4 || mdb_fread(wa->mdr.file, p, word, 2, nullptr) != 0) return MDB_FAILED;
        table->second = static_cast<std::uint16_t>(word[0] | word[1] << 8);
        table->entries = p + 2;
        table->length = length - 4;
    }
    return MDB_DONE;
}

// Entries are numbered from 1 here, while the searches count from 0 and add 1. Needs the table's
// flags, count and entries to be set.
int mdb_mdr_get_splfnd_entry(MDB_mdr_work_area_type* wa, MDB_mdr_splfnd_tbl_type const* table,
                             MDB_mdr_splfnd_entry_type* entry, std::uint32_t k) {
    *entry = {};
    if (k == 0 || k > table->count) return 1;
    std::uint32_t const z = EntrySize(table->flags), prefix = PrefixLength(table->flags);
    // Entries have a fixed size, so no walk is needed: with 7-byte entries, entry 3 starts 14
    // bytes after the first.
    std::uint64_t const at = table->entries + std::uint64_t{k - 1} * z;
    mdb::MdrRecord_t record;
    if (record.ReadAt(wa, at, z) != 0) return 1;
    // The prefix must be taken before the number, because the record is read in sequence. A short
    // prefix is followed by zeros, as the entry was cleared.
    for (std::uint32_t i = 0; i < prefix; ++i) {
        std::uint32_t byte = 0;
        record.Take(1, &byte);
        entry->prefix[i] = static_cast<char>(byte);
    }
    // Bits 1 and 2 of the flags give a number 1 to 4 bytes wide.
    return record.Take(((table->flags >> 1) & 3) + 1u, &entry->rnum);
}

// Only the first search->length characters are compared, so a short text matches a run of entries
// that begin alike. The entries must be sorted by the same collation as the one used here, or the
// search goes astray.
int acc_bscf(void* context, std::uint32_t index) {
    auto* search = static_cast<mdb_mdr_acc_ctx_type*>(context);
    MDB_mdr_splfnd_entry_type entry{};
    search->status = mdb_mdr_get_splfnd_entry(search->wa, search->table, &entry, index + 1);
    if (search->status != MDB_DONE) return MDB_BSCF_FAIL;
    std::int8_t const order = mdb_chr_strncmp_lvls(&search->wa->srt, search->text, entry.prefix, search->length, 0);
    return order < 0 ? MDB_BSCF_BEFORE : order > 0 ? MDB_BSCF_AFTER : MDB_BSCF_MATCH;
}

int mdb_mdr_accel_srch(MDB_mdr_work_area_type* wa, MDB_mdr_splfnd_tbl_type const* table, std::uint32_t* first,
                       std::uint32_t* count, std::uint32_t* entry, char const* text, std::uint32_t length,
                       bool countEntries) {
    *first = cNone;
    *count = 0;
    if (wa == nullptr || table == nullptr || text == nullptr || table->count == 0) return MDB_FAILED;
    // Text beyond the stored prefix cannot be compared. With 4-character prefixes, a 9-letter text
    // is looked up by its first 4, so the run may hold records that differ further on.
    std::uint32_t const n = Min(length, PrefixLength(table->flags));
    return Search(wa, table, n, 0, table->count - 1, 0, false, text, first, count, entry, countEntries);
}

// In the block layout this narrows the caller's table to one region's block: entries, flags, count
// and total are overwritten. Load the table again before searching another region, or the offsets
// add up.
int mdb_mdr_csc_accel_srch(MDB_mdr_work_area_type* wa, MDB_mdr_splfnd_tbl_type* table, std::uint32_t* first,
                           std::uint32_t* count, std::uint32_t* entry, char const* text, std::uint32_t length,
                           std::uint32_t region, std::uint8_t kind, bool countEntries) {
    *first = cNone;
    *count = 0;
    if (wa == nullptr || table == nullptr || text == nullptr) return MDB_FAILED;
    bool const blocks = (kind == 9 && (mdb::MdrTable(wa, MDB_MDR_SPELLED_STATES).flags & 0x20)) ||
                        (kind == 10 && (mdb::MdrTable(wa, MDB_MDR_SPELLED_CNTRIES).flags & 0x40));
    if (blocks) {
        mdb_mdr_accel_blk_info_type block{};
        int const status = kind == 9 ? mdb_mdr_get_state_lloc_accel_block_info(wa, region, table->length, &block)
                                     : mdb_mdr_get_cntry_lloc_accel_block_info(wa, region, table->length, &block);
        if (status != MDB_DONE) return status;
        table->entries += block.offset;
        table->flags = block.flags;
        table->count = block.count;
        table->total = block.last;
        if (table->count == 0) return MDB_FAILED;
        std::uint32_t const n = Min(length, PrefixLength(block.flags));
        // Record numbers in a block count from the region's first locality, so block.base is added
        // to them.
        return Search(wa, table, n, 0, table->count - 1, block.base, true, text, first, count, entry, countEntries);
    }
    std::uint32_t lo = 0, hi = 0;
    int const status = mdb_mdr_get_csc_acc_tbl_range(wa, table->count, region, kind, &lo, &hi);
    if (status != MDB_DONE) return status;
    // The range is 1-based; a 0 means no entries, and lo - 1 would wrap.
    if (lo == 0 || hi == 0) return MDB_FAILED;
    std::uint32_t const n = Min(length, PrefixLength(table->flags));
    return Search(wa, table, n, lo - 1, hi - 1, 0, true, text, first, count, entry, countEntries);
}

int mdb_mdr_get_csc_acc_tbl_range(MDB_mdr_work_area_type* wa, std::uint32_t count, std::uint32_t region,
                                  std::uint8_t kind, std::uint32_t* first, std::uint32_t* last) {
    if (first == nullptr || last == nullptr) return MDB_FAILED;
    *first = *last = 0;
    if (region == 0 || region == cNone || (kind != 9 && kind != 10)) return MDB_FAILED;
    bool const states = kind == 9;
    MDB_mdr_tbl_type const& spelled = mdb::MdrTable(wa, states ? MDB_MDR_SPELLED_STATES : MDB_MDR_SPELLED_CNTRIES);
    if (spelled.count == 0) return MDB_FAILED;
    std::uint32_t const width = states ? (spelled.flags >> 3) & 3 : (spelled.flags >> 4) & 3;
    // With no width, no region has a stored start, so the table can only belong as a whole to a
    // single region.
    if (width == 0) {
        if (spelled.count != 1) return MDB_FAILED;
        *first = count == 0 ? 0 : 1;
        *last = count;
        return MDB_DONE;
    }
    Region_t r{};
    int status = ReadRegion(wa, states, region, &r);
    if (status != MDB_DONE) return status;
    *first = r.accelStart;
    *last = count;
    // Regions with a start of 0 have no entries of their own and are passed over. With starts 5, 0
    // and 9, the first region gets entries 5 to 8; without a later start the range runs to the end
    // of the table.
    for (std::uint32_t s = region + 1; s <= spelled.count; ++s) {
        Region_t next{};
        status = ReadRegion(wa, states, s, &next);
        if (status != MDB_DONE) return status;
        if (next.accelStart != 0) {
            *last = next.accelStart - 1;
            break;
        }
    }
    return MDB_DONE;
}

int mdb_mdr_get_state_lloc_accel_block_info(MDB_mdr_work_area_type* wa, std::uint32_t s, std::uint32_t length,
                                            mdb_mdr_accel_blk_info_type* block) {
    *block = {};
    std::uint32_t const spelled = mdb::MdrTable(wa, MDB_MDR_SPELLED_STATES).count;
    if (s == 0 || s > spelled) return MDB_FAILED;
    Region_t r{};
    int status = ReadRegion(wa, true, s, &r);
    if (status != MDB_DONE) return status;
    block->offset = r.accelStart;
    block->base = r.locality;
    block->flags = r.accelFlags;
    block->last = mdb::MdrTable(wa, MDB_MDR_STATE_LLOCS).count;
    std::uint64_t end = length;
    for (std::uint32_t k = s + 1; k <= spelled; ++k) {
        Region_t next{};
        status = ReadRegion(wa, true, k, &next);
        if (status != MDB_DONE) return status;  // The first failure ends the walk.
        end = next.accelStart;
        // Only a name holder with localities bounds the record range: if it starts at 201, the
        // last record here is 200.
        if (next.holder && next.locality != 0) {
            block->last = next.locality - 1;
            break;
        }
    }
    if (end < block->offset) return MDB_FAILED;
    block->size = static_cast<std::uint32_t>(end - block->offset);
    return Entries(block);
}

int mdb_mdr_get_cntry_lloc_accel_block_info(MDB_mdr_work_area_type* wa, std::uint32_t s, std::uint32_t length,
                                            mdb_mdr_accel_blk_info_type* block) {
    *block = {};
    std::uint32_t const spelled = mdb::MdrTable(wa, MDB_MDR_SPELLED_CNTRIES).count;
    if (s == 0 || s > spelled) return MDB_FAILED;
    Region_t r{};
    int status = ReadRegion(wa, false, s, &r);
    if (status != MDB_DONE) return status;
    // A country without a first locality in the main range uses its second one, and then base,
    // last and the bounding regions must all come from that range too.
    bool const second = r.locality == 0 && r.second != 0;
    block->offset = r.accelStart;
    block->base = second ? r.second : r.locality;
    block->flags = r.accelFlags;
    block->last = second ? wa->mdr.values.cntry_lloc_range_end : mdb::MdrTable(wa, MDB_MDR_CNTRY_LLOCS).count;
    std::uint64_t end = length;  // When no later block starts after this one.
    bool sized = false, ended = false;
    // The block's size and its last record are settled by different regions, so the walk goes on
    // until both are found.
    for (std::uint32_t k = s + 1; k <= spelled && !(sized && ended); ++k) {
        Region_t next{};
        status = ReadRegion(wa, false, k, &next);
        if (status != MDB_DONE) return status;
        // Regions with the same start or none do not end the block. From offset 40, later starts
        // of 40, 0 and 61 give 21 bytes.
        if (!sized && next.accelStart > block->offset) {
            end = next.accelStart;
            sized = true;
        }
        std::uint32_t const start = second ? next.second : next.locality;
        // In the second range, a region that also has a main locality start is no bound.
        if (!ended && next.holder && start != 0 && (!second || next.locality == 0)) {
            block->last = start - 1;
            ended = true;
        }
    }
    if (end < block->offset) return MDB_FAILED;
    block->size = static_cast<std::uint32_t>(end - block->offset);
    return Entries(block);
}

int mdb_mdr_get_state_spell_range(MDB_mdr_work_area_type* wa, std::uint32_t s, std::uint32_t* first,
                                  std::uint32_t* count) {
    *first = *count = 0;
    MDB_mdr_ustate_alpha_spl_type spelled{};
    int status = MDB_mdr_get_state_alpha_spl(wa, &spelled, s);
    if (status != MDB_DONE) return status;
    *first = spelled.first_state_alpha;
    std::uint64_t end = std::uint64_t{mdb::MdrTable(wa, MDB_MDR_STATES_BY_NAME).count} + 1;
    if (s < mdb::MdrTable(wa, MDB_MDR_SPELLED_STATES).count) {
        MDB_mdr_ustate_alpha_spl_type next{};
        status = MDB_mdr_get_state_alpha_spl(wa, &next, s + 1);
        if (status != MDB_DONE) return status;
        end = next.first_state_alpha;
    }
    // Unlike OwnRun, an empty run is a failure here.
    if (end <= *first) return MDB_FAILED;
    *count = static_cast<std::uint32_t>(end - *first);
    return MDB_DONE;
}

int mdb_mdr_get_zmap_id_for_map(MDB_mdr_work_area_type* wa, std::uint32_t map, std::uint32_t first, std::uint32_t count,
                                std::uint32_t* id, std::uint8_t kind, std::uint8_t* indexFlag, std::uint32_t* rnum,
                                std::uint32_t* run) {
    *id = 0xFFFFFFFF;
    if (indexFlag) *indexFlag = 0;
    if (rnum) *rnum = 0;
    if (run) *run = 0;
    if (kind != 1 && kind != 3 && kind != 9 && kind != 10) return MDB_FAILED;
    // An empty range is no error; id stays at 0xFFFFFFFF.
    if (first == 0 || count == 0) return MDB_DONE;
    std::uint64_t const last = std::uint64_t{first} + count - 1;
    if (last > 0xFFFFFFFFu) return MDB_FAILED;
    MapSearch_t search{wa, kind, map, 0, {}, 0};
    std::uint32_t at = 0;
    // A map that is not in the range returns the status of the last read, which may be MDB_DONE,
    // so callers must also check id.
    if (mdb_binary_search(MapCompare, &search, first - 1, static_cast<std::uint32_t>(last - 1), &at) == 0) {
        return search.status;
    }
    std::uint32_t const found = at + 1;
    if (kind != 1) {
        *id = search.id;
        if (rnum) *rnum = found;
        if (run) *run = 1;
        return MDB_DONE;
    }
    // The whole run of the map's cities, within the range.
    if (indexFlag) *indexFlag = search.city.index_flag;
    // The search may land anywhere in the run, so it is widened both ways. If cities 7 to 9 belong
    // to the map and 8 is found, the id is that of 7, rnum is 7 and run is 3.
    std::uint32_t low = found, high = found, lowId = search.city.city_ndx;
    MDB_mdr_ucity_type city{};
    std::uint32_t cityMap = 0, cityId = 0;
    while (low > first) {
        int const status = MapOf(wa, 1, low - 1, &cityMap, &cityId, &city);
        if (status != MDB_DONE) return status;
        if (cityMap != map) break;
        --low;
        lowId = cityId;
    }
    while (high < last) {
        int const status = MapOf(wa, 1, high + 1, &cityMap, &cityId, &city);
        if (status != MDB_DONE) return status;
        if (cityMap != map) break;
        ++high;
    }
    *id = lowId;
    if (rnum) *rnum = low;
    if (run) *run = high - low + 1;
    return MDB_DONE;
}

// The sort and the lookup by map must share this order, which ignores all but the map number.
bool cntry_alpha_qsort_compare(MDB_mdr_ucntry_alpha_type const& a, MDB_mdr_ucntry_alpha_type const& b) {
    return a.map_rnum < b.map_rnum;
}

int mdb_mdr_get_cntry_alpha_range(MDB_mdr_work_area_type* wa, std::uint32_t s,
                                  std::vector<MDB_mdr_ucntry_alpha_type>* countries) {
    countries->clear();
    MDB_mdr_ucntry_alpha_spl_type spelled{};
    int status = MDB_mdr_get_cntry_alpha_spl(wa, &spelled, s);
    if (status != MDB_DONE) return status;
    std::uint32_t const total = mdb::MdrTable(wa, MDB_MDR_CNTRIES_BY_NAME).count;
    // Otherwise the country has only a second locality range, and its records are gathered from
    // the member countries of its zone.
    if (spelled.first_cntry_lloc != 0 || spelled.second_first_cntry_lloc == 0) {
        std::uint32_t first = 0, count = 0;
        status = OwnRun(wa, s, spelled, &first, &count);
        if (status != MDB_DONE) return status;
        if (count == 0 || count > total) return MDB_FAILED;
        return Append(wa, first, count, countries);
    }
    std::uint32_t const zones = wa->mdr.values.wide_tables[MDB_MDR_CNTRY_ZONES].count;
    if (zones == 0) return MDB_NONE;
    ZoneSearch_t search{wa, s, 0};
    std::uint32_t at = 0;
    std::uint32_t const members = mdb_binary_search(ZoneCompare, &search, 0, zones - 1, &at);
    // Tells a failed read from a country that has no zone rows.
    if (members == 0) return search.status != MDB_DONE ? search.status : MDB_NONE;
    std::uint64_t sum = 0;
    for (std::uint32_t k = 0; k < members && status == MDB_DONE; ++k) {
        MDB_mdr_cntry_zone_type zone{};
        MDB_mdr_ucntry_alpha_spl_type member{};
        std::uint32_t first = 0, count = 0;
        status = MDB_mdr_get_cntry_zone(wa, at + 1 + k, &zone);
        if (status == MDB_DONE) status = MDB_mdr_get_cntry_alpha_spl(wa, &member, zone.spelled_cntry);
        if (status == MDB_DONE) status = OwnRun(wa, zone.spelled_cntry, member, &first, &count);
        sum += count;
        // Checked before appending, so damaged or repeated members cannot grow the vector beyond
        // the number of countries by name.
        if (status == MDB_DONE && sum > total) status = 1;
        if (status == MDB_DONE) status = Append(wa, first, count, countries);
    }
    if (status == MDB_DONE && countries->empty()) status = 3;
    if (status != MDB_DONE) {
        // No partial list is left behind on this path.
        countries->clear();
        return status;
    }
    // Each member's run brings its own maps, so the joined list is out of order: maps 2, 5 and
    // then 1, 5 become 1, 2, 5, 5. The lookup by map needs them ascending; countries of one map
    // keep their member order.
    std::stable_sort(countries->begin(), countries->end(), cntry_alpha_qsort_compare);
    return MDB_DONE;
}

// Works on a list already in memory, which must be ascending by map number. The results are
// 0-based and inclusive: for maps 1, 3, 3, 7, map 3 gives 1 and 2. Both are 0 when nothing is
// found, which is also a valid position, so the status decides.
int mdb_mdr_get_zmap_cntry_ids_for_maps(MDB_mdr_work_area_type* /*wa*/, std::uint32_t map,
                                        MDB_mdr_ucntry_alpha_type const* countries, std::uint32_t count,
                                        std::uint32_t* first, std::uint32_t* last) {
    *first = *last = 0;
    auto const range =
        std::equal_range(countries, countries + count, MDB_mdr_ucntry_alpha_type{map, 0, 0}, cntry_alpha_qsort_compare);
    if (range.first == range.second) return MDB_NONE;
    *first = static_cast<std::uint32_t>(range.first - countries);
    *last = static_cast<std::uint32_t>(range.second - countries) - 1;
    return MDB_DONE;
}
