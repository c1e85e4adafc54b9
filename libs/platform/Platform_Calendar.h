// Seconds since 1970 and calendar fields, in UTC and in the system's zone. Fields beyond their range carry over.
#pragma once

#include <cstdint>
#include <ctime>

namespace platform {

std::tm UtcFields(std::int64_t seconds);
std::tm LocalFields(std::int64_t seconds);

std::int64_t FromUtcFields(std::tm fields);
std::int64_t FromLocalFields(std::tm fields);  // Finds out for itself whether daylight saving was in force.

// The zone's present offset without daylight saving, in seconds east.
std::int32_t StandardUtcOffset();

}  // namespace platform
