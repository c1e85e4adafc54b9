// Extended features: the points, lines and areas of the RGN groups at header offsets 29 (areas), 57 (lines) and 85
// (points), each subdivision's run named by its extended record (docs/map-format.md, "Extended features").
//
// A record: vs length; u16 type (draw-type scale), u8 subtype, u8 flags (bit 0 local fields, bit 1 a class block),
// u32 label, s32 latitude and longitude; for lines and areas a vs stream length and the stream; the local fields; a
// class block behind a vs length (u8 kind, u8 flags, payload). The reference of an extended feature is
// subdivision << 16 | 0x8000 | number, numbers counting from 1 in the subdivision's run.
//
// Statuses: 0 read; 1 damaged data, Huffman-coded geometry or a block of another kind; 2 a stream that yields no
// point; 3 nothing there, the end of a walk, or a type the filter rejects.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/MDB_WorkArea.h"
#include "features/MDB_Feature.h"
#include "features/MDB_LocalFields.h"
#include "features/MDB_Points.h"

enum : std::uint8_t { MDB_CLASS_LIGHT = 0x01, MDB_CLASS_LAND_SURVEY = 0x13, MDB_CLASS_NONE = 0xFF };

// A land survey position (class kind 0x13).
struct MDB_pls_type {
    std::uint16_t reference = 0;  // Map-local.
    std::uint8_t meridian = 0;
    std::uint8_t township_direction = 0;
    std::uint8_t township_fraction = 0;
    std::uint16_t township = 0;
    std::uint8_t range_direction = 0;
    std::uint8_t range_fraction = 0;
    std::uint16_t range = 0;
    std::uint16_t section = 0;
    std::uint8_t alternate = 0;  // The alternate range.
    bool operator==(MDB_pls_type const&) const = default;
};

// What an extended feature carries beside its geometry. A reader of ordinary features clears it.
struct MDB_aux_info_type {
    std::uint8_t feature = 0xFF;  // 0 area, 2 line, 4 point; 0xFF for an ordinary feature.
    std::uint32_t record = 0;     // File position of the record.
    std::uint8_t has_fields = 0;
    MDB_lcl_field_type fields;
    std::uint8_t class_kind = MDB_CLASS_NONE;
    std::uint8_t class_flags = 0;
    std::uint32_t class_data = 0;  // File position of the payload.
    std::uint32_t class_size = 0;
    MDB_pls_type survey;  // Of kind 0x13.
};

// The extended point that point->values.point_id names, its cursor advanced past it. The alias block, the local type
// table and the record's position go to the point's three references. 3 when the filter rejects its type and
// `filtered` is set.
int mdb_aux_get_pnt(MDB_work_area_tag_type* wa, MDB_upnt_type* point, MDB_aux_info_type* aux, bool filtered = false);

// The header of an extended line or area, as the record has it.
struct MDB_aux_feature_type {
    std::uint16_t type = 0;
    std::uint8_t subtype = 0;
    std::uint8_t flags = 0;
    std::uint32_t label = 0;
    MDB_bbox_type_tag bbox;
};

// The extended line (kind 2) or area (kind 0) that `reference` names, with the point capacity of MDB_Features.h.
int mdb_aux_get_common(MDB_work_area_tag_type* wa, std::uint8_t kind, std::uint32_t reference, std::uint16_t capacity,
                       MDB_aux_feature_type* feature, std::vector<scposn_type>* points, MDB_aux_info_type* aux);

// The sectors and flashes of a light (class kind 1): u8 sector count, u8 flash count, then 8 bytes for each,
// sectors first. 1 for a feature that is no light or a payload too short for its counts; 3 after the last.
struct MDB_light_rec_type {
    std::array<std::uint8_t, 8> bytes{};
};
using MDB_light_sctr_type = MDB_light_rec_type;
using MDB_light_flash_type = MDB_light_rec_type;
struct MDB_light_sws_type {
    std::uint32_t position = 0;
    std::uint8_t left = 0;
};
using MDB_light_sctr_sws_type = MDB_light_sws_type;
using MDB_light_flash_sws_type = MDB_light_sws_type;
int MDB_get_1st_light_sctr(MDB_work_area_tag_type* wa, MDB_aux_info_type const* aux, MDB_light_sctr_sws_type* state,
                           MDB_light_sctr_type* sector);
int MDB_get_nxt_light_sctr(MDB_work_area_tag_type* wa, MDB_light_sctr_sws_type* state, MDB_light_sctr_type* sector);
int MDB_get_1st_light_flash(MDB_work_area_tag_type* wa, MDB_aux_info_type const* aux, MDB_light_flash_sws_type* state,
                            MDB_light_flash_type* flash);
int MDB_get_nxt_light_flash(MDB_work_area_tag_type* wa, MDB_light_flash_sws_type* state, MDB_light_flash_type* flash);
