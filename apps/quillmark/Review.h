#pragma once

#include <vector>

#include "POI_FileInfo.h"
#include "Terminal.h"

namespace app {

// Shows each file with its alert and lets the user change it. The end of input keeps the rest as they are, unless it
// comes before any answer and there is no terminal: then nobody can be asked, and Failure_t ends the run.
void ReviewFiles(std::vector<poi::FileInfo_t>& files, Terminal_t& terminal);

}  // namespace app
