// How far a load has come, for a display.
#pragma once

#include "THR_Progress.h"

namespace poi {

// Reading counts the files, Copying and Sending the bytes; Writing and Erasing have no total.
enum class Phase_t { None, Reading, Writing, Copying, Erasing, Sending };

using Progress_t = thr::PhasedProgress_t<Phase_t>;

}  // namespace poi
