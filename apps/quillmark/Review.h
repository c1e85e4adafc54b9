#pragma once

#include <vector>

#include "POI_FileInfo.h"
#include "Terminal.h"

namespace app {

// Shows each file with its alert and lets the user change it. The end of input before the last answer ends the run
// with Failure_t, as it ends a question with a No: before any answer and without a terminal, nobody could be asked.
void ReviewFiles(std::vector<poi::FileInfo_t>& files, Terminal_t& terminal);

}  // namespace app
