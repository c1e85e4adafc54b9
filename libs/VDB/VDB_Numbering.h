#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "VDB_Key.h"

namespace vdb {

// A series of names: a prefix and a decimal number, filled with zeros to a least width.
struct Numbering_t {
    Name_t Name(std::uint32_t number) const;

    auto operator<=>(Numbering_t const&) const = default;

    std::wstring prefix;
    std::size_t width = 0;
};

// Remembers which numbers of a series were found taken, so that the search for a free name never tries one twice.
// It must hear of every name that becomes free. Numbers are not parsed back out of names, as too many spellings
// collate alike.
class TakenNumbers_t {
public:
    // The first free number from `from` up to `end`, or else `end`.
    std::uint32_t FirstFree(Numbering_t const& series, std::uint32_t from, std::uint32_t end,
                            std::function<bool(Name_t const&)> const& isTaken);

    void Release(Name_t const& name);

private:
    using Runs_t = std::map<std::uint32_t, std::uint32_t>;  // From the first number of each to the one after its last.

    struct Place_t {
        std::size_t series;
        std::uint32_t number;
    };

    std::map<Numbering_t, std::size_t> mSeries;  // Their indexes in mRuns.
    std::vector<Runs_t> mRuns;
    std::multimap<std::string, Place_t> mPlaces;  // By collation key.
};

}  // namespace vdb
