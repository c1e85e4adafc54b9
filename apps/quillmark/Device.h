#pragma once

#include <memory>

#include "CommandLine.h"
#include "THR_Event.h"
#include "VDX_Device.h"

namespace app {

// The device that the target names; null for a folder. Failure_t when it is not there or cannot be used.
std::unique_ptr<vdx::Device_t> OpenDevice(Target_t const& target, thr::Event_t const& cancel);

}  // namespace app
