// Fills the one partition of a new map-set image: every file of every chosen map, the list file "QUENTRIX.QTX" that
// tells a receiver which maps it holds, and the files of the builders. All the work is done in the constructor.
//
// The list file is a sequence of records, each a type letter, a u16 body length and the body, little-endian, texts
// ending in a zero byte: 'L' for each map (product id, map id, its second, first and third text, its sub-map ids
// ending in 0), 'P' for each product (id, its optional TDB value, whether the image holds every map of the family
// index), 'V' for the volume (label, auto-label flag) and 'F' for each product's family name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "AFX_MessageBox.h"
#include "DSK_Disk.h"
#include "THR_Event.h"
#include "THR_Progress.h"
#include "VDB_Database.h"

namespace vdx {

class MapBuilder_t {
public:
    // The file lists hold paths of the computer. A map of a name that the image holds already is not copied: the
    // first file of a name stays. A broken product installation is shown and raises glo::ExitThread_t; no room in
    // the image raises dsk::DiskFull_t; a set cancel event raises glo::Terminate_t.
    MapBuilder_t(dsk::Disk_t& image, thr::Event_t const& cancel, tui::MessageBoxIntf_t& messages,
                 vdb::Database_t const& database, std::vector<std::wstring> const& indexFiles,
                 std::vector<std::wstring> const& trafficFiles, std::vector<std::wstring> const& typeFiles,
                 std::wstring const& scratchPath, thr::Progress_t& progress, bool includeDem, bool fillImage);

    // The bytes of the image that the set needs, from the sizes that the products declare, with the estimated
    // trimmed indexes and traffic files, or without them. Both write an estimate of the list file at the scratch
    // path. dsk::ExceededMaxDiskSize_t when the set needs 4 GiB or more.
    static std::uint32_t GetImageSizeEstimate(vdb::Database_t const& database, wchar_t const* scratchPath,
                                              tui::MessageBoxIntf_t& messages, bool includeDem);
    static std::uint32_t GetMapsSize(vdb::Database_t const& database, wchar_t const* scratchPath, bool includeDem);
};

}  // namespace vdx
