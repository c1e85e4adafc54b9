// Feature-type lists and the region filter mask.
#include "features/MDB_TypeLists.h"

#include <algorithm>

#include "MPB_FileHooks.h"
#include "bits/MDB_Status.h"
#include "features/MDB_Features.h"
#include "impl/bits/MDB_HeaderBytes.h"

namespace {

// Reads the feature-type lists of a map and answers which types occur at the search's current
// level, which of them pass a filter, and which regions hold them. Records go from the file into a
// cache of types, subtype sets and region entries, with a normal list and its extended list
// merged. The filter test fills a cache that the region mask is later built from, so it has to run
// first. The three list getters instead rebuild the cache kept in the work area for their kind on
// each call, using the filter stored there.
constexpr std::uint32_t cRecord = 9;
constexpr std::uint32_t cPiece = 4096;
constexpr std::uint8_t cNoRegion = 0xFF;
// Without this bit in the extended flags no region mask is built.
constexpr std::uint32_t cRegionInformation = 0x400;

// Adds the records of a list that occur at the level; false when it cannot be read. The list is read in pieces of at
// most cPiece bytes, so that a count and record size that the file cannot hold fail at its end instead of sizing
// memory; of a record longer than a piece only its known fields are read.
bool ReadList(MDB_work_area_tag_type* wa, MDB_flist_info_type const& list, std::uint8_t level,
              MDB_flist_cache_type& cache) {
    if (list.offset == 0 || list.count == 0) return true;
    // A shorter record would not hold the fields read below, and a size of 0 would divide by zero
    // on the next line.
    if (list.record_size < cRecord) return false;
    std::uint32_t const perPiece = std::max<std::uint32_t>(1, cPiece / list.record_size);
    // A record of 13 bytes goes 315 to a piece; one of 5000 bytes goes alone, with just its first
    // 9 bytes read.
    std::uint32_t const readOfOne = list.record_size <= cPiece ? list.record_size : cRecord;
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t i = 0; i < list.count; ++i) {
        std::uint32_t const inPiece = i % perPiece;
        if (inPiece == 0) {
            std::uint32_t const records = std::min(perPiece, list.count - i);
            // The last record of a piece needs only `readOfOne` bytes, while those before it take
            // their full size.
            bytes.resize(std::size_t{records - 1} * list.record_size + readOfOne);
            // Computed in 64 bits, since the offset plus index times record size can exceed 32.
            std::int64_t const at = std::int64_t{list.offset} + std::int64_t{i} * list.record_size;
            if (mdb_fread(wa->tre.file, at, bytes.data(), static_cast<std::uint32_t>(bytes.size()), nullptr) != 0) {
                return false;
            }
        }
        std::uint8_t const* r = bytes.data() + std::size_t{inPiece} * list.record_size;
        auto const type = static_cast<std::uint16_t>(mdb::U16(r, 0));
        std::uint32_t const levels = mdb::U16(r, 2);
        std::uint32_t const subtypes = mdb::U32(r, 4);
        std::uint8_t const region = r[8];
        // `levels` has one bit per level: 6 means levels 1 and 2. From level 16 on no record
        // matches, though the list is still read.
        if (level >= 16 || !(levels & (1u << level))) continue;
        // A type keeps one entry however many records name it, and `types` and `subtypes` stay
        // parallel, so one index serves both.
        auto const found = std::find(cache.types.begin(), cache.types.end(), type);
        if (found == cache.types.end()) {
            cache.types.push_back(type);
            cache.subtypes.push_back(subtypes);
        } else {
            cache.subtypes[found - cache.types.begin()] |= subtypes;
        }
        // Region entries are not merged, one for each record that has a region. The bound of 32
        // keeps the later shift of 1 by the region within the mask.
        if (region != cNoRegion && region < 32) cache.region_filters.push_back({type, region, subtypes});
    }
    return true;
}

// The bits of a subtype set, 0 meaning only subtype 0.
bool Passes(mpl::Filter_t const& filter, std::uint16_t type, std::uint32_t subtypes) {
    // Otherwise one shared subtype is enough: the set 5 passes if the filter has subtype 0 or 2.
    if (subtypes == 0) return filter.has(type, 0);
    for (std::uint32_t s = 0; s < 32; ++s) {
        if ((subtypes >> s & 1) && filter.has(type, static_cast<std::uint8_t>(s))) return true;
    }
    return false;
}

