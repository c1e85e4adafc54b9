#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// Tells whether a file or folder has changed since something was read from it and cached.
struct Stamp_t {
    static std::optional<Stamp_t> Of(std::wstring const& path);

    // File systems keep coarse times, so a change right after this one could leave the same stamp.
    // Only a settled stamp vouches for a cache.
    bool IsSettled() const;

    bool operator==(Stamp_t const&) const = default;

    std::uint64_t device;
    std::uint64_t inode;
    std::int64_t size;
    std::chrono::nanoseconds changed;
};

}  // namespace platform
