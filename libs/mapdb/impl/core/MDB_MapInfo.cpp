// The summary of an open map, from its tree header and the presence of a marine subfile.
#include "core/MDB_MapInfo.h"

#include "MPB_FileHooks.h"
#include "bits/MDB_Status.h"
#include "core/MDB_Open.h"
#include "impl/bits/MDB_HeaderBytes.h"

namespace {

constexpr std::uint32_t cSummaryFlags = 1u << 5 | 1u << 12 | 1u << 13;

}  // namespace

int MDB_get_map_info(MDB_work_area_tag_type* wa, MDB_map_info_type* info, std::uint32_t, void*) {
    if (wa == nullptr || info == nullptr || wa->values.map_id == 0) return MDB_FAILED;
    auto const& tre = wa->tre.values;
    *info = {};
    for (int level = tre.lowest_level; level <= tre.highest_level && level < 9; ++level) {
        if (tre.first_subdivision[level] == 0 || (tre.level_mask & (1u << level))) continue;
        info->resolutions[info->level_count++] = tre.resolution_bits[level];
    }
    info->bbox = wa->values.bbox;
    std::uint8_t const* header = tre.header.bytes.data();
    std::uint32_t const length = mdb::U16(header, 0);
    if (length > 70) {
        info->series = static_cast<std::uint16_t>(mdb::U16(header, 69));
        info->date_word = static_cast<std::uint16_t>(mdb::U16(header, 67));
    }
    info->flags = tre.map_flags & cSummaryFlags;
    if (mdb_is_fixed_date_map(&tre.header)) info->marks |= MDB_MAP_FIXED_DATE;
    fil::FilePtr_t marine;
    std::int32_t base = 0;
    if (mdb_open_db_file(&marine, wa->values.map_name, ".MAR", wa->user_hndl, &base) == 0) {
        info->marks |= MDB_MAP_MARINE;
        mdb_fclose(&marine);
    }
    return MDB_DONE;
}
