// The two ways in which the map reader asks the maps library back, set on every handle that the library builds:
// opening the map behind a search-index record, and describing a feature type from the family's TYP file.
#pragma once

#include "MPB_UserHandle.h"

namespace mpl {

void InstallCallbacks(MDB_user_hndl_type& handle);

// Opens the map with OpenMdrMap and copies its work area into `map`, which then shares the map's open files.
int OpenMapForIndex(std::uint16_t family, std::uint32_t mapId, MDB_work_area_tag_type& map);

}  // namespace mpl
