#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "BIN_Stream.h"
#include "DSK_Constants.h"

namespace dsk {

// What describes a partition: 67 bytes at byte 64 of its first sector.
struct BootRecord_t {
    static constexpr std::uint8_t mcBootRecordCount = 8;
    static constexpr std::uint32_t mcMinBlockSize = gcSectorSize;
    static constexpr std::string_view mcSignature = "TALDEX";

    void Write(bin::ostream& out) const;
    void Read(bin::istream& in);

    std::uint32_t BlockShift() const { return gcSectorExponent + blockExponent; }
    std::uint32_t BlockSize() const { return mcMinBlockSize << blockExponent; }
    std::uint64_t Sectors() const { return std::uint64_t{blockCount} << blockExponent; }
    std::uint32_t DirectoryStart() const { return bootRecordCount * gcSectorSize; }

    std::uint8_t bootRecordCount = mcBootRecordCount;  // The sectors before the root directory's records.
    std::wstring label;
    std::uint16_t heads = 0;
    std::uint16_t sectorsPerTrack = 0;
    std::uint8_t blockExponent = 0;
    std::uint16_t blockCount = 0;
};

}  // namespace dsk
