/*
 * Plugs two hooks into a reader handle, so that the reader can open a map by family and id and ask
 * for a type's description.
 */
#include "MPL_Callbacks.h"

#include "MPL_CustomDrawTypes.h"
#include "MPL_MapFactory.h"
#include "core/MDB_WorkArea.h"

namespace mpl {

int OpenMapForIndex(std::uint16_t family, std::uint32_t mapId, MDB_work_area_tag_type& map) {
    Map_t const opened = OpenMdrMap(family, mapId);
    MDB_copy_work_area(&map, opened.WorkArea());
    return 0;
}

void InstallCallbacks(MDB_user_hndl_type& handle) {
    handle.open_map = OpenMapForIndex;
    handle.describe_type = DescribeType;
}

}  // namespace mpl
