// What the feature readers share of the extended-feature records.
#pragma once

#include <cstdint>
#include <vector>

#include "features/MDB_Extended.h"

namespace mdb {

enum { cAuxAreas = 0, cAuxLines = 1, cAuxPoints = 2 };  // The RGN groups and the runs of an extended record.

// The file positions of a subdivision's run in a group: 0; 3 when it has none; 1 when the run leaves the group's
// section.
int AuxRun(MDB_work_area_tag_type const* wa, MDB_sbdv_type const& s, int group, std::uint32_t& start,
           std::uint32_t& end);

// Reads the record at `position`, which ends before `end`: its header and first position, the points of a line or
// an area when `points` is given (with the capacity of MDB_Features.h), and what `aux` takes. `next` gets where the
// following record starts.
int ReadAuxRecord(MDB_work_area_tag_type* wa, MDB_sbdv_type const& s, int group, std::uint32_t position,
                  std::uint32_t end, std::uint16_t capacity, MDB_aux_feature_type& feature, scposn_type& at,
                  std::vector<scposn_type>* points, MDB_aux_info_type* aux, std::uint32_t& next);

// Where the record at `position` ends: 0, or 1 when it does not end before `end`.
int SkipAuxRecord(MDB_work_area_tag_type* wa, std::uint32_t position, std::uint32_t end, std::uint32_t& next);

// Reads the subdivision that a reference names with its RGN and extended records; 1 when one cannot be read.
int ReadWholeSubdivision(MDB_work_area_tag_type* wa, std::uint32_t number, MDB_sbdv_type& s);

// The record with `number` (1 to 4095) of the run, measured from its start; 3 when the run is shorter.
int FindAuxRecord(MDB_work_area_tag_type* wa, std::uint32_t start, std::uint32_t end, std::uint32_t number,
                  std::uint32_t& position);

}  // namespace mdb
