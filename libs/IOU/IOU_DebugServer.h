#pragma once

#include "WIN_DebugServer.h"

namespace iou {

// The USB log, a trace of every transfer. The preference "ShowUsbDebug" enables it.
win::DebugServer_t& DebugServer();

}  // namespace iou
