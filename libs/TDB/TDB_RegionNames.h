// The names of the areas that a product's tiles say they cover. Their numbers have nothing to do with region ids.
// Read() replaces the names by those of one record, where the first name of a number stays. A record of another type
// raises glo::Exception_t, and a stream that has failed changes nothing.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <string>

#include "BIN_Stream.h"

namespace tdb {

struct SubRegionKey_t {
    auto operator<=>(SubRegionKey_t const&) const = default;

    std::uint8_t region = 0;
    std::uint8_t subRegion = 0;
};

bin::istream& operator>>(bin::istream& in, SubRegionKey_t& key);

class RegionNames_t {
public:
    void Read(bin::istream& in);  // An 'R' record.

    std::map<std::uint8_t, std::wstring> const& Names() const { return mNames; }

private:
    std::map<std::uint8_t, std::wstring> mNames;
};

class SubRegionNames_t {
public:
    void Read(bin::istream& in);  // An 'S' record.

    std::map<SubRegionKey_t, std::wstring> const& Names() const { return mNames; }

private:
    std::map<SubRegionKey_t, std::wstring> mNames;
};

}  // namespace tdb
