/*
 * Takes a file's identity, size and status-change time from stat, and judges by the time's age
 * whether a cache may rely on them.
 */
#include "Platform_Stamp.h"

#include <sys/stat.h>

#include "Platform_Encoding.h"

namespace platform {

using namespace std::chrono_literals;

std::optional<Stamp_t> Stamp_t::Of(std::wstring const& path) {
    struct stat status {};
    if (stat(ToNative(path).c_str(), &status) != 0) return std::nullopt;
    auto const changed = status.st_ctim.tv_sec * 1s + status.st_ctim.tv_nsec * 1ns;
    return Stamp_t{status.st_dev, status.st_ino, status.st_size, changed};
}

bool Stamp_t::IsSettled() const {
    // A whole second, such as 5.000 s, may come from a coarse clock, so it must lie over 2020 ms
    // away.
    bool const countsInSeconds = changed % 1s == 0ns;
    auto const age = std::chrono::system_clock::now().time_since_epoch() - changed;
    return std::chrono::abs(age) > (countsInSeconds ? 2020ms : 20ms);
}

}  // namespace platform
