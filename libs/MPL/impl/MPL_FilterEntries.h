// The elements of an index type filter as (type, subtype mask) pairs, for code that cannot see the filter's header
// beside the reader's feature search.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace mpl {

class MdrFilter_t;

std::vector<std::pair<std::uint8_t, std::uint32_t>> FilterEntries(MdrFilter_t const& filter);

}  // namespace mpl
