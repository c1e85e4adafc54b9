#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dsk {

class Directory_t;

// A little file system in blocks of one size. A new one must be formatted before anything but its label is asked.
class Partition_t {
public:
    virtual ~Partition_t() = default;

    // Formatting drops all files, so none may be open. The root directory can hardly grow later: give it its room now.
    // glo::OutOfRange_t when that room does not hold the boot sectors and the root's own records.
    virtual void Format(std::uint16_t rootDirBlocks) = 0;
    virtual void Format(std::vector<std::uint32_t> const& fileSizes) = 0;
    virtual void FormatForUserData() = 0;  // 240 sectors of root directory, but at most a tenth of the partition.

    virtual Directory_t* RootDirectory() const = 0;
    virtual std::uint32_t AvailableSpace() const = 0;  // In bytes.
    virtual std::uint32_t UsedSpace() const = 0;
    virtual std::wstring Label() const = 0;
};

}  // namespace dsk
