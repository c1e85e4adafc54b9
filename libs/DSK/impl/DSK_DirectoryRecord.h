#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "BIN_Stream.h"
#include "DSK_FileBuffer.h"
#include "DSK_Sector.h"
#include "GLO_Optional.h"

namespace dsk {

// One sector of a directory: up to 240 blocks of a file. A longer file goes on in further records, whose extension
// numbers count up from 0. A record without blocks is empty, which is why a file of no bytes is not stored.
class DirectoryRecord_t {
public:
    DirectoryRecord_t() = default;
    DirectoryRecord_t(FileBuffer_t const& file, std::uint8_t extension) { Initialize(file, extension); }

    void Initialize(FileBuffer_t const& file, std::uint8_t extension, glo::Optional_t<bool> readOnly = {});
    void Allocate(FileBuffer_t const& file, std::uint8_t extension, glo::Optional_t<bool> readOnly = {});  // If empty.

    void Write(bin::ostream& out) const;
    void Read(bin::istream& in);

    bool IsInUse() const { return !mInfo.blocks.empty(); }
    std::wstring const& Name() const { return mInfo.name; }

    // Of a record in use.
    std::uint8_t Extension() const;
    void AppendBlockList(std::vector<std::uint16_t>& blocks) const;

    // Of a file's first record.
    std::uint32_t FileSize() const { return First().size; }
    bool IsDirectory() const { return First().isDirectory; }
    bool IsReadOnly() const { return First().readOnly; }

    // By name, then by extension number; empty records last.
    bool operator<(DirectoryRecord_t const& other) const;

private:
    FileInfo_t const& First() const;

    FileInfo_t mInfo;  // With this record's blocks only.
    std::uint8_t mExtension = 0;
};

constexpr std::uint64_t RecordsForBlocks(std::uint64_t blocks) {
    return std::max<std::uint64_t>(DivideUp(blocks, gcMaxBlocksPerEntry), 1);
}

std::uint8_t DirRecordsNeeded(FileBuffer_t const& file);  // glo::OutOfRange_t beyond 255.

// The files that records in use describe. BadStream_t unless those of each file follow one another from number 0.
std::vector<FileInfo_t> JoinRecords(std::vector<DirectoryRecord_t> const& records);

}  // namespace dsk
