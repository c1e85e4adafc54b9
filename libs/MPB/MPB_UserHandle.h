// The map reader's file-access handle, and the two ways in which the maps library answers the reader back.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "MPB_MapsDatabase.h"

struct MDB_work_area_tag_type;

// Opens map `mapId` of family `family` into the work area, as a search index asks for the map behind a record.
// Answers a reader status.
using MDB_open_map_callback =
    std::function<int(std::uint16_t family, std::uint32_t mapId, MDB_work_area_tag_type& map)>;

// Writes the description of a feature type (kind 0 area, 2 line, 4 point) into an 8-bit buffer of `length` bytes,
// terminated. Answers its code page, or nothing when there is no description.
using MDB_describe_type_callback =
    std::function<std::optional<std::uint16_t>(std::uint16_t family, std::uint8_t kind, std::uint16_t type,
                                               std::uint8_t subtype, char* buffer, std::uint32_t length)>;

// What every open of the reader is given: where the files are, and whose they are. Copying it clones the maps
// database with its caches; the callbacks are copied too.
struct MDB_user_hndl_type {
    mpl::MapsDatabase_t database;
    std::wstring base_path;  // Ends with "/" when not empty; for files beside the database.
    std::uint16_t family_id = 0;
    MDB_open_map_callback open_map;
    MDB_describe_type_callback describe_type;
};

// The open-map callback, or 1 when there is none or it raises a glo::Exception_t.
int MDB_user_open_map(MDB_user_hndl_type const& handle, std::uint32_t mapId, MDB_work_area_tag_type& map);

// The describe-type callback, or nothing when there is none. Its exceptions pass.
std::optional<std::uint16_t> MDB_user_describe_type(MDB_user_hndl_type const& handle, std::uint8_t kind,
                                                    std::uint16_t type, std::uint8_t subtype, char* buffer,
                                                    std::uint32_t length);
