// Builds the disk image of a receiver's map set: the one entry point of map-set building.
#pragma once

#include <cstdint>
#include <string>

#include "AFX_MessageBox.h"
#include "GLO_Optional.h"
#include "THR_Event.h"
#include "THR_Progress.h"
#include "VDB_Database.h"
#include "VDX_MapImage.h"

namespace vdx {

// Checks that the chosen maps fit the 4 GiB limit, the free space of the target's volume and the receiver's
// capacity in bytes, then puts the image in place of the target, an existing file. An expected failure is shown
// through the message box and raises glo::ExitThread_t; a cancel raises glo::Terminate_t or glo::ExitThread_t. The
// image is built beside the target and takes its place only when whole and synced: after a failure or a cancel the
// target is as it was, and the temporary folder holds nothing of the build.
void CreateMapImage(tui::MessageBoxIntf_t& messages, thr::Progress_t& progress, thr::Event_t const& cancel,
                    MapImagePhaseChangeIntf_t& phases, std::wstring const& targetPath, vdb::Database_t const& database,
                    std::wstring const& targetName, glo::Optional_t<unsigned long long> capacity, bool includeDem,
                    bool fillImage);

// The message that the set of `estimate` bytes exceeds the `available` bytes, both in KB or both in MB.
std::wstring ExcessText(std::uint32_t estimate, std::uint64_t available);

}  // namespace vdx
