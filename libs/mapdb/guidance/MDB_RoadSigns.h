// The road signs of a link: each stands at a point of the link and names a destination link, a point on it and a
// text number; the texts are kept with the destination link, keyed by that point.
//
// A link's sign data lie in the NOD file behind its routing record's node list on classic maps, and in the NET file
// where the link header places them on format-2 maps. Sign data hold the sign list, then the sign texts, each behind
// a variable-size length that bounds everything read inside it.
#pragma once

#include <array>
#include <cstdint>

#include "core/MDB_NodeRecords.h"
#include "core/MDB_WorkArea.h"
#include "labels/MDB_Nearest.h"
#include "roads/MDB_LinkHeader.h"
#include "roads/MDB_RouteWorkArea.h"

// One sign.
struct MDB_rte_sign_loc_type {
    std::uint32_t link = 0xFFFFFFFF;       // It stands on.
    std::uint32_t dest_link = 0xFFFFFFFF;  // It points to.
    std::uint16_t position = 0;            // A point index on its link.
    std::uint16_t dest_point = 0;          // A point index on the destination link.
    std::uint8_t text = 0;                 // Which text item of the destination's group.
};

// The walk over the signs of `link` whose positions lie in [lower, upper).
struct MDB_rte_sign_sws_type {
    std::uint16_t lower = 0;
    std::uint16_t upper = 0;
    std::uint32_t link = 0xFFFFFFFF;
    std::uint16_t count = 0;
    std::uint16_t current = 0;
    std::uint8_t entry_size = 0;
    std::uint8_t width_a = 0;  // Bits of a position, of a destination point and of the text number's high part.
    std::uint8_t width_b = 0;
    std::uint8_t width_c = 0;
    std::uint32_t first_entry = 0;
    MDB_rte_sign_loc_type sign;
};

// Kinds of a text value (bits 23-25): 0 exit digits and 1 feed the first string, 2, 3 and 7 the second, 4 and 5 the
// third; 6 stops the assembly of a sign.
inline constexpr std::uint32_t MDB_SIGN_KIND_SHIFT = 23;
inline constexpr std::uint32_t MDB_SIGN_VALUE_MASK = 0x3FFFFF;

// Where the link's sign data start and which of them it has (bit 0 a sign list, bit 1 sign texts). 0; 3 for a classic
// link without sign data; a reader's status.
int get_dest_list_offset(MDB_work_area_tag_type* wa, std::uint32_t link, std::uint32_t* offset, std::uint8_t* flags);

// The first sign of the walk (lower and upper swapped when lower is the larger), and the next one. 0; 3 for none
// (or a link without a sign list); 1 for a missing argument, link all ones, or a list that does not fit its length.
int MDB_get_1st_road_sign(MDB_work_area_tag_type* wa, MDB_rte_sign_sws_type* walk);
int MDB_get_nxt_road_sign(MDB_work_area_tag_type* wa, MDB_rte_sign_sws_type* walk);

// The text values of a sign, at most `capacity`, into `values` with their kinds: the group of the destination link's
// key that equals the sign's destination point, its item by the sign's text number. 0; 3 without sign texts or such
// a key; 1 for texts that do not fit their length; a read's status, the values read so far counted.
int MDB_get_road_sign_text(MDB_work_area_tag_type* wa, MDB_rte_sign_loc_type const* sign, std::uint32_t* values,
                           std::uint32_t capacity, std::uint32_t* count);

// One text value as a string: kind 0 its value in hexadecimal digits without leading zeros (2 when the next digit
// would take the last byte), the others the label at its offset (title case but kind 1). With `convert`, in the
// system's text form. 0; 2; a label reader's status.
int MDB_get_road_sign_label(MDB_work_area_tag_type* wa, std::uint32_t value, char* buffer, std::uint16_t length,
                            std::uint8_t convert);

// 1 when the link carries a sign list, else 0.
int MDB_is_link_road_sign_dest(MDB_work_area_tag_type* wa, std::uint32_t link);

// The state of the search for the sign ahead of a traveller, owned by the caller: its own copy of the map's work area
// (`map`, set by the caller with `start`), and what the search fills as it goes.
struct MDB_rte_nxt_sign_sws_type {
    MDB_work_area_tag_type map;
    MDB_rte_start_info_type start;  // Position and heading (bearing_known set).
    std::array<MDB_adj_node_info_type, 6> adjacency;
    std::array<char, 151> text{};
    MDB_ulnk_hdr_type hdr{};
    MDB_nrst_linfo_type nearest;
    MDB_rte_goal_type goal;
    MDB_rte_nod_wa_type node_view;
    MDB_rte_sign_sws_type signs;
    std::array<std::uint32_t, 20> values{};
    MDB_uline_type line;
};

// The point index of `node` on `link` (whose header `hdr` holds, read again when it names another link), through the
// state's own copy of the map. 0; a reader's status.
int get_node_index(MDB_work_area_tag_type* wa, MDB_rte_nod_wa_type const* view, std::uint32_t node, std::uint32_t link,
                   MDB_ulnk_hdr_type* hdr, std::uint16_t* index);

// Appends `text` to the string of `length` bytes, the separator first when the string holds text already: without a
// separator, or when it does not fit, nothing is appended. The text is cut at a whole character so that the string
// and its terminator fit.
void append_str(MDB_work_area_tag_type* wa, char* string, std::uint32_t length, char const* text,
                char const* separator);

// Assembles the first `count` of the state's text values into the three strings (kinds 0 and 1 the first, 2, 3 and 7
// the second, 4 and 5 the third), each then in the system's text form within its length. 1; 0 at a value that
// reads as nothing and at kind 6.
int mdb_get_road_sign_strs(MDB_rte_nxt_sign_sws_type* state, char* first, std::uint32_t firstLength, char* second,
                           std::uint32_t secondLength, char* third, std::uint32_t thirdLength, char const* separator,
                           std::uint32_t count);

// The sign at the junction ahead of the traveller at `state->start`: of the junction's other roads (not the one the
// traveller came by, nor the one straight on, and only at a junction of more than 2), the first sign between the
// junction and the road's far node that points to the traveller's link on the traveller's side. Its texts go to the
// three strings, joined by `separator` (system text form); `*exit` is set when the sign stands on a ramp. 1 with a
// sign, 0 otherwise.
int MDB_get_nxt_road_sign_along_road(MDB_rte_nxt_sign_sws_type* state, char* first, std::uint32_t firstLength,
                                     char* second, std::uint32_t secondLength, char* third, std::uint32_t thirdLength,
                                     char const* separator, std::uint8_t* exit);
