// Keeps a map's search settings (level, boxes, filters) and puts them back when it goes, also when an exception
// passes.
#pragma once

#include "MDB_WorkArea.h"

namespace mpl {

class SavedSettings_t {
public:
    explicit SavedSettings_t(MDB_work_area_tag_type& wa)
        : mWa(wa),
          mLevel(wa.srch.values.current_level),
          mBox(wa.srch.values.box),
          mInner(wa.srch.values.inner_box),
          mPoints(wa.srch.point_types),
          mLines(wa.srch.line_types),
          mAreas(wa.srch.area_types) {}
    SavedSettings_t(SavedSettings_t const&) = delete;
    SavedSettings_t& operator=(SavedSettings_t const&) = delete;
    ~SavedSettings_t() {
        mWa.srch.values.current_level = mLevel;
        mWa.srch.values.box = mBox;
        mWa.srch.values.inner_box = mInner;
        mWa.srch.point_types = mPoints;
        mWa.srch.line_types = mLines;
        mWa.srch.area_types = mAreas;
    }

private:
    MDB_work_area_tag_type& mWa;
    std::uint8_t mLevel;
    MDB_bbox_type_tag mBox, mInner;
    Filter_t mPoints, mLines, mAreas;
};

}  // namespace mpl
