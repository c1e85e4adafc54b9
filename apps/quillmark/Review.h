#pragma once

#include <vector>

#include "POI_FileInfo.h"
#include "Terminal.h"

namespace app {

// Shows each file with its alert and lets the user change it. The end of input keeps the rest as they are.
void ReviewFiles(std::vector<poi::FileInfo_t>& files, Terminal_t& terminal);

}  // namespace app
