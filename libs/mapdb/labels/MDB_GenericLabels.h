// Names for features that have none of their own: the generic label of a feature's kind ("Lake", "Ferry"), the
// description that the product family's draw types give a type, and the small texts of labels.
//
// Generic labels are localized texts of table "MPL" keyed by their English wording, in the application encoding.
// Each is looked up at its first use and kept, unchanged, until the process ends; the same label always answers the
// same pointer, which stays the reader's.
#pragma once

#include <cstdint>

struct MDB_work_area_tag_type;

// A (type, subtype) that no label holds is tried again with subtype 0, and then falls back to "Unknown Area" (areas)
// or "Unknown" (lines, points). Never null.
char const* mdb_get_generic_area_lbl(std::uint16_t type, std::uint8_t subtype);
char const* mdb_get_generic_line_lbl(std::uint16_t type, std::uint8_t subtype);  // Empty for some kinds of line.
// Point types 0x16 to 0x1B name a navaid by their subtype. A non-null `extra` is set to null.
char const* mdb_get_generic_pnt_lbl(std::uint16_t type, std::uint8_t subtype, void** extra);

// Writes a name for a feature of the kind (0 area, 2 line, 4 point) into the buffer and answers its code page: the
// work area's describe-type callback's description when it has one, else the generic label in the application
// encoding; any other kind gets "Unknown". The text is cut to `length` - 1 bytes and the rest of the buffer zeroed.
// The callback's exceptions pass; nothing else is raised.
std::uint16_t mdb_typ_get_generic_lbl(MDB_work_area_tag_type const* wa, std::uint8_t kind, std::uint16_t type,
                                      std::uint8_t subtype, char* buffer, std::uint32_t length);

// The text for a label's leading shield code 1 to 6, or 32 for the prefix of exits: "I-", "US ", "HWY ", "EXIT ".
// Codes 4 to 6 give one space when `flag` is not 0. Other codes give "". Never null.
char const* mdb_get_icon_txt(std::int8_t code, std::uint8_t flag);

// Title case in place (text in code page 1252 only; others stay).
void mdb_case_fltr(std::uint16_t codePage, char* text);

// Hooks for abbreviating long labels and converting the units of elevation and depth labels. This system does
// neither: the text stays as it is.
void mdb_abbr_str(char* text, int room, std::uint16_t codePage, unsigned length);
void mdb_cnvt_elev_str(char* text, std::int16_t length, std::uint8_t flag);
void mdb_cnvt_dpth_str(char* text, std::int16_t length, std::uint8_t flag);