// `types` and `subtypes` may each be null. If 5 types pass and `capacity` is 3, the first 3 are
// stored, `*count` is 3 and the status is MDB_NO_ROOM, so the count never tells how many there
// were.
int TypesOf(MDB_work_area_tag_type* wa, MDB_flist_kind_type kind, mpl::Filter_t const& filter, std::uint16_t* types,
            std::uint32_t capacity, std::uint32_t* count, std::uint32_t* subtypes) {
    if (wa == nullptr || count == nullptr) return MDB_FAILED;
    *count = 0;
    MDB_flist_info_type const* info = nullptr;
    MDB_flist_info_type const* extended = nullptr;
    mdb_flist_of(wa, kind, &info, &extended);
    if (info->offset == 0 && extended->offset == 0) return MDB_NONE;
    // Emptied first, because the cached types hold for one level and the level may have changed
    // since.
    MDB_flist_cache_type& cache = MDB_init_flist_cache(wa->flist[kind]);
    std::uint8_t const level = wa->srch.values.current_level;
    if (!ReadList(wa, *info, level, cache) || !ReadList(wa, *extended, level, cache)) return MDB_FAILED;
    std::uint32_t found = 0;
    for (std::size_t i = 0; i < cache.types.size(); ++i) {
        if (!Passes(filter, cache.types[i], cache.subtypes[i])) continue;
        if (found < capacity) {
            if (types) types[found] = cache.types[i];
            if (subtypes) subtypes[found] = cache.subtypes[i];
        }
        ++found;
    }
    *count = std::min(found, capacity);
    return found > capacity ? MDB_NO_ROOM : MDB_DONE;
}

}  // namespace

// Lines use entries 0 and 3, areas 1 and 4, and any other kind the points' 2 and 5. The pointers
// lead into the work area, which must not be null.
void mdb_flist_of(MDB_work_area_tag_type* wa, MDB_flist_kind_type kind, MDB_flist_info_type const** info,
                  MDB_flist_info_type const** extended) {
    // The TRE keeps lines, areas and points in that order, then their extended lists.
    int const index = kind == MDB_FLIST_LINES ? 0 : kind == MDB_FLIST_AREAS ? 1 : 2;
    *info = &wa->tre.values.flists[index];
    *extended = &wa->tre.values.flists[3 + index];
}

// False is given only when the lists were read and none of their types passes; missing or
// unreadable lists give true, so that nothing is ruled out without evidence.
bool mdb_filter_in_flist(MDB_work_area_tag_type* wa, mpl::Filter_t const& filter, MDB_flist_info_type const* info,
                         MDB_flist_info_type const* extended, MDB_flist_cache_type& cache) {
    MDB_init_flist_cache(cache);
    if (wa == nullptr || info == nullptr || extended == nullptr) return true;
    if (info->offset == 0 && extended->offset == 0) return true;
    std::uint8_t const level = wa->srch.values.current_level;
    if (!ReadList(wa, *info, level, cache) || !ReadList(wa, *extended, level, cache)) return true;
    // Tested after the reading, so that the caller's cache is filled for an empty filter too.
    if (filter.empty()) return true;
    for (std::size_t i = 0; i < cache.types.size(); ++i) {
        if (Passes(filter, cache.types[i], cache.subtypes[i])) return true;
    }
    return false;
}

// `subtypes` is a bit set, and one shared bit makes a match; an empty set matches nothing. On
// failure `*position` is left untouched.
int mdb_type_in_map(std::uint16_t type, std::uint32_t subtypes, std::uint16_t const* types,
                    std::uint32_t const* subtypeSets, std::uint32_t count, std::uint32_t* position) {
    for (std::uint32_t i = 0; i < count; ++i) {
        // A type listed without subtypes holds subtype 0.
        std::uint32_t const present = subtypeSets[i] == 0 ? 1u : subtypeSets[i];
        if (types[i] == type && (present & subtypes)) {
            if (position) *position = i;
            return 0;
        }
    }
    return MDB_FAILED;
}

