/*
 * Translates between the codes in records and the values of the database, with one table for each
 * field layout. For a received code, Accepted decides which code to keep, if any, and Value turns
 * a kept code into a database value. Code goes the other way and falls back where a value has no
 * code of its own. The tables are written as runs, which the Rows_t constructor expands into
 * single pairs before any lookup.
 */
#include "IOV_Codes.h"

#include <array>

#include "IOV_Exception.h"

namespace iov {

// Each run is {first code, last code, value of the first code}.

// clang-format off
CodeTable_t const gcSmbl102 = {
    .rows = {
        {0, 19, 0},           {21, 37, 20},         {150, 167, 37},       {169, 179, 55},       {181, 181, 150},
        {184, 193, 155},      {7680, 7743, 500},    {8195, 8200, 66},     {8203, 8221, 72},     {8226, 8227, 91},
        {8233, 8246, 93},     {8249, 8249, 151},    {8251, 8253, 152},    {8255, 8256, 117},    {8257, 8257, 136},
        {8258, 8259, 121},    {8260, 8260, 137},    {8261, 8261, 131},    {8262, 8262, 119},    {8263, 8266, 127},
        {8267, 8267, 135},    {8268, 8268, 132},    {8269, 8269, 138},    {8270, 8270, 134},    {8271, 8271, 123},
        {8272, 8272, 120},    {8273, 8275, 124},    {8276, 8276, 133},    {8277, 8280, 221},    {8282, 8282, 139},
        {8284, 8285, 141},    {8286, 8286, 140},    {8287, 8288, 144},    {8289, 8289, 143},    {8290, 8291, 147},
        {8292, 8292, 146},    {8293, 8293, 149},    {8294, 8296, 165},    {8299, 8305, 168},    {8308, 8309, 175},
        {8310, 8310, 179},    {8311, 8311, 182},    {8312, 8312, 185},    {8313, 8313, 177},    {8314, 8314, 183},
        {8315, 8315, 180},    {8316, 8316, 186},    {8317, 8317, 178},    {8318, 8318, 181},    {8319, 8319, 184},
        {8320, 8321, 187},    {8322, 8322, 191},    {8323, 8323, 194},    {8324, 8324, 197},    {8325, 8325, 200},
        {8326, 8326, 203},    {8327, 8327, 206},    {8328, 8328, 209},    {8329, 8329, 212},    {8330, 8330, 215},
        {8331, 8331, 189},    {8332, 8332, 192},    {8333, 8333, 195},    {8334, 8334, 198},    {8335, 8335, 201},
        {8336, 8336, 204},    {8337, 8337, 207},    {8338, 8338, 210},    {8339, 8339, 213},    {8340, 8340, 216},
        {8341, 8341, 190},    {8342, 8342, 193},    {8343, 8343, 196},    {8344, 8344, 199},    {8345, 8345, 202},
        {8346, 8346, 205},    {8347, 8347, 208},    {8348, 8348, 211},    {8349, 8349, 214},    {8350, 8353, 217},
        {8354, 8357, 228},    {8364, 8380, 232},    {8382, 8384, 225},    {16384, 16384, 107},  {16388, 16395, 108},
        {16402, 16402, 116},
    },
    .fallback = 18, .isComplete = true, .isLenient = true,
};

// No two neighbouring codes have neighbouring values here, so each code needs a run of its own.
CodeTable_t const gcSmbl103 = {
    .rows = {
        {0, 0, 18}, {1, 1, 10}, {2, 2, 8},    {3, 3, 56},   {4, 4, 7},    {5, 5, 37},   {6, 6, 0},    {7, 7, 19},
        {8, 8, 63}, {9, 9, 14}, {10, 10, 64}, {11, 11, 38}, {12, 12, 65}, {13, 13, 57}, {14, 14, 43}, {15, 15, 67},
    },
};

CodeTable_t const gcDspl103 = {.rows = {{0, 0, 1}, {1, 1, 0}, {2, 2, 2}}, .isComplete = true};
// A received 0 is kept as code 3 and so yields value 1, the same as a received 3.
CodeTable_t const gcDspl104 = {.rows = {{1, 1, 0}, {3, 3, 1}, {5, 5, 2}}, .fallback = 3, .isComplete = true,
                               .readAs = {{0, 3}}};
// Copies the rows of gcDspl103, which must therefore stay defined above it: objects in one source
// file are initialized in the order of their definitions. The same holds for gcType154 and
// gcType152.
CodeTable_t const gcDspl110 = {.rows = gcDspl103.rows, .isLenient = true};

// Codes 1 and 2 give values 10 and 11, and code 3 skips to 13. Value 12 has no code.
CodeTable_t const gcColor107 = {.rows = {{0, 0, 0}, {1, 2, 10}, {3, 3, 13}}};
// The codes lie one below their values, 0 to 15 for 1 to 16, which leaves value 0 to the separate
// code 255.
CodeTable_t const gcColor108 = {.rows = {{0, 15, 1}, {255, 255, 0}}, .fallback = 255};
CodeTable_t const gcColor110 = {.rows = {{0, 16, 1}, {255, 255, 0}}, .fallback = 255, .isLenient = true};
CodeTable_t const gcDsplColor109 = {.rows = {{0, 15, 1}, {31, 31, 0}}, .fallback = 31};
CodeTable_t const gcDsplColor110 = {.rows = {{0, 16, 1}}, .isLenient = true};

// The fallback of each class table is its user waypoint.
CodeTable_t const gcType108 = {.rows = {{0, 0, 0}, {64, 70, 1}, {128, 132, 8}}, .readAs = {{255, 0}}};
CodeTable_t const gcType110 = {.rows = {{0, 0, 0}, {1, 1, 13}, {64, 70, 1}, {128, 132, 8}}, .readAs = {{255, 0}}};
CodeTable_t const gcType150 = {.rows = {{0, 3, 1}, {4, 4, 0}, {5, 6, 5}}, .fallback = 4};
// Code 3 has no row: it is accepted on reading, but asking for its value raises WaypointLocked_t.
CodeTable_t const gcType151 = {.rows = {{0, 0, 1}, {1, 1, 4}, {2, 2, 0}}, .fallback = 2, .locked = 3};
CodeTable_t const gcType152 = {.rows = {{0, 3, 1}, {4, 4, 0}}, .fallback = 4, .locked = 5};
// Codes 5 to 8 are understood but not sent. A received 6 gives value 6, yet value 6 has no row and
// goes out as the fallback 4. Code 8 gives value 0, which also goes out as 4.
CodeTable_t const gcType154 = {.rows = gcType152.rows, .fallback = 4,
                               .receivedOnly = {{5, 5}, {6, 6}, {7, 7}, {8, 0}}, .locked = 9};

CodeTable_t const gcDirection210 = {.rows = {{0, 2, 0}}, .isComplete = true};
CodeTable_t const gcType210 = {.rows = {{0, 3, 0}}, .fallback = 3, .isComplete = true, .readAs = {{255, 3}}};
// clang-format on

CodeTable_t::Rows_t::Rows_t(std::initializer_list<Run_t> runs) {
    // The bindings are copies, so counting them up leaves the list alone. The run {21, 37, 20}
    // becomes the pairs 21 to 20, 22 to 21 and so on up to 37 to 36.
    for (auto [code, lastCode, value] : runs) {
        while (code <= lastCode) InsertRange(std::array{Row_t(code++, value++)});
    }
}

glo::Optional_t<std::uint16_t> CodeTable_t::Accepted(std::uint16_t code) const {
    // A locked code is kept as it is, so that the record can still be read and the refusal comes
    // later, from Value.
    if (rows.FindByFirst(code) != rows.end() || receivedOnly.contains(code) || locked.Equal(code)) return code;
    if (readAs.contains(code)) return readAs.at(code);
    if (isLenient) return fallback;
    return {};
}

std::int32_t CodeTable_t::Value(std::uint16_t code) const {
    if (locked.Equal(code)) throw WaypointLocked_t();
    if (receivedOnly.contains(code)) return receivedOnly.at(code);
    auto const row = rows.FindByFirst(code);
    // Holds for codes that Accepted let through, provided that each fallback of a lenient table
    // and each target of readAs has a row itself.
    glo::Assert(row != rows.end());
    return row->second;
}

std::uint16_t CodeTable_t::Code(std::int32_t value) const {
    if (auto const row = rows.FindBySecond(value); row != rows.end()) return row->first;
    // A table marked complete promises a row for every value it is asked for; only the others may
    // fall back.
    glo::Assert(!isComplete);
    return fallback;
}

}  // namespace iov
