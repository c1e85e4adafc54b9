// What the sort file's reads and the character functions share.
#pragma once

#include <cstdint>

#include "core/MDB_Collation.h"

namespace mdb {

inline std::uint32_t Mode(MDB_srt_wa_type const* table) {
    return (table->values.flags >> MDB_SRT_MODE_SHIFT) & 7;
}

inline std::uint32_t Levels(MDB_srt_wa_type const* table) {
    return (table->values.flags & MDB_SRT_LEVELS) + 1;
}

// Bytes of an index record's contraction offset: enough to hold the contraction table's size.
inline std::uint32_t ContractionOffsetBytes(MDB_srt_wa_type const* table) {
    std::int32_t const size = table->values.contraction_size;
    return size <= 0 ? 0 : size <= 0xFF ? 1 : size <= 0xFFFF ? 2 : size <= 0xFFFFFF ? 3 : 4;
}

// The CJK ideographs that take weights from their code point.
inline bool IsImplicit(std::uint32_t codePoint) {
    return (codePoint >= 0x4E00 && codePoint <= 0x9FBB) || (codePoint >= 0x3400 && codePoint <= 0x4DBF) ||
           (codePoint >= 0x20000 && codePoint <= 0x2A6D6);
}

// The weight of a level, by the widths of the table's flags; 0 when the read fails.
std::uint16_t LevelWeight(MDB_srt_wa_type const* table, std::uint32_t level, std::uint64_t position);

}  // namespace mdb
