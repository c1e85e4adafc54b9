#pragma once

#include "CommandLine.h"

namespace app {

// Loads or removes. It returns only when the file was delivered; what was foreseen raises Failure_t.
void Run(Request_t const& request);

}  // namespace app
