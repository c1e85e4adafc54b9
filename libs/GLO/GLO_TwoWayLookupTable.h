#pragma once

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "GLO_Assert.h"

namespace glo {

// A small one-to-one pairing that can be searched from either side. A value that comes twice fails an assertion.
template <class First, class Second>
class TwoWayLookupTable_t {
public:
    using Row_t = std::pair<First, Second>;
    using const_iterator = typename std::vector<Row_t>::const_iterator;

    explicit TwoWayLookupTable_t(std::span<Row_t const> rows = {}) { InsertRange(rows); }

    void InsertRange(std::span<Row_t const> rows) {
        for (Row_t const& row : rows) {
            Assert(FindByFirst(row.first) == end() && FindBySecond(row.second) == end());
            mRows.push_back(row);
        }
    }

    const_iterator FindByFirst(First const& first) const { return std::ranges::find(mRows, first, &Row_t::first); }
    const_iterator FindBySecond(Second const& second) const { return std::ranges::find(mRows, second, &Row_t::second); }
    const_iterator end() const { return mRows.end(); }

private:
    std::vector<Row_t> mRows;
};

}  // namespace glo
