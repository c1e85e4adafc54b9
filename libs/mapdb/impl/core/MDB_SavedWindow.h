// The part of a search's state that a search of the road network changes while it runs.
#pragma once

#include <cstdint>

#include "core/MDB_WorkArea.h"

namespace mdb {

// Puts the current level, the search box and the line filter back when the search ends.
class SavedWindow_t {
public:
    explicit SavedWindow_t(MDB_srch_wa_type& search)
        : mSearch(search), mLevel(search.values.current_level), mBox(search.values.box), mLines(search.line_types) {}
    ~SavedWindow_t() {
        mSearch.values.current_level = mLevel;
        mSearch.values.box = mBox;
        mSearch.line_types = mLines;
    }
    SavedWindow_t(SavedWindow_t const&) = delete;
    SavedWindow_t& operator=(SavedWindow_t const&) = delete;

private:
    MDB_srch_wa_type& mSearch;
    std::uint8_t const mLevel;
    MDB_bbox_type_tag const mBox;
    mpl::Filter_t const mLines;
};

}  // namespace mdb