// Bit n of the mask stands for region n. A mask of 0 means that regions cannot narrow the search,
// and it also results when no wanted type is listed.
std::uint32_t mdb_bld_rgn_fltr_mask(MDB_work_area_tag_type const* wa, MDB_flist_cache_type const& cache,
                                    mpl::Filter_t const& filter) {
    if (wa == nullptr || filter.empty() || filter.exclusive()) return 0;
    if (!(wa->tre.values.ext_flags & cRegionInformation)) return 0;
    if (cache.region_filters.empty() || cache.types.empty()) return 0;
    std::uint32_t mask = 0;
    auto const count = static_cast<std::uint32_t>(cache.types.size());
    for (mpl::FilterElement_t const& element : filter) {
        std::uint16_t const type = element.Type();
        std::uint32_t wanted = element.Subtypes();
        std::uint32_t position = 0;
        if (wanted == 0) continue;  // An element without subtypes selects nothing.
        if (mdb_type_in_map(type, wanted, cache.types.data(), cache.subtypes.data(), count, &position) != MDB_DONE)
            continue;
        std::uint32_t const present = cache.subtypes[position] == 0 ? 1u : cache.subtypes[position];
        // Every entry of the type counts: one subtype may lie in several regions, so the walk does not stop once the
        // wanted subtypes are covered.
        std::uint32_t left = wanted;
        // Say subtypes 1 and 2 are wanted and present (6). An entry for region 3 with set 2 makes
        // the mask 8 and leaves 4 uncovered; another for region 5 with set 4 makes it 0x28 and
        // leaves nothing.
        for (MDB_rgn_fltr_type const& entry : cache.region_filters) {
            if (entry.type != type) continue;
            std::uint32_t const entrySubtypes = entry.subtypes == 0 ? 1u : entry.subtypes;
            if (entrySubtypes & wanted) mask |= 1u << entry.region_bit;
            left &= ~entrySubtypes;
        }
        // Wanted subtypes that the level lacks do not count as uncovered, hence the test against
        // `present`.
        if ((left & present) != 0) return 0;  // Some of the type may lie in any subdivision.
    }
    return mask;
}

// Asking for a subdivision other than the current one loads it as the search's current one, which
// callers in the middle of a walk must allow for. On failure `*box` is not written.
int MDB_get_rgn(MDB_work_area_tag_type* wa, MDB_bbox_type_tag* box, std::uint16_t number) {
    if (wa == nullptr || box == nullptr) return MDB_FAILED;
    if (wa->srch.values.subdivision.number != number) {
        if (int const status = mdb_get_rlrec(wa, number, 0)) return status;
    }
    *box = wa->srch.values.subdivision.box;
    return MDB_DONE;
}

// The iterator must point at an element, not at the end; either output may be null.
void MDB_vts_get(mpl::Filter_t const&, mpl::Filter_t::const_iterator element, std::uint16_t* type,
                 std::uint32_t* subtypes) {
    if (type) *type = element->Type();
    if (subtypes) *subtypes = element->Subtypes();
}

int MDB_get_pnt_flist(MDB_work_area_tag_type* wa, std::uint16_t* types, std::uint32_t capacity, std::uint32_t* count,
                      std::uint32_t* subtypes) {
    // The empty filter stands in for a null work area, which would otherwise be dereferenced here
    // before TypesOf can refuse it.
    return TypesOf(wa, MDB_FLIST_POINTS, wa ? wa->srch.point_types : mpl::Filter_t(), types, capacity, count, subtypes);
}

int MDB_get_line_flist(MDB_work_area_tag_type* wa, std::uint16_t* types, std::uint32_t capacity, std::uint32_t* count,
                       std::uint32_t* subtypes) {
    return TypesOf(wa, MDB_FLIST_LINES, wa ? wa->srch.line_types : mpl::Filter_t(), types, capacity, count, subtypes);
}

int MDB_get_area_flist(MDB_work_area_tag_type* wa, std::uint16_t* types, std::uint32_t capacity, std::uint32_t* count,
                       std::uint32_t* subtypes) {
    return TypesOf(wa, MDB_FLIST_AREAS, wa ? wa->srch.area_types : mpl::Filter_t(), types, capacity, count, subtypes);
}

// The point getter takes its filter from the work area, so the wanted types are put there for one
// call and the search's own filter is put back afterwards. The cached point types are rebuilt on
// the way.
bool is_nrst_srch_pssbl(MDB_work_area_tag_type* wa, std::uint16_t const* types, std::uint32_t count) {
    if (wa == nullptr) return false;
    MDB_flist_info_type const* info = nullptr;
    MDB_flist_info_type const* extended = nullptr;
    mdb_flist_of(wa, MDB_FLIST_POINTS, &info, &extended);
    if (info->offset == 0 && extended->offset == 0) return false;
    mpl::Filter_t const kept = wa->srch.point_types;
    MDB_vts_init(wa->srch.point_types, types, nullptr, count);
    std::uint16_t type = 0;
    std::uint32_t found = 0;
    // Room for one type is enough: MDB_NO_ROOM means that several passed, which is also a yes.
    int const status = MDB_get_pnt_flist(wa, &type, 1, &found, nullptr);
    wa->srch.point_types = kept;
    return (status == MDB_DONE || status == MDB_NO_ROOM) && found >= 1;
}
