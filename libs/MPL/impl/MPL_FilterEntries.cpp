/*
 * Flattens a type filter into plain pairs of type and subtype mask, in filter order; an empty
 * filter gives an empty vector.
 */
#include "MPL_FilterEntries.h"

#include "MPB_MdrFilter.h"

namespace mpl {

std::vector<std::pair<std::uint8_t, std::uint32_t>> FilterEntries(MdrFilter_t const& filter) {
    std::vector<std::pair<std::uint8_t, std::uint32_t>> entries;
    for (MdrFilterElement_t const& element : filter) entries.emplace_back(element.Type(), element.Subtypes());
    return entries;
}

}  // namespace mpl
