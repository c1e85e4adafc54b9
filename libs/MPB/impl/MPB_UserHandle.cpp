/*
 * Calls the optional callbacks of a user handle, passing its family id along, and answers with a
 * plain failure value when a callback is not set.
 */
#include "MPB_UserHandle.h"

#include "GLO_Exception.h"

int MDB_user_open_map(MDB_user_hndl_type const& handle, std::uint32_t mapId, MDB_work_area_tag_type& map) {
    // An unset callback counts as a failure, and map stays untouched.
    if (!handle.open_map) return 1;
    try {
        return handle.open_map(handle.family_id, mapId, map);
    } catch (glo::Exception_t const&) {
        return 1;  // The reader must not unwind: it holds no error of the file layer.
    }
}

std::optional<std::uint16_t> MDB_user_describe_type(MDB_user_hndl_type const& handle, std::uint8_t kind,
                                                    std::uint16_t type, std::uint8_t subtype, char* buffer,
                                                    std::uint32_t length) {
    if (!handle.describe_type) return std::nullopt;
    return handle.describe_type(handle.family_id, kind, type, subtype, buffer, length);
}
