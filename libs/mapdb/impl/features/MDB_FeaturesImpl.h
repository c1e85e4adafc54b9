// What the feature readers share: subdivision records, the subdivision walk and the window test.
#pragma once

#include <cstdint>

#include "core/MDB_WorkArea.h"
#include "impl/bits/MDB_BoxTests.h"

namespace mdb {

std::int32_t S32(std::uint8_t const* bytes, std::size_t at);
int ReadSubdivision(MDB_work_area_tag_type* wa, std::uint32_t number, MDB_sbdv_type& subdivision);
int ReadRgnRecord(MDB_work_area_tag_type* wa, MDB_sbdv_type& subdivision);
int ReadExtended(MDB_work_area_tag_type* wa, MDB_sbdv_type& subdivision);
// The next subdivision of `level` that the walk enters: 0, 3 at the end (the walk then starts afresh), 1.
int NextSubdivision(MDB_work_area_tag_type* wa, MDB_sbdv_walk_type& walk, std::uint8_t level);
// Overlaps the search box and does not lie inside the inner box.
inline bool InWindow(MDB_srch_wa_type const& search, MDB_bbox_type_tag const& box) {
    return BoxesOverlap(search.values.box, box) && !BoxInside(search.values.inner_box, box);
}
// Starts a walk of a kind: false when no type of the filter occurs at the current level; else the walk gets the
// filter's region mask.
bool StartKind(MDB_work_area_tag_type* wa, MDB_flist_kind_type kind, mpl::Filter_t const& filter,
               MDB_sbdv_walk_type& walk);

}  // namespace mdb
