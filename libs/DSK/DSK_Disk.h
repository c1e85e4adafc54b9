#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "DSK_Exception.h"
#include "DSK_Geometry.h"
#include "DSK_Media.h"
#include "DSK_Partition.h"
#include "DSK_Sizing.h"

namespace dsk {

struct DiskImpl_t;

// A disk image: the one file in which a receiver takes a map set, laid out like a small hard disk with up to four
// partitions. One thread at a time uses it and all that is reached from it.
//
//     Disk_t image(media, 32, LargestGeometryFittingIn(capacity));
//     UsedBlocks_t const used(sizes);
//     Partition_t* const partition = image.CreatePartition(L"Maps", PartitionParams_t(used), true);
//     partition->Format(used.rootDirBlocks);
//     File_t file(L"MAP.TRE", partition->RootDirectory(), File_t::OpenMode_t::Write);
//     CopyFile(path, file);
//     file.Close();
//     image.Flush();
//
// A writer ends with Flush(). The destructor writes what is left too, but cannot report a failure or a cancel.
class Disk_t : public glo::RefCounter_t, glo::NonCopyable_t {
public:
    // Each partition keeps up to `cacheSize` blocks in memory.
    Disk_t(MediaPtr_t media, std::uint32_t cacheSize);  // What the medium holds; BadStream_t if that is no image.
    Disk_t(MediaPtr_t media, std::uint32_t cacheSize, Geometry_t const& geometry);  // A new one.
    ~Disk_t() override;

    // The image owns its partitions. It reads one when it is first asked for, so damage may show only then.
    Partition_t* CreatePartition(std::wstring const& label, PartitionParams_t const& params, bool notPreprogrammed);
    Partition_t* GetPartition(std::uint32_t index);
    std::uint32_t PartitionCount() const;
    std::uint32_t UnpartitionedSectors() const;

    // Cuts the free blocks off the end of the last partition; DiskFull_t when its last block is in use.
    void PartitionMagic();

    // Brings the medium up to date, with a checksum that keeps its byte sum: zero, if it started empty.
    void Flush();

    std::uint64_t Size() const;  // In sectors.
    std::wstring Pathname() const { return Media()->Name(); }
    MediaPtr_t const& Media() const;

    // These reach the medium only along with a change to a partition. What cannot be stored is glo::OutOfRange_t.
    void Version(std::uint16_t hundredths);
    void PartNumber(std::wstring const& text);  // Up to 12 characters from ' ' to '_', of which 9 are read back.

    std::wstring Version() const;  // "1.05"
    std::wstring PartNumber() const;
    std::wstring Date() const;  // "3/8" for March 2008.
    bool IsPreprogrammed() const;

private:
    std::unique_ptr<DiskImpl_t> mImpl;
};

}  // namespace dsk
