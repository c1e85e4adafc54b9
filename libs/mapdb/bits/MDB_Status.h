// The statuses that the map reader's functions return, and the option bits that callers pass to its label readers,
// type-aheads and elevation rasters.
//
// The constants are plain enumerators that convert to `int`, so every function keeps returning `int` and a caller
// may compare with either form. Each function's header comment says which statuses it returns and what each means
// there; the meanings below are the common ones.
#pragma once

#include <cstdint>

enum MDB_status_type : int {
    MDB_DONE = 0,       // Done: the outputs are filled.
    MDB_FAILED = 1,     // Failed: a wrong argument, a failed read or malformed data.
    MDB_NO_ROOM = 2,    // No room: a buffer of the caller's is too small, or more remain than it took.
    MDB_NONE = 3,       // None: nothing there, or a walk has ended.
    MDB_CANCELLED = 4,  // Cancelled: the progress callback asked to stop.
};

// Label options (MDB_get_lbl_id, mdb_get_lbl_offset, MDB_mdr_get_lbl and the readers that take label options).
enum : std::uint32_t {
    MDB_LBL_OPT_BODY_ONLY = 0x2,            // Only the body; wins over the other part options.
    MDB_LBL_OPT_WHOLE_NAME = 0x4,           // Prefix, body and suffix, their separators as blanks.
    MDB_LBL_OPT_GENERIC_NAMES = 0x8,        // A generic name for a feature without a label.
    MDB_LBL_OPT_GENERIC_ROADS = 0x40,       // Likewise for line types 8 and 9.
    MDB_LBL_OPT_ELEVATION = 0x100,          // The label is an elevation, converted for display.
    MDB_LBL_OPT_ELEVATION_PARTS = 0x200,    // Elevations within the label's parts.
    MDB_LBL_OPT_NO_ABBREVIATION = 0x400,    // No abbreviation of a label that does not fit.
    MDB_LBL_OPT_TITLE_CASE = 0x800,         // Title case.
    MDB_LBL_OPT_DEPTH = 0x1000,             // The label is a depth, converted for display.
    MDB_LBL_OPT_DEPTH_PARTS = 0x2000,       // Depths within the label's parts.
    MDB_LBL_OPT_DIRECTION = 0x8000,         // A line's label with its direction appended.
    MDB_LBL_OPT_PREFIX = 0x20000,           // Keeps the prefix; an index name is cut at its prefix separator.
    MDB_LBL_OPT_SUFFIX = 0x40000,           // Keeps the suffix.
    MDB_LBL_OPT_HIGHWAY_SHIELDS = 0x80000,  // A shield of code 4 to 6 becomes "HWY " under the whole name.
    MDB_LBL_OPT_KEEP_CODE_PAGE = 0x800000,  // Keeps the map's (or the index's) code page: no wide characters.
};

// Options of the nearest searches of the type-aheads (MDB_mdr_splfnd_nrst_city, MDB_mdr_splfnd_nrst_feat).
enum : std::uint32_t {
    MDB_MDR_TA_OPT_CACHED = 0x1,  // The first stage may come from the index's caches.
};

// Options of a raster request of the elevation reader (its `options` byte).
enum : std::uint8_t {
    MDB_DEM_OPT_ELEVATIONS = 0x1,  // Rows of elevations.
    MDB_DEM_OPT_SHADES = 0x2,      // Rows of shade values.
};
