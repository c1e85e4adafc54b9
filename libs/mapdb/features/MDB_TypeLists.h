// The feature-type lists of the TRE (docs/map-format.md, "Type lists") and the region filter mask.
//
// A list names the types of one feature kind, the levels they occur at, their subtypes and, for maps with region
// information (extended subdivision flags bit 10), the region bit of the subdivisions that hold them. A walk starts by
// asking whether a type of its filter can occur at the current level at all, and turns an inclusive filter into a
// region mask, so that subdivisions whose region bits miss it are skipped unread. A mask of 0 filters nothing.
#pragma once

#include <cstdint>

#include "MPB_Filter.h"
#include "core/MDB_WorkArea.h"

// Fills the cache with the types of the two lists (a kind's list and its extended one) at the current level, and
// answers whether a type the filter lets through is among them: true also for an empty filter or a map without
// lists, or when a list cannot be read.
bool mdb_filter_in_flist(MDB_work_area_tag_type* wa, mpl::Filter_t const& filter, MDB_flist_info_type const* info,
                         MDB_flist_info_type const* extended, MDB_flist_cache_type& cache);

// 0 with the type's position in `types` when it is there with one of `subtypes`; 1 otherwise.
int mdb_type_in_map(std::uint16_t type, std::uint32_t subtypes, std::uint16_t const* types,
                    std::uint32_t const* subtypeSets, std::uint32_t count, std::uint32_t* position);

// The region filter mask of an inclusive filter over the cache's region entries; 0 when any type it holds may lie
// in any subdivision.
std::uint32_t mdb_bld_rgn_fltr_mask(MDB_work_area_tag_type const* wa, MDB_flist_cache_type const& cache,
                                    mpl::Filter_t const& filter);

// The box of a subdivision, which becomes the current one. The status of reading it.
int MDB_get_rgn(MDB_work_area_tag_type* wa, MDB_bbox_type_tag* box, std::uint16_t number);

void MDB_vts_get(mpl::Filter_t const& filter, mpl::Filter_t::const_iterator element, std::uint16_t* type,
                 std::uint32_t* subtypes);

// The types of a kind at the current level that its filter lets through, with their subtype sets (either output
// may be null). 0; 2 when they are more than `capacity` (the first ones are given); 3 when the map has no list.
int MDB_get_pnt_flist(MDB_work_area_tag_type* wa, std::uint16_t* types, std::uint32_t capacity, std::uint32_t* count,
                      std::uint32_t* subtypes);
int MDB_get_line_flist(MDB_work_area_tag_type* wa, std::uint16_t* types, std::uint32_t capacity, std::uint32_t* count,
                       std::uint32_t* subtypes);
int MDB_get_area_flist(MDB_work_area_tag_type* wa, std::uint16_t* types, std::uint32_t capacity, std::uint32_t* count,
                       std::uint32_t* subtypes);

// Which lists and cache a kind uses: MDB_FLIST_LINES, MDB_FLIST_AREAS or MDB_FLIST_POINTS.
void mdb_flist_of(MDB_work_area_tag_type* wa, MDB_flist_kind_type kind, MDB_flist_info_type const** info,
                  MDB_flist_info_type const** extended);

// Whether a nearest search for the `count` point types can find anything in the map: whether its point type lists
// (a map without them cannot say, and answers no) hold one of them at the current level. The point filter is left
// as it was.
bool is_nrst_srch_pssbl(MDB_work_area_tag_type* wa, std::uint16_t const* types, std::uint32_t count);
