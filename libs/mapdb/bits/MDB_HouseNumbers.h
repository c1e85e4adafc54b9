// House numbers as the map stores them: a 32-bit value and a one-byte format code that says how to write it.
//
// A format code's bits 0-4 are its kind and bits 5-7 its variant. Kind 0 is a plain number; the other kinds add
// letters (a prefix, a compass letter, a grid pair, letter prefixes), a hyphenated suffix or leading zeros, and
// fold the parts into the one value (12B5 is 12 * 26,000 + 1 * 1000 + 5). Kinds 17-31 write nothing.
#pragma once

#include <cstdint>

// One reading of a typed house number: a format code and the value it encodes.
struct mdb_adr_fmt_nmbr_type {
    std::uint8_t fmt = 0;
    std::int32_t val = 0;
};

// Writes `number` as its format code `fmt` says into `destination`, at most `size` - 1 characters, always
// terminated. A size of 0 writes nothing.
void MDB_bld_adr_nmbr_str(char* destination, std::uint32_t size, std::int32_t number, std::uint8_t fmt);

// The readings of the typed house number `text` (8-bit, terminated), in order of preference, into `candidates`
// (at least `maximum` entries, zero-filled by the caller): their count, at least 1 when `maximum` is. Lower-case
// letters, spaces and punctuation are skipped. A plain number too large for 31 bits reads as 2^31 - 1; a coded
// reading whose value does not fit in 31 bits is not offered, nor a two- or three-letter prefix reading whose
// number is above 999 (it would be another number's value).
std::uint8_t mdb_decode_address_number(char const* text, mdb_adr_fmt_nmbr_type* candidates, std::uint8_t maximum);
