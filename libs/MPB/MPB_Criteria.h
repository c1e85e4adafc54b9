// What a search of one map asks for, and one entry point of a point of interest.
#pragma once

#include <cstdint>

#include "GEO_Box.h"
#include "MPB_Filter.h"

namespace mpl {

struct Criteria_t {
    std::uint8_t resolution = 0;
    geo::Box_t box;
    Filter_t filter;
};

// Nearest first, from the position.
struct NrstCriteria_t : Criteria_t {
    geo::Position_t position;
};

// Where a point of interest is entered: its position, a 22-bit reference, a flag and a 2-bit code.
struct EntryPoint_t {
    EntryPoint_t() = default;
    EntryPoint_t(geo::Position_t const& at, std::uint32_t storedReference, std::uint8_t flagByte, std::uint8_t codeByte)
        : position(at), reference(storedReference & 0x3FFFFF), flag(flagByte != 0), code(codeByte & 3) {}

    geo::Position_t position;
    std::uint32_t reference = 0;
    bool flag = false;
    std::uint8_t code = 0;
};

}  // namespace mpl
