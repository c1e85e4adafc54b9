// How a build ended, also as the exit status of a build in a program of its own.
#pragma once

namespace msbtest {

enum class Ending_t { Built, Exit, Terminate, Error, Other };

}  // namespace msbtest
