/*
 * Turns seconds since the epoch into calendar fields and back, in UTC or local time, with the C
 * library.
 */
#include "Platform_Calendar.h"

namespace platform {

std::tm UtcFields(std::int64_t seconds) {
    std::tm fields{};
    gmtime_r(&seconds, &fields);
    return fields;
}

std::tm LocalFields(std::int64_t seconds) {
    tzset();
    std::tm fields{};
    localtime_r(&seconds, &fields);
    return fields;
}

std::int64_t FromUtcFields(std::tm fields) {
    return timegm(&fields);
}

std::int64_t FromLocalFields(std::tm fields) {
    // A negative value leaves it to mktime to find out whether summer time applies.
    fields.tm_isdst = -1;
    return std::mktime(&fields);
}

std::int32_t StandardUtcOffset() {
    std::int64_t const now = std::time(nullptr);
    // UTC's fields, with tm_isdst 0, are read back as local standard time: at UTC+1 mktime gives
    // now - 3600, so the offset is 3600.
    std::tm asStandardTime = UtcFields(now);
    return static_cast<std::int32_t>(now - std::mktime(&asStandardTime));
}

}  // namespace platform
