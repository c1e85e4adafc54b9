// Reading one packed record of a search-index section, and taking its fields in order.
#include "impl/index/MDB_MdrRecord.h"

#include <algorithm>

#include "MPB_FileHooks.h"
#include "bits/MDB_Status.h"

namespace mdb {

// Fetches one fixed-size record by number or position into a zeroed buffer, from which Take then
// draws fields in order. The byte and bit readers both cut the stored length to the buffer's
// capacity and start again at the first field with each read. A number outside the table leaves an
// empty record, whose fields come out as 0.
int MdrRecord_t::Read(MDB_mdr_work_area_type const* wa, MDB_mdr_tbl_type const& table, std::uint32_t n) {
    mBytes = {};
    mSize = 0;
    mAt = 0;
    if (n == 0 || n > table.count) return MDB_FAILED;
    return ReadAt(wa, table.offset + std::uint64_t{n - 1} * table.record_size, table.record_size);
}

int MdrRecord_t::ReadAt(MDB_mdr_work_area_type const* wa, std::uint64_t position, std::uint32_t size) {
    mBytes = {};
    mAt = 0;
    mSize = std::min(size, cMaxBytes);
    if (mSize == 0) return MDB_DONE;
    if (position > 0xFFFFFFFFull) return MDB_FAILED;
    return mdb_fread(wa->mdr.file, static_cast<std::int64_t>(position), mBytes.data(), mSize, nullptr);
}

int MdrBitRecord_t::Read(MDB_mdr_work_area_type const* wa, std::uint32_t offset, std::uint64_t first,
                         std::uint32_t bits, std::uint64_t limit) {
    mBytes = {};
    mAt = 0;
    mBits = std::min(bits, cMaxBits);
    mShift = static_cast<std::uint32_t>(first % 8);
    // Tested with the full length, before the cut to cMaxBits, so a record that ends beyond the
    // section fails.
    if (first + bits > limit) return MDB_FAILED;
    std::uint64_t const position = offset + first / 8;
    // For first 13 and 10 bits, the shift is 5, reading starts at byte 1 and takes (5 + 10 + 7) /
    // 8 = 2 bytes. The largest case is 65 bytes, within the buffer's 66.
    std::uint32_t const bytes = (mShift + mBits + 7) / 8;
    if (bytes == 0) return MDB_DONE;
    if (position + bytes > 0xFFFFFFFFull) return MDB_FAILED;
    return mdb_fread(wa->mdr.file, static_cast<std::int64_t>(position), mBytes.data(), bytes, nullptr);
}

int MdrBitRecord_t::Read(MDB_mdr_work_area_type const* wa, MDB_mdr_tbl_type const& table, std::uint32_t n) {
    if (n == 0 || n > table.count) {
        mBytes = {};
        mBits = 0;
        mAt = 0;
        return MDB_FAILED;
    }
    std::uint64_t const first = std::uint64_t{n - 1} * table.record_size;
    return Read(wa, table.offset, first, table.record_size, table.size);
}

int MdrBitRecord_t::Take(std::uint32_t width, std::uint32_t* value) {
    *value = 0;
    if (width > 32) return MDB_FAILED;
    for (std::uint32_t k = 0; k < width; ++k, ++mAt) {
        // Bits past the end stay 0 but still move mAt on.
        if (mAt >= mBits) continue;
        std::uint32_t const bit = mShift + mAt;
        *value |= std::uint32_t{(mBytes[bit / 8] >> (bit % 8)) & 1u} << k;
    }
    return MDB_DONE;
}

}  // namespace mdb
