// Reading one packed record of a search-index section: the record's bytes (or bits) are read once into a zeroed
// buffer, and fields are taken from it in order. A field that reaches past the record reads as 0; a field wider than
// 4 bytes or 32 bits fails.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

#include "index/MDB_MdrWorkArea.h"

namespace mdb {

inline MDB_mdr_tbl_type const& MdrTable(MDB_mdr_work_area_type const* wa, MDB_mdr_tbl_index index) {
    return wa->mdr.values.tables[index];
}

// How many records of a byte-packed section the file holds, at most its count: a walk from record to record takes no
// more steps than that, whatever the header says.
inline std::uint32_t MdrRecordsInFile(MDB_mdr_work_area_type const* wa, MDB_mdr_tbl_type const& table) {
    if (table.record_size == 0 || !wa->mdr.file) return 0;
    std::uint64_t const size = wa->mdr.file->Size();
    std::uint64_t const held = size > table.offset ? (size - table.offset) / table.record_size : 0;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(table.count, held));
}

// The section of each locality kind of MDB_MdrLocalities.h, and its record count (0 for another kind).
inline constexpr MDB_mdr_tbl_index cMdrLocalitySections[] = {MDB_MDR_STREETS, MDB_MDR_CITY_LLOCS, MDB_MDR_STATE_LLOCS,
                                                             MDB_MDR_CNTRY_LLOCS};
inline std::uint32_t MdrLocalityCount(MDB_mdr_work_area_type const* wa, std::uint8_t kind) {
    return kind < std::size(cMdrLocalitySections) ? MdrTable(wa, cMdrLocalitySections[kind]).count : 0;
}

// The language byte of a spelled region or a feature.
inline constexpr std::uint8_t cMdrNameHolder = 0x80;
inline constexpr std::uint8_t cMdrDefaultName = 0x40;
inline constexpr std::uint8_t cMdrLanguage = 0x3F;

// The smallest number of bytes that holds n, 1 for 0.
inline std::uint8_t MdrBytesOf(std::uint64_t n) {
    std::uint8_t bytes = 1;
    while (n > 0xFF) {
        n >>= 8;
        ++bytes;
    }
    return bytes;
}

// The number of bits of n, at least 1.
inline std::uint8_t MdrBitsOf(std::uint32_t n) {
    return static_cast<std::uint8_t>(n < 2 ? 1 : 32 - __builtin_clz(n));
}

// A byte-packed record.
class MdrRecord_t {
public:
    static constexpr std::uint32_t cMaxBytes = 64;  // Fields beyond are never read.

    // Reads record n (from 1) of the section: 0; 1 for n out of range or a failed read.
    int Read(MDB_mdr_work_area_type const* wa, MDB_mdr_tbl_type const& table, std::uint32_t n);
    // Reads `size` bytes at a file position.
    int ReadAt(MDB_mdr_work_area_type const* wa, std::uint64_t position, std::uint32_t size);

    // The next field of `width` bytes, little-endian: 0; 1 for a width above 4.
    int Take(std::uint32_t width, std::uint32_t* value) {
        *value = 0;
        if (width > 4) return 1;
        for (std::uint32_t k = 0; k < width; ++k, ++mAt) {
            if (mAt < mSize) *value |= std::uint32_t{mBytes[mAt]} << (8 * k);
        }
        return 0;
    }
    std::uint32_t Size() const { return mSize; }

private:
    std::array<std::uint8_t, cMaxBytes> mBytes{};
    std::uint32_t mSize = 0;
    std::uint32_t mAt = 0;
};

// A bit-packed record: fields from the least significant bit of the first byte upwards.
class MdrBitRecord_t {
public:
    static constexpr std::uint32_t cMaxBits = 512;

    // Reads the record of `bits` bits that starts `first` bits after the byte position `offset`. 1 for a failed
    // read or a record that ends beyond `limit` bits from the offset.
    int Read(MDB_mdr_work_area_type const* wa, std::uint32_t offset, std::uint64_t first, std::uint32_t bits,
             std::uint64_t limit);
    // Record n (from 1) of a section whose size and record size are in bits.
    int Read(MDB_mdr_work_area_type const* wa, MDB_mdr_tbl_type const& table, std::uint32_t n);

    // The next `width` bits: 0; 1 for a width above 32. Width 0 gives 0.
    int Take(std::uint32_t width, std::uint32_t* value);

private:
    std::array<std::uint8_t, cMaxBits / 8 + 2> mBytes{};
    std::uint32_t mShift = 0;  // Of the record's first bit in mBytes[0].
    std::uint32_t mBits = 0;
    std::uint32_t mAt = 0;
};

}  // namespace mdb
