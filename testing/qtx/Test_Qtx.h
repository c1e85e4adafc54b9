// Reads a map-set list file ("QUENTRIX.QTX") back into plain data: records of a type letter, a u16 length and a
// body, little-endian, with texts that end in a zero byte. Texts stay in the bytes of their encoding.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Test_Bytes.h"

namespace test {

struct QtxMap_t {  // 'L'
    std::uint32_t product = 0, map = 0;
    std::string second, first, third;
    std::vector<std::uint32_t> subMaps;  // Without the closing 0.
    bool operator==(QtxMap_t const&) const = default;
};

struct QtxProduct_t {  // 'P'
    std::uint32_t id = 0;
    std::uint16_t tdbValue = 0;
    std::uint32_t isComplete = 0;
    bool operator==(QtxProduct_t const&) const = default;
};

struct QtxVolume_t {  // 'V'
    std::string label;
    std::uint8_t autoLabel = 0;
    bool operator==(QtxVolume_t const&) const = default;
};

struct QtxFamily_t {  // 'F'
    std::uint32_t id = 0;
    std::string name;
    bool operator==(QtxFamily_t const&) const = default;
};

struct QtxFile_t {
    std::string order;  // The type letters, one per record, as they came.
    std::vector<QtxMap_t> maps;
    std::vector<QtxProduct_t> products;
    std::vector<QtxVolume_t> volumes;
    std::vector<QtxFamily_t> families;
};

// std::runtime_error for a record cut short, a body with bytes left over or too few, or an unknown type.
QtxFile_t DecodeQtx(Bytes_t const& file);

}  // namespace test
