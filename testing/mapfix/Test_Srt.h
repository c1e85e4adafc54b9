// A writer of sort files and a model of the collation they describe, written from the file layout and sharing no
// code with the map reader. The model compares whole strings as the reader must.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Test_Bytes.h"

namespace test {

// The weights of one collation element, levels 0 to 4.
using SrtElement_t = std::array<std::uint16_t, 5>;

struct SrtCharacter_t {
    std::vector<SrtElement_t> elements;  // None: ignorable at every level (a zero element). Several: an expansion.
    bool second = false;                 // May stand second in a contraction.
    int secondary = -1;                  // Mode 2: the lead byte's secondary table in directory 2.
};

struct SrtContraction_t {
    std::string text;  // 2 to 9 bytes.
    std::vector<SrtElement_t> elements;
};

struct SrtTable_t {
    std::uint16_t sortId = 1;
    std::uint16_t secondSortId = 0;
    std::uint16_t codePage = 1252;
    int levels = 3;
    std::uint8_t backward = 0;  // Bit L: level L runs backwards.
    bool primary16 = false;
    bool lower8 = false;
    bool fixedLayout = false;
    int mode = 0;
    std::uint32_t extraFlags = 0;                       // Or'ed into the flags, to write what a reader must refuse.
    std::map<std::uint8_t, SrtCharacter_t> characters;  // Byte values without an entry are ignorable.
    std::vector<SrtContraction_t> contractions;         // In file order; those of one first byte must lie together.
    std::uint32_t firstPage = 0;
    std::uint32_t lastPage = 0;

    std::uint32_t Flags() const;
    std::array<int, 5> Widths() const;
};

struct SrtFile_t {
    std::vector<SrtTable_t> directory1;
    std::vector<SrtTable_t> directory2;

    Bytes_t Bytes() const;
};

// The model collation of one single-byte (mode 0) table: whole strings compared up to `strength`, −1, 0 or 1; a
// strength at or above the level count ends with a byte compare.
int ModelCompare(SrtTable_t const& table, std::string const& a, std::string const& b, int strength);
// The characters of a string (contractions joined) with their element counts.
std::vector<std::pair<std::string, int>> ModelCharacters(SrtTable_t const& table, std::string const& text);
// The character position of the first primary-level match of the pattern, or −1.
int ModelFind(SrtTable_t const& table, std::string const& text, std::string const& pattern);

// A Western table of three levels: letters with case at level 2 and accents at level 1 (run backwards), 'ß' an
// expansion into "ss", "ch" a contraction between 'c' and 'd', and '-' ignorable at every level.
SrtTable_t WesternTable();

}  // namespace test
